#pragma once

#include "usercode/channelwatch.h"
#include "usercode/loadedmodule.h"
#include "usercode/modulebox.h"
#include "usercode/modulewire.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

namespace crv415 {

// A module loaded in a process of its own: the module's program, crv415-module (or this program
// where that is missing), started with the hidden option --internal-module, which loads the
// module behind the guard and answers each call (moduleside.h). A call sends the state of the
// current service host, waits for the reply and applies its changes and drawing calls to that host
// in the order the module made them. Whatever the module does to its process, this one goes on: a
// process that ends during a call is a fault of that call, and every later call returns the same
// fault at once.
class ModuleProcess final : public LoadedModule {
public:
    // The program started as the module's process: unless set, the module's program found
    // beside this one or at ../libexec/crv415, else this one; set by tests and benchmarks to
    // the one built beside them.
    static void SetProgram(const QString &path);

    // How much the module's process may grow, in resident memory, since the module was
    // loaded before a notice says so (GrowthNotice), default 256 MiB; and how much it may hold
    // before the call that runs is stopped and the process ended, default 2 GiB. 0 turns
    // either off.
    static void SetMemoryNotice(qint64 bytes);
    static void SetMemoryLimit(qint64 bytes);
    // The limit, 0 for none; also the cap of a boxed process's memory (modulesandbox.h).
    static qint64 MemoryLimit();

    // While it lives, a process for the module at modulePath is started, asked to load it and
    // left to do so beside whatever the program does meanwhile (the window's construction);
    // the first Load of that path takes it and its reply, or ends it when the time limits
    // changed meanwhile.
    class StartedAhead {
    public:
        explicit StartedAhead(const QString &modulePath);
        ~StartedAhead();
        StartedAhead(const StartedAhead &) = delete;
        StartedAhead &operator=(const StartedAhead &) = delete;
    };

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
    RoutineCall CallRoutineWithin(size_t number, qint64 patienceMilliseconds) override;
    bool Running() const override { return pending_.has_value(); }
    void DrawWhatTheFaultedCallDrew() override;
    void OnLateReturn(std::function<void()> returned) override {
        onLateReturn_ = std::move(returned);
    }
    const QString &GrowthNotice() const override { return growthNotice_; }
    void OnEndedBetweenCalls(std::function<void(const ModuleFault &)> ended) override {
        onEndedBetweenCalls_ = std::move(ended);
    }

    // The module's process, while it runs; 0 once it has ended.
    qint64 ProcessId() const;
    // True once the process has ended.
    bool Ended() const { return ended_.has_value(); }

private:
    ModuleProcess() = default;
    bool Start(const QString &modulePath, QString *reason);
    // The reply to request, or the fault of the process that ended instead.
    std::optional<ModuleReply> Exchange(const ModuleRequest &request, ModuleFault *ended);
    // The two halves of an exchange: the request sent, then its reply read, waiting until
    // limitMilliseconds (-1: for ever) after it was sent.
    bool Send(const QByteArray &frame, ModuleFault *ended);
    std::optional<ModuleReply> Receive(qint64 limitMilliseconds, ModuleFault *ended);
    std::optional<ModuleFault> Call(ModuleRequest::Kind kind, size_t routine);
    // The request of a call with the state of host, the current service host or null.
    static ModuleRequest CallRequest(ModuleRequest::Kind kind, size_t routine, ServiceHost *host);
    // What a call's reply changed and drew, played onto host within the call's time limit,
    // and the call's fault.
    std::optional<ModuleFault> Apply(const ModuleReply &reply, ServiceHost *host,
                                     const ModuleRequest &request, const QDeadlineTimer &deadline);
    // The reply of the call that went on past its patience, read once it has come, its
    // process has ended or its limit has passed.
    void TakeLateReply();
    // True, the process ended, when it holds more memory than the limit.
    bool OverMemoryLimit();
    // Sets GrowthNotice once the process has grown past the notice's amount.
    void NoteGrowth();
    ModuleFault End(const QString &what);
    // How long the call may still take before its process is ended, of limit milliseconds
    // since the request went: the time the process waited for a processor does not count, as
    // the guard in it does not count it, so that a busy machine does not end a call the guard
    // would still have stopped itself. That time is counted from the first question, asked
    // only of a call that did not answer at once, so that a quick call reads nothing of /proc.
    qint64 TimeLeft(qint64 limit);
    // The late call's limit is reached, unless the process waited for a processor meanwhile.
    void OnLimitTimer();
    void TakeStandardError();

    // Declared before the process, so that its scratch folder goes after the process.
    ModuleBox box_;
    QProcess process_;
    // The process group the module's process leads, which outlives it while its children run.
    qint64 group_ = 0;
    int channel_ = -1;
    QString sourcePath_;
    uintptr_t loadBase_ = 0;
    QStringList exportedNames_;
    std::array<bool, 1 + kAlgorithmCount> exports_{};
    // The last of what the process wrote on standard error, for why it ended, and the first
    // of what it wrote during the call that runs.
    QByteArray errorTail_;
    QByteArray callErrors_;
    std::optional<ModuleFault> ended_;
    QElapsedTimer sentAt_;
    // What the process had waited for a processor when TimeLeft was first asked in this call.
    std::optional<qint64> queuedAtFirstLook_;

    // A routine's call that went on past its patience: its request, and its limit.
    struct Pending {
        QByteArray frame;
        qint64 limitMilliseconds = -1;
    };
    std::optional<Pending> pending_;
    // That call once it returned, until the next call takes it.
    struct Returned {
        QByteArray frame;
        std::optional<ModuleFault> fault;
    };
    std::optional<Returned> returned_;
    // What the routine's last call that returned drew: the picture shown while a call runs.
    ModuleReply lastDrawing_;
    // That drawing, when the call faulted or hung, until the next call.
    std::optional<ModuleReply> faultedDrawing_;
    std::unique_ptr<ChannelWatch> replyWatch_;
    QTimer limitTimer_;
    std::function<void()> onLateReturn_;
    std::function<void(const ModuleFault &)> onEndedBetweenCalls_;
    QMetaObject::Connection endedBetweenCalls_;
    // From a request sent to its reply read, while the window waits for it or reads a late
    // reply.
    bool calling_ = false;
    // Resident memory once the module was loaded, -1 unknown.
    qint64 residentAtLoad_ = -1;
    QString growthNotice_;
    bool overMemoryLimit_ = false;
    // Watches the memory of a call that runs on.
    QTimer memoryTimer_;
};

} // namespace crv415
