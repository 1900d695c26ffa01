#include "headless/checkworker.h"

#include "debugoutput/debugecho.h"
#include "debugoutput/keptmessages.h"
#include "editor/recordeddrawing.h"
#include "headless/checkrecords.h"
#include "headless/checkscenes.h"
#include "headless/headlessprompts.h"
#include "headless/offscreenwindow.h"
#include "headless/processbudget.h"
#include "headless/windowlessmodule.h"
#include "headless/workerjob.h"
#include "usercode/failedopens.h"
#include "usercode/faulttext.h"
#include "usercode/hostservices.h"
#include "usercode/loadedmodule.h"
#include "usercode/moduleguard.h"
#include "usercode/modulehost.h"

#include <QFile>

#include <cstdio>

namespace crv415 {

namespace {

// UserInit's lines the report quotes; the count covers all of them.
constexpr size_t kQuotedLines = 100;

// What the module failed to open since the last record, for the check to tell what the box
// refused.
void WriteOpenFailures(RecordWriter &out) {
    OpenFailures failures{TakeFailedOpens()};
    if (!failures.opens.Empty()) {
        out.Write(failures);
    }
}

// False when the budget was spent before a scene: the worker stops there.
bool RunRoutine(WindowlessModule &checked, const HeadlessPrompts &prompts, int routine,
                const std::vector<CheckScene> &scenes, const WorkerJob &job, RecordWriter &out) {
    ModuleHost &host = checked.Host();
    const auto number = static_cast<size_t>(routine);
    const QString name = QString::fromLatin1(host.algorithms[number].name);
    for (size_t index = 0; index < scenes.size(); ++index) {
        const int scene = static_cast<int>(index);
        const double used = ProcessProcessorSeconds();
        if (job.budgetSeconds > 0 && used >= job.budgetSeconds) {
            out.Write(BudgetSpent{routine, scene});
            return false;
        }
        out.Write(SceneStart{routine, scene, used});
        const SessionState &state = scenes[index].state;
        checked.Session().Show(state);
        // Choosing the routine again runs it even after a fault in an earlier scene.
        host.Choose(number);
        ModuleDrawCounts counts;
        CountModuleDrawing(&counts);
        const uint64_t linesBefore = PostedDebugMessageCount();
        const qsizetype messagesBefore = prompts.Messages().size();
        const DrawingRecord record = checked.Call(true, [&host] { host.CallChosenRoutine(); });
        CountModuleDrawing(nullptr);
        // Printed lines were echoed already; the kept copies are not needed.
        TakeKeptDebugMessages();
        SceneResult result;
        result.routine = routine;
        result.scene = scene;
        result.vertices = counts.vertices;
        result.verticesOutside = counts.outside;
        result.debugLines = PostedDebugMessageCount() - linesBefore;
        result.fault = host.Suspension();
        result.hang = !result.fault.isEmpty() && host.SuspendedByTimeout();
        // A box during the call that suspended nothing.
        if (result.fault.isEmpty() && prompts.Messages().size() > messagesBefore) {
            result.fault = DescribeRoutineStop(name, prompts.Messages().back());
        }
        if (result.fault.isEmpty()) {
            result.nanoseconds = host.LastRoutineNanoseconds();
            if (job.pictures) {
                result.pictureSize = OffscreenSurface();
                if (counts.vertices > 0) {
                    result.drawn = RecordedPixels(
                        record, checked.Session().Background(), result.pictureSize,
                        OffscreenOwnAreas(number, state.points, checked.Session().PointRadius()));
                }
            }
        }
        out.Write(result);
        WriteOpenFailures(out);
        if (result.hang) {
            // Every further scene could cost the whole time limit again.
            return true;
        }
    }
    return true;
}

} // namespace

int RunCheckWorker(const WorkerJob &job) {
    SetDebugEcho(stderr);
    LimitProcessProcessorTime(job.budgetSeconds);
    RecordWriter out;
    if (!out.Open(job.resultsPath)) {
        std::fprintf(stderr, "crv415: cannot write %s\n", qPrintable(job.resultsPath));
        return 2;
    }
    // A fault on a thread the module starts ends this process; the guard says what it was.
    QFile threadFault(ThreadFaultPath(job.resultsPath));
    if (threadFault.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        NoteFaultsOfOtherThreads(threadFault.handle());
    }
    HeadlessPrompts prompts;
    WindowlessModule checked(job.module);
    ModuleHost &host = checked.Host();
    WorkerHeader header;
    if (!checked.Load()) {
        header.loadError = prompts.Messages().join(QStringLiteral("; "));
        out.Write(header);
        out.WriteFinished();
        return 0;
    }
    header.loaded = true;
    header.module = host.Module()->SourcePath();
    header.userInitExported = host.userInitExported;
    header.userInitFault = host.FirstModuleFault();
    header.userInitLines = PostedDebugMessageCount();
    for (const KeptDebugMessage &message : TakeKeptDebugMessages().messages) {
        if (static_cast<size_t>(header.userInitPrinted.size()) < kQuotedLines) {
            header.userInitPrinted.append(message.text);
        }
    }
    for (size_t number = 0; number < host.userAlgorithms.size(); ++number) {
        header.routines.append(QString::fromLatin1(host.algorithms[number].name));
        header.exported.append(host.userAlgorithms[number].exported);
    }
    out.Write(header);
    WriteOpenFailures(out);
    const std::vector<CheckScene> scenes = CheckScenes(job.scenes);
    for (int routine = job.firstRoutine; routine < header.routines.size(); ++routine) {
        if (header.exported[routine] && !RunRoutine(checked, prompts, routine, scenes, job, out)) {
            break;
        }
    }
    out.WriteFinished();
    return 0;
}

} // namespace crv415
