#pragma once

#include "editor/framework.h"
#include "headless/headlessprompts.h"

#include <QSize>
#include <QStringList>

#include <memory>

namespace crv415 {

struct ModuleOptions;

// The main window as the headless commands use it: made, created and shown on the offscreen
// platform at the given size, with the module the options name, and the headless prompts.
class HeadlessWindow final {
public:
    HeadlessWindow(const ModuleOptions &module, QSize size);
    ~HeadlessWindow();
    HeadlessWindow(const HeadlessWindow &) = delete;
    HeadlessWindow &operator=(const HeadlessWindow &) = delete;

    TfrmCRV415 &operator*() const { return *window_; }
    TfrmCRV415 *operator->() const { return window_.get(); }

    // What the boxes said, each with its detail in brackets.
    const QStringList &Messages() const { return prompts_.Messages(); }

private:
    HeadlessPrompts prompts_;
    std::unique_ptr<TfrmCRV415> window_;
};

} // namespace crv415
