/*
 * Runs calls into a user module without a window. Load() brings the module in and sends its
 * UserInit through Call(), which runs a call against a snapshot of the session and only afterwards
 * applies the collected reply to the session itself.
 */
#include "headless/windowlessmodule.h"

#include "core/prompts.h"
#include "debugoutput/tfrmdebugmain.h"
#include "headless/headlessoptions.h"
#include "headless/offscreenwindow.h"
#include "usercode/hostservices.h"
#include "usercode/moduleguard.h"

namespace crv415 {

WindowlessModule::WindowlessModule(const ModuleOptions &module)
    : session_(OffscreenBackground(), OffscreenSurface(), &PostDebugMessage),
      services_(&PostDebugMessage), serving_(&services_),
      host_(ModuleLocation{module.path}, nullptr) {
    SetModuleTimeout(module.timeoutSeconds, kHeadlessWaitingFactor);
    StoreHostServices();
    QObject::connect(&host_, &ModuleHost::Reported, &PostDebugMessage);
    QObject::connect(&host_, &ModuleHost::UserInitFaulted, &ShowErrorMessage);
}

bool WindowlessModule::Load() {
    host_.Load(ShowMessage);
    if (!host_.userCodeLoaded) {
        return false;
    }
    // The record of what UserInit drew is dropped here; its changes to the session stay.
    Call(false, [this] { host_.CallUserInit(); });
    return true;
}

DrawingRecord WindowlessModule::Call(bool drawing, const std::function<void()> &call) {
    services_.Begin(TakeSnapshot(session_), drawing);
    call();
    const ModuleReply reply = services_.Finish();
    DrawingRecord record;
    // Recording has to be on before the reply is applied, because the drawing reaches the session
    // only then. It is switched off before the return, as the session would otherwise keep a
    // pointer to a local variable.
    session_.RecordInto(&record);
    ApplyServiceCalls(reply, session_);
    session_.RecordInto(nullptr);
    return record;
}

} // namespace crv415
