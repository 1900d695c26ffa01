#include "headless/headlesswindow.h"

#include "editor/drawingsurface.h"
#include "headless/headlessoptions.h"
#include "ui/messagebox.h"
#include "usercode/moduleguard.h"

#include <QImage>

#include <cstdio>

namespace crv415 {

HeadlessWindow::HeadlessWindow(const ModuleOptions &module, QSize size) {
    SetModuleTimeout(module.timeoutSeconds);
    SetMessageSink([this](const QString &text, const QString &detail) {
        messages_.append(text);
        std::fprintf(stderr, "crv415: %s%s\n", qPrintable(text),
                     detail.isEmpty() ? "" : qPrintable(QStringLiteral(" (") + detail + u')'));
    });
    window_ = std::make_unique<TfrmCRV415>(nullptr, ModuleLocation{module.path});
    window_->FormCreate();
    window_->resize(size);
    window_->show();
}

HeadlessWindow::~HeadlessWindow() {
    window_.reset();
    SetMessageSink({});
}

QImage HeadlessWindow::Grab() const {
    return window_->Surface()->grab().toImage();
}

} // namespace crv415
