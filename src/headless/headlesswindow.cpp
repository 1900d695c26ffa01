#include "headless/headlesswindow.h"

#include "app/commandline.h"
#include "core/programoutput.h"
#include "editor/drawingsurface.h"
#include "usercode/moduleguard.h"

#include <QImage>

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
    SetPrompts(this);
    window_ = std::make_unique<TfrmCRV415>(nullptr, ModuleLocation{command.modulePath});
    window_->FormCreate();
    window_->resize(size);
    window_->show();
}

HeadlessWindow::~HeadlessWindow() {
    window_.reset();
    SetPrompts(nullptr);
    qInstallMessageHandler(previousHandler);
}

void HeadlessWindow::Message(const QString &text, const QString &detail, bool) {
    messages_.append(text);
    PrintProgramLine(detail.isEmpty() ? text : text + QStringLiteral(" (") + detail + u')');
}

bool HeadlessWindow::Question(const QString &) {
    return false;
}

QString HeadlessWindow::FileName(FileDialogKind, QWidget *, const QString &) {
    return QString();
}

QImage HeadlessWindow::Grab() const {
    return window_->Surface()->grab().toImage();
}

} // namespace crv415
