#pragma once

#include "usercode/loadedmodule.h"
#include "usercode/modulewire.h"

#include <QByteArray>
#include <QProcess>

#include <array>
#include <memory>

namespace crv415 {

// A module loaded in a process of its own: this program started again with the hidden option
// --internal-module, which loads the module behind the guard and answers each call
// (moduleside.h). A call sends the state of the current service host, waits for the reply and
// applies its changes and drawing calls to that host in the order the module made them.
// Whatever the module does to its process, this one goes on: a process that ends during a
// call is a fault of that call, and every later call returns the same fault at once.
class ModuleProcess final : public LoadedModule {
public:
    // The program started as the module's process: this program unless set, for tests that
    // run the program built beside them.
    static void SetProgram(const QString &path);

    // Starts the process and loads the module from path in it; null, with the reason, when
    // the process cannot be started or the module cannot be loaded.
    static std::unique_ptr<ModuleProcess> Load(const QString &path, QString *reason);
    // Ends the process and whatever it started.
    ~ModuleProcess() override;

    const QString &SourcePath() const override { return sourcePath_; }
    const QStringList &ExportedNames() const override { return exportedNames_; }
    bool ExportsUserInit() const override { return exports_[0]; }
    bool ExportsRoutine(size_t number) const override;
    std::optional<ModuleFault> CallUserInit() override;
    std::optional<ModuleFault> CallRoutine(size_t number) override;

    // The module's process, while it runs; 0 once it has ended.
    qint64 ProcessId() const;
    // True once the process has ended.
    bool Ended() const { return ended_.has_value(); }

private:
    ModuleProcess() = default;
    bool Start(QString *reason);
    // The reply to request, or the fault of the process that ended instead.
    std::optional<ModuleReply> Exchange(const ModuleRequest &request, ModuleFault *ended);
    std::optional<ModuleFault> Call(ModuleRequest request);
    ModuleFault End(const QString &what);
    void TakeStandardError();

    QProcess process_;
    // The process group the module's process leads, which outlives it while its children run.
    qint64 group_ = 0;
    int channel_ = -1;
    QString sourcePath_;
    QStringList exportedNames_;
    std::array<bool, 1 + kAlgorithmCount> exports_{};
    // The last of what the process wrote on standard error, for why it ended, and the first
    // of what it wrote during the call that runs.
    QByteArray errorTail_;
    QByteArray callErrors_;
    std::optional<ModuleFault> ended_;
};

// How a module's process ended, in the words of a fault (ModuleFault::processEnded): "damaged
// the memory it allocated (free(): invalid next size) and its process ended". signal is 0
// for a process that exited with code; errorTail is the end of what it wrote on standard
// error.
QString DescribeProcessEnd(int signal, int code, const QByteArray &errorTail);
// The words for a process that crashed, from the platform's number for how
// (moduleprocess_<platform>.cpp): "crashed (Segmentation fault, signal 11) and its process
// ended", "crashed (access violation, exception 0xc0000005) and its process ended".
QString DescribeProcessCrash(int signal);

} // namespace crv415
