/*
 * Runs a module inside this process: construction looks up the init routine and one routine per
 * built-in algorithm, and later calls go through CallModule, which hands back a fault for a call
 * that did not return by itself. The looked-up addresses belong to the loaded module, which the
 * same object owns.
 */
#include "usercode/guardedmodule.h"

#include "usercode/hostservices.h"
#include "usercode/usermodule.h"

namespace crv415 {

std::unique_ptr<GuardedModule> GuardedModule::Load(const QString &path, QString *reason) {
    auto module = UserModule::Load(path, reason);
    if (!module) {
        return nullptr;
    }
    // std::make_unique cannot reach the private constructor.
    return std::unique_ptr<GuardedModule>(new GuardedModule(std::move(module)));
}

GuardedModule::GuardedModule(std::unique_ptr<UserModule> module) : module_(std::move(module)) {
    userInit_ = reinterpret_cast<UserInitRoutine>(module_->Resolve(CRV415_EXPORT_USER_INIT));
    for (size_t i = 0; i < routines_.size(); ++i) {
        routines_[i] = reinterpret_cast<DrawRoutine>(module_->Resolve(kBuiltInAlgorithms[i].name));
    }
}

uintptr_t GuardedModule::LoadBase() const {
    return module_->LoadBase();
}

GuardedModule::~GuardedModule() = default;

const QString &GuardedModule::SourcePath() const {
    return module_->SourcePath();
}

const QStringList &GuardedModule::ExportedNames() const {
    return module_->ExportedNames();
}

bool GuardedModule::ExportsRoutine(size_t number) const {
    return number < routines_.size() && routines_[number];
}

std::optional<ModuleFault> GuardedModule::CallUserInit() {
    return CallModule([](void *init) { reinterpret_cast<UserInitRoutine>(init)(&HostServices); },
                      reinterpret_cast<void *>(userInit_));
}

// number indexes the array unchecked, so ExportsRoutine must have returned true for it.
std::optional<ModuleFault> GuardedModule::CallRoutine(size_t number) {
    return CallModule(routines_[number]);
}

} // namespace crv415
