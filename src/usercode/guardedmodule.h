#pragma once

#include "usercode/loadedmodule.h"

#include <crv415/usercode.h>

#include <array>
#include <memory>

namespace crv415 {

class UserModule;

// A module loaded into this process from its private copy, each call guarded (moduleguard.h).
class GuardedModule final : public LoadedModule {
public:
    // Null, with the reason in words, when the file cannot be loaded (UserModule::Load).
    static std::unique_ptr<GuardedModule> Load(const QString &path, QString *reason);
    ~GuardedModule() override;

    const QString &SourcePath() const override;
    const QStringList &ExportedNames() const override;
    bool ExportsUserInit() const override { return userInit_ != nullptr; }
    bool ExportsRoutine(size_t number) const override;
    std::optional<ModuleFault> CallUserInit() override;
    std::optional<ModuleFault> CallRoutine(size_t number) override;
    uintptr_t LoadBase() const;

private:
    explicit GuardedModule(std::unique_ptr<UserModule> module);

    std::unique_ptr<UserModule> module_;
    UserInitRoutine userInit_ = nullptr;
    std::array<DrawRoutine, kAlgorithmCount> routines_{};
};

} // namespace crv415
