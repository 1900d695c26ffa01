#include "headless/headlesswindow.h"

#include "app/commandline.h"
#include "editor/drawingsurface.h"
#include "ui/messagebox.h"
#include "usercode/moduleguard.h"

#include <QImage>

#include <cstdio>

namespace crv415 {

namespace {

QtMessageHandler previousHandler = nullptr;

// The offscreen platform warns each time a window's size limits change, which the main window's
// layout does as it is built; the warning says nothing to whoever reads the command's output.
void LeaveOutPlatformNoise(QtMsgType type, const QMessageLogContext &context,
                           const QString &message) {
    if (type == QtWarningMsg &&
        message == QLatin1String("This plugin does not support propagateSizeHints()")) {
        return;
    }
    previousHandler(type, context, message);
}

} // namespace

HeadlessWindow::HeadlessWindow(const CommandLine &command, QSize size) {
    previousHandler = qInstallMessageHandler(LeaveOutPlatformNoise);
    SetModuleTimeout(command.moduleTimeout);
    SetMessageSink([this](const QString &text, const QString &detail) {
        messages_.append(text);
        std::fprintf(stderr, "crv415: %s%s\n", qPrintable(text),
                     detail.isEmpty() ? "" : qPrintable(QStringLiteral(" (") + detail + u')'));
    });
    window_ = std::make_unique<TfrmCRV415>(nullptr, ModuleLocation{command.modulePath});
    window_->FormCreate();
    window_->resize(size);
    window_->show();
}

HeadlessWindow::~HeadlessWindow() {
    window_.reset();
    SetMessageSink({});
    qInstallMessageHandler(previousHandler);
}

QImage HeadlessWindow::Grab() const {
    return window_->Surface()->grab().toImage();
}

} // namespace crv415
