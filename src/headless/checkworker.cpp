#include "headless/checkworker.h"

#include "compare/drawingdistance.h"
#include "debugoutput/debugecho.h"
#include "debugoutput/keptmessages.h"
#include "editor/drawingsurface.h"
#include "editor/modulepixels.h"
#include "headless/checkrecords.h"
#include "headless/checkscenes.h"
#include "headless/headlesswindow.h"
#include "headless/processbudget.h"
#include "headless/workerjob.h"
#include "usercode/failedopens.h"
#include "usercode/faulttext.h"
#include "usercode/hostservices.h"
#include "usercode/loadedmodule.h"
#include "usercode/moduleguard.h"
#include "usercode/modulehost.h"

#include <QFile>
#include <QImage>

#include <algorithm>
#include <cstdio>

namespace crv415 {

namespace {

constexpr QSize kWindowSize(800, 600);
// UserInit's lines the report quotes; the count covers all of them.
constexpr size_t kQuotedLines = 100;

// How far a pixel the module draws may lie beyond the box of its vertices: a dot covers two
// pixels left of and above its point; the rest is room to spare.
constexpr int64_t kBeyondVertices = 4;

// Only the box of the module's vertices is looked at: everything beyond it is the
// background or the window's own, and most of a picture is beyond it.
std::vector<uint32_t> DrawnByModule(const TfrmCRV415 &window, const QImage &picture,
                                    const ModuleDrawCounts &counts) {
    if (counts.vertices == 0) {
        return {};
    }
    const auto clamped = [](int64_t value, int size) {
        return static_cast<int>(std::clamp<int64_t>(value, -1, size));
    };
    const QRect drawn(QPoint(clamped(counts.left - kBeyondVertices, picture.width()),
                             clamped(counts.top - kBeyondVertices, picture.height())),
                      QPoint(clamped(counts.right + kBeyondVertices, picture.width()),
                             clamped(counts.bottom + kBeyondVertices, picture.height())));
    return DrawnPixels::IndicesFromPicture(picture, window.Color().rgb(),
                                           WindowsOwnAreas(window.Points(), *window.Surface()),
                                           {drawn});
}

// What the module failed to open since the last record, for the check to tell what the box
// refused.
void WriteOpenFailures(RecordWriter &out) {
    OpenFailures failures{TakeFailedOpens()};
    if (!failures.opens.Empty()) {
        out.Write(failures);
    }
}

// False when the budget was spent before a scene: the worker stops there.
bool RunRoutine(HeadlessWindow &headless, int routine, const std::vector<CheckScene> &scenes,
                const WorkerJob &job, RecordWriter &out) {
    TfrmCRV415 &window = *headless;
    const QString name =
        QString::fromLatin1(window.Host().algorithms[static_cast<size_t>(routine)].name);
    for (size_t number = 0; number < scenes.size(); ++number) {
        const int scene = static_cast<int>(number);
        const double used = ProcessProcessorSeconds();
        if (job.budgetSeconds > 0 && used >= job.budgetSeconds) {
            out.Write(BudgetSpent{routine, scene});
            return false;
        }
        out.Write(SceneStart{routine, scene, used});
        SessionState state = scenes[number].state;
        state.algorithm = name;
        // Choosing the routine again runs it even after a fault in an earlier scene.
        window.ApplySession(state, scenes[number].name);
        ModuleDrawCounts counts;
        CountModuleDrawing(&counts);
        const uint64_t linesBefore = PostedDebugMessageCount();
        const qsizetype messagesBefore = headless.Messages().size();
        // Painted now, into an image of its own, whether or not the platform shows anything.
        const QImage picture = window.Picture();
        CountModuleDrawing(nullptr);
        // Printed lines were echoed already; the kept copies are not needed.
        TakeKeptDebugMessages();
        SceneResult result;
        result.routine = routine;
        result.scene = scene;
        result.vertices = counts.vertices;
        result.verticesOutside = counts.outside;
        result.debugLines = PostedDebugMessageCount() - linesBefore;
        result.fault = window.Host().Suspension();
        result.hang = !result.fault.isEmpty() && window.Host().SuspendedByTimeout();
        // A box during the paint that suspended nothing: an error the routine let escape, such
        // as a C++ exception, which the application object showed.
        if (result.fault.isEmpty() && headless.Messages().size() > messagesBefore) {
            result.fault = DescribeRoutineStop(name, headless.Messages().back());
        }
        if (result.fault.isEmpty()) {
            result.nanoseconds = window.Host().LastRoutineNanoseconds();
            if (job.pictures) {
                result.pictureSize = picture.size();
                result.drawn = DrawnByModule(window, picture, counts);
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
    HeadlessWindow window(job.module, kWindowSize);
    WorkerHeader header;
    if (!window->Host().userCodeLoaded) {
        header.loadError = window.Messages().join(QStringLiteral("; "));
        out.Write(header);
        out.WriteFinished();
        return 0;
    }
    header.loaded = true;
    header.module = window->Host().Module()->SourcePath();
    header.userInitExported = window->Host().userInitExported;
    header.userInitFault = window->Host().FirstModuleFault();
    header.userInitLines = PostedDebugMessageCount();
    for (const KeptDebugMessage &message : TakeKeptDebugMessages().messages) {
        if (static_cast<size_t>(header.userInitPrinted.size()) < kQuotedLines) {
            header.userInitPrinted.append(message.text);
        }
    }
    for (size_t number = 0; number < window->Host().userAlgorithms.size(); ++number) {
        header.routines.append(QString::fromLatin1(window->Host().algorithms[number].name));
        header.exported.append(window->Host().userAlgorithms[number].exported);
    }
    out.Write(header);
    WriteOpenFailures(out);
    const std::vector<CheckScene> scenes = CheckScenes(job.scenes);
    for (int routine = job.firstRoutine; routine < header.routines.size(); ++routine) {
        if (header.exported[routine] && !RunRoutine(window, routine, scenes, job, out)) {
            break;
        }
    }
    out.WriteFinished();
    return 0;
}

} // namespace crv415
