#include "headless/headlesswindow.h"

#include "core/programoutput.h"
#include "headless/headlessoptions.h"
#include "usercode/moduleguard.h"

namespace crv415 {

HeadlessWindow::HeadlessWindow(const ModuleOptions &module, QSize size) {
    SetModuleTimeout(module.timeoutSeconds, kHeadlessWaitingFactor);
    SetPrompts(this);
    window_ = std::make_unique<TfrmCRV415>(nullptr, ModuleLocation{module.path},
                                           ModuleHost::Isolation::InProcess);
    window_->FormCreate();
    window_->resize(size);
    window_->show();
}

HeadlessWindow::~HeadlessWindow() {
    window_.reset();
    SetPrompts(nullptr);
}

void HeadlessWindow::Message(const QString &text, const QString &detail, bool) {
    const QString line = detail.isEmpty() ? text : text + QStringLiteral(" (") + detail + u')';
    messages_.append(line);
    PrintProgramLine(line);
}

bool HeadlessWindow::Question(const QString &) {
    return false;
}

QString HeadlessWindow::FileName(FileDialogKind, QWidget *, const QString &) {
    return QString();
}

} // namespace crv415
