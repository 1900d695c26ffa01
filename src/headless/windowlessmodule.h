#pragma once

#include "usercode/modulehost.h"
#include "usercode/servicehost.h"
#include "usercode/sessionservices.h"
#include "usercode/snapshotservices.h"

#include <functional>

namespace crv415 {

struct ModuleOptions;

// The module of a headless worker, its services and the session they serve, without a window:
// each call goes as the window sends it to a module in a process of its own. The services
// answer from the snapshot of the session and note what the module did, and the reply is
// played onto the session, which keeps what the module changed and records what it drew.
// Its boxes and DebugPrint lines go where the window's would, to the prompts and the Debug
// Output's echo.
class WindowlessModule {
public:
    explicit WindowlessModule(const ModuleOptions &module);
    WindowlessModule(const WindowlessModule &) = delete;
    WindowlessModule &operator=(const WindowlessModule &) = delete;

    // Loads the module and, once it is loaded, runs its UserInit, as the window does as it
    // starts. False when it did not load.
    bool Load();
    // What call (a call into the module through Host()) drew, in a repaint when drawing.
    DrawingRecord Call(bool drawing, const std::function<void()> &call);

    ModuleHost &Host() { return host_; }
    SessionServices &Session() { return session_; }

private:
    SessionServices session_;
    SnapshotServices services_;
    ScopedServiceHost serving_;
    ModuleHost host_;
};

} // namespace crv415
