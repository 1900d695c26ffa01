/*
 * Answers the requests that come over the module's channel, one at a time, until the channel
 * closes. ServeModule sets up the host services and the guard once; after that each request either
 * loads a module, which is kept for the requests that follow, or calls into it. During a call the
 * module works on a SnapshotServices filled from the request, and what Finish gathers from it
 * becomes the reply.
 */
#include "usercode/moduleside.h"

#include "usercode/guardedmodule.h"
#include "usercode/hostservices.h"
#include "usercode/modulechannel.h"
#include "usercode/moduleguard.h"
#include "usercode/snapshotservices.h"
#include "usercode/usermodule.h"

#include <cstdlib>
#include <memory>

namespace crv415 {

namespace {

constexpr int kNotOurs = 2;

ModuleReply Load(const ModuleRequest &request, std::unique_ptr<GuardedModule> &module) {
    ModuleReply reply;
    // The earlier module is let go only after the new load was tried; a failed load leaves null,
    // and later calls then fault.
    module = GuardedModule::Load(request.path, &reply.reason);
    reply.loaded = module != nullptr;
    if (module) {
        reply.loadBase = module->LoadBase();
        reply.exports[0] = module->ExportsUserInit();
        for (size_t i = 0; i < kAlgorithmCount; ++i) {
            // Slot 0 is the user init, so routine 0 goes to slot 1.
            reply.exports[1 + i] = module->ExportsRoutine(i);
        }
    }
    return reply;
}

ModuleReply Call(const ModuleRequest &request, GuardedModule *module, SnapshotServices &services) {
    const bool routine = request.kind == ModuleRequest::kRoutine;
    services.Begin(request.snapshot, routine);
    std::optional<ModuleFault> fault;
    if (!module) {
        fault.emplace();
        fault->cause = QStringLiteral("no module is loaded");
    } else if (!routine) {
        // A function the module does not export is no fault: the reply just carries none.
        if (module->ExportsUserInit()) {
            fault = module->CallUserInit();
        }
    } else if (module->ExportsRoutine(size_t(request.routine))) {
        fault = module->CallRoutine(size_t(request.routine));
    }
    // Taken after a fault too, so the reply keeps what the services gathered until then.
    ModuleReply reply = services.Finish();
    if (fault) {
        reply.fault = {true, *fault};
    }
    return reply;
}

} // namespace

int ServeModule() {
    // Declared before module and so destroyed after it: the host is still there while the module
    // is unloaded.
    SnapshotServices services;
    SetServiceHost(&services);
    StoreHostServices();
    std::unique_ptr<GuardedModule> module;
    const int channel = ModuleChannelInChild();
    NoteModuleProcess();
    // The window reads the process's standard error for why it ended.
    NoteFaultsOfOtherThreads(2);
    // What every first load needs, done before the window asks for it: the window's start-up
    // waits for the load's reply.
    PrepareGuard();
    UserModule::PrepareCopies();
    for (;;) {
        QByteArray body;
        const FrameRead read = ReceiveFrame(channel, body);
        if (read == FrameRead::Closed) {
            return 0;
        }
        const std::optional<ModuleRequest> request =
            read == FrameRead::Read ? ReadRequest(body) : std::nullopt;
        if (!request) {
            return kNotOurs;
        }
        // The limits come with each request and have to be set before any of the module's code
        // runs.
        SetModuleTimeout(request->timeoutSeconds, request->waitingFactor);
        const ModuleReply reply = request->kind == ModuleRequest::kLoad
                                      ? Load(*request, module)
                                      : Call(*request, module.get(), services);
        // A child the module forked ends here, before it could answer in its parent's place.
        if (!IsModuleProcess()) {
            // _Exit runs no destructors or exit handlers in the forked copy.
            std::_Exit(0);
        }
        if (!SendFrame(channel, WriteFrame(reply))) {
            return 0;
        }
    }
}

} // namespace crv415
