/*
 * Builds the main window in a fixed order: the call limits first, then the window with its module
 * in this process, then creation, size and showing.
 */
#include "headless/headlesswindow.h"

#include "headless/headlessoptions.h"
#include "usercode/moduleguard.h"

namespace crv415 {

HeadlessWindow::HeadlessWindow(const ModuleOptions &module, QSize size) {
    SetModuleTimeout(module.timeoutSeconds, kHeadlessWaitingFactor);
    window_ = std::make_unique<TfrmCRV415>(nullptr, ModuleLocation{module.path},
                                           ModuleHost::Isolation::InProcess);
    window_->FormCreate();
    window_->resize(size);
    window_->show();
}

HeadlessWindow::~HeadlessWindow() {
    // Destroyed while prompts_ still exists.
    window_.reset();
}

} // namespace crv415
