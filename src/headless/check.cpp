/*
 * Runs a module over the check's scenes in worker processes, compares its drawings with those of a
 * reference when there is one, and prints a report. RunCheck drives it: RunModule starts workers
 * until the routines are covered and gathers their records in a ModuleRun, Routine turns one
 * routine's share of that into a RoutineReport, and Report joins these. The reference goes the
 * same way, or its drawings are read from a finished records file. Failures to load or start are
 * stored as text in the ModuleSide, so a report is still made of them.
 */
#include "headless/check.h"

#include "compare/drawingdistance.h"
#include "core/privatefiles.h"
#include "core/programoutput.h"
#include "core/runfolder.h"
#include "headless/checkpictures.h"
#include "headless/checkrecords.h"
#include "headless/checkreport.h"
#include "headless/checkscenes.h"
#include "headless/childprocess.h"
#include "headless/headlessoptions.h"
#include "headless/outputcap.h"
#include "headless/processbudget.h"
#include "headless/referencedrawings.h"
#include "headless/standardoutput.h"
#include "headless/workerjob.h"
#include "usercode/exporthint.h"
#include "usercode/faulttext.h"
#include "usercode/modulefile.h"
#include "usercode/moduleguard.h"
#include "usercode/moduleprocess.h"
#include "usercode/modulesandbox.h"

#include <QFile>
#include <QFileInfo>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <future>

namespace crv415 {

namespace {

// A module that waits rather than computes still ends within this many times its budget.
constexpr double kClockCeilingFactor = 10;

// How the worker of one routine ended early, when it did.
struct RoutineEnd {
    // Without byThread this is only how the process ended, and Routine adds the routine's name;
    // with byThread it is already the full sentence.
    QString text;
    // Stays -1 when no scene is to blame: the worker ended before the first one, or a thread
    // faulted between calls.
    int scene = -1;
    // Decides whether the end counts as a hang or as a fault.
    bool stalled = false;
    // A thread the module started faulted, rather than the routine itself; text says all.
    bool byThread = false;
};

// What the worker's guard wrote of a fault on a thread of the module's, when there was one.
std::optional<OtherThreadFault> ReadThreadFault(const QString &path) {
    // A file that cannot be opened means no thread fault was recorded, not an error.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return FindThreadFault(file.readAll());
}

// Where the check's budget ran out, when it did: the routine then running (at that scene, -1
// before its first) and every routine after it count as hung, for this reason.
struct BudgetEnd {
    int routine = 0;
    int scene = -1;
    QString reason;
};

// What one module's workers may spend, over all of them.
struct ModuleLimits {
    // Processor seconds, 0 for no limit.
    double budgetSeconds = 0;
    // A point in time shared by the module's workers, so a restarted worker does not get a fresh
    // allowance of clock time.
    QDeadlineTimer deadline{QDeadlineTimer::Forever};
    OutputCap *output = nullptr;
    // The box each worker runs in, its scratch folder left to RunModule; none: no box.
    std::optional<SandboxPlan> sandbox;
};

// Everything the workers of one module reported, over as many workers as it took.
struct ModuleRun {
    ModuleSide side;
    WorkerHeader header;
    // [routine][scene]
    std::vector<std::vector<std::optional<SceneResult>>> results;
    // One entry per routine, sized with results in TakeHeader; empty for a routine during which no
    // worker ended early.
    std::vector<std::optional<RoutineEnd>> ends;
    std::optional<BudgetEnd> budgetEnd;
    // What the box refused the module, over all its workers; nothing without a box.
    RefusedOpens refused;
};

QString BudgetReason(double budgetSeconds) {
    return QStringLiteral("the check's budget of %1 s of processor time was spent")
        .arg(budgetSeconds);
}

// The ceiling is derived from the processor budget: a budget of 30 s gives 300 s of clock time.
QString CeilingReason(double budgetSeconds) {
    return QStringLiteral("the check's clock-time ceiling of %1 s was reached")
        .arg(kClockCeilingFactor * budgetSeconds);
}

// A process stopped for its processor time may show it by a signal or by an exit code, so both
// kinds are passed on. For the other kinds the code is not consulted.
bool EndedForProcessorTime(const ChildEnd &end) {
    return (end.kind == ChildEnd::Kind::Signalled || end.kind == ChildEnd::Kind::Exited) &&
           EndedByProcessorBudget(end.kind == ChildEnd::Kind::Signalled, end.code);
}

// The first worker's header: false when the module was not loaded, and why is in run.side.
bool TakeHeader(ModuleRun &run, const WorkerRecords &records, size_t sceneCount,
                const QString &ending) {
    // Without a header the worker ended before it could say whether the module loaded, so the way
    // the process ended has to serve as the explanation.
    if (!records.hasHeader) {
        run.side.loadError = ending + QStringLiteral(" while it was being loaded");
        return false;
    }
    run.header = records.header;
    run.side.loaded = records.header.loaded;
    run.side.loadError = records.header.loadError;
    // The worker's path replaces the requested one only after a successful load; otherwise the
    // report keeps the path that was asked for.
    if (records.header.loaded) {
        run.side.path = records.header.module;
    }
    if (!run.side.loaded) {
        return false;
    }
    // The tables get their size here and nowhere else. TakeResults checks its indices against it,
    // so the header must be taken before any results.
    run.results.assign(static_cast<size_t>(run.header.routines.size()),
                       std::vector<std::optional<SceneResult>>(sceneCount));
    run.ends.resize(static_cast<size_t>(run.header.routines.size()));
    return true;
}

// Moves the drawings out of records, so their contents must not be used afterwards. The indices
// were read from a file and are checked before they address the table; a result outside it is
// dropped, and a second one for the same routine and scene replaces the first.
void TakeResults(ModuleRun &run, WorkerRecords &records, size_t sceneCount) {
    for (SceneResult &result : records.results) {
        if (result.routine >= 0 && static_cast<size_t>(result.routine) < run.results.size() &&
            result.scene >= 0 && static_cast<size_t>(result.scene) < sceneCount) {
            run.results[static_cast<size_t>(result.routine)][static_cast<size_t>(result.scene)] =
                std::move(result);
        }
    }
}

// A reference's drawings computed before (ComputeReferenceDrawings): only a file one worker
// finished, with the module loaded and the scenes of this check, counts.
std::optional<ModuleRun> ReadReferenceDrawings(const QString &path, SceneSelection scenes) {
    WorkerRecords records = ReadRecords(path);
    const size_t sceneCount = CheckScenes(scenes).size();
    ModuleRun run;
    if (!records.finished || !TakeHeader(run, records, sceneCount, QString())) {
        return std::nullopt;
    }
    // TakeResults would drop a scene outside the selection without a word, so the file is refused
    // before that. With 5 scenes, a result for scene 7 refuses it; a negative scene does too,
    // since the cast turns it into a huge number.
    for (const SceneResult &result : records.results) {
        if (static_cast<size_t>(result.scene) >= sceneCount) {
            return std::nullopt;
        }
    }
    TakeResults(run, records, sceneCount);
    return run;
}

// After a worker the module ended, the next one starts after the routine that was running, so
// that every routine still gets its verdict.
ModuleRun RunModule(const ModuleOptions &module, SceneSelection scenes, bool pictures,
                    const RunFolder &folder, const QString &tag, const ModuleLimits &limits) {
    ModuleRun run;
    // Set before anything can fail, so that a report of a failure still names the module.
    run.side.path = module.path.value_or(QString(kModuleFileName));
    const size_t sceneCount = CheckScenes(scenes).size();
    int first = 0;
    double used = 0;
    // Ends only by a return inside. The attempt number keeps each worker's files apart, as in
    // module-0.job and module-1.job. If the worker of attempt 0 dies in routine 2, attempt 1
    // starts at routine 3 and adds its results to the same run.
    for (int attempt = 0;; ++attempt) {
        WorkerJob job;
        job.kind = WorkerJob::Kind::Check;
        job.module = module;
        job.firstRoutine = first;
        job.pictures = pictures;
        job.scenes = scenes;
        // A worker gets what the earlier ones left: of a 30 s budget with 12 s used, 18 s. Zero
        // stands for no limit.
        job.budgetSeconds = limits.budgetSeconds > 0 ? limits.budgetSeconds - used : 0;
        const QString name = QStringLiteral("%1-%2").arg(tag).arg(attempt);
        // A boxed worker sees its scratch folder alone of the run folder: not the other
        // module's files, which hold the reference's drawings.
        std::optional<SandboxPlan> box = limits.sandbox;
        QDir files(folder.Path());
        if (box) {
            // box is a copy of the plan, so each attempt sets a scratch folder of its own. The
            // folder must exist before the job file is written into it below.
            box->scratch = folder.FilePath(name + QStringLiteral(".box"));
            const QString problem = MakeScratch(*box);
            if (!problem.isEmpty()) {
                run.side.loadError =
                    QStringLiteral("cannot make the sandbox's scratch folder: ") + problem;
                return run;
            }
            files.setPath(box->scratch);
        }
        job.resultsPath = files.filePath(name + QStringLiteral(".results"));
        const QString jobPath = files.filePath(name + QStringLiteral(".job"));
        const QString problem = WriteWorkerJob(jobPath, job);
        if (!problem.isEmpty()) {
            run.side.loadError = QStringLiteral("cannot write %1: %2").arg(jobPath, problem);
            return run;
        }
        const ChildEnd end = RunWorkerProcess(
            jobPath, job.resultsPath,
            {StallSeconds(module), limits.deadline, limits.output, box ? &*box : nullptr});
        // Both files lie in the scratch folder when there is a box, so they are read before that
        // folder is removed.
        WorkerRecords records = ReadRecords(job.resultsPath);
        const std::optional<OtherThreadFault> threadFault =
            ReadThreadFault(ThreadFaultPath(job.resultsPath));
        if (box) {
            // Judged while the scratch folder is still there as the worker saw it.
            for (const OpenFailures &failures : records.openFailures) {
                run.refused.Add(failures.opens);
            }
            RemoveOwnPrivateFolder(box->scratch);
        }
        // Only the figure in the last start record is added for this worker, so processorSeconds
        // has to be a running total for the process and not the time of one scene.
        if (!records.starts.empty()) {
            used += records.starts.back().processorSeconds;
        }
        const QString ending = QStringLiteral("the module ") + DescribeChildEnd(end);
        // Only the first worker's header is taken: taking a later one would assign the tables anew
        // and lose the results gathered so far.
        if (attempt == 0 && !TakeHeader(run, records, sceneCount, ending)) {
            return run;
        }
        // Comes before the tests of how the worker ended, so scenes completed before a crash or a
        // spent budget still count.
        TakeResults(run, records, sceneCount);
        // Here the worker itself recorded that the budget was spent, and where, so the process's
        // end need not be interpreted.
        if (records.budgetSpent) {
            run.budgetEnd = BudgetEnd{records.budgetSpent->routine, records.budgetSpent->scene,
                                      BudgetReason(limits.budgetSeconds)};
            return run;
        }
        if (records.finished) {
            return run;
        }
        // The routine that was running takes the blame; with none started yet, the next one.
        int blamed = first;
        int scene = -1;
        if (!records.starts.empty()) {
            blamed = records.starts.back().routine;
            scene = records.starts.back().scene;
        } else {
            // Routines the module does not export are passed over. With first at 2 and routines 2
            // and 3 not exported, the blame falls on routine 4.
            while (blamed < run.header.exported.size() && !run.header.exported[blamed]) {
                ++blamed;
            }
        }
        // Nothing is left to blame, so the run ends with what it has. This also keeps the index
        // into run.ends within bounds.
        if (blamed < 0 || blamed >= run.header.routines.size()) {
            return run;
        }
        // The process may be stopped for its processor time before it can record that itself, so
        // its end is examined too. Running past the deadline is handled alike but with the
        // clock-time reason. In both cases run.ends stays empty for the routine, and Routine
        // reports it from budgetEnd.
        const bool spent = limits.budgetSeconds > 0 && EndedForProcessorTime(end);
        if (spent || end.kind == ChildEnd::Kind::OutOfTime) {
            run.budgetEnd = BudgetEnd{blamed, scene,
                                      spent ? BudgetReason(limits.budgetSeconds)
                                            : CeilingReason(limits.budgetSeconds)};
            return run;
        }
        if (limits.budgetSeconds > 0 && used >= limits.budgetSeconds) {
            run.budgetEnd = BudgetEnd{blamed + 1, -1, BudgetReason(limits.budgetSeconds)};
        }
        RoutineEnd routineEnd{ending, scene, end.kind == ChildEnd::Kind::Stalled, false};
        if (const std::optional<OtherThreadFault> &fault = threadFault) {
            const QString words = DescribeFaultSignal(fault->signal, fault->code, fault->address);
            const QString name = run.header.routines[blamed];
            routineEnd.byThread = true;
            routineEnd.text = DescribeThreadCrash(name, words, fault->duringCall);
            // The last start record still names a scene whose call had already returned, so that
            // scene must not be blamed for a fault between calls.
            if (!fault->duringCall) {
                routineEnd.scene = -1;
            }
        }
        run.ends[static_cast<size_t>(blamed)] = routineEnd;
        first = blamed + 1;
    }
}

// Adds up one routine's scenes, then applies the spent budget and last the early end of a worker.
// The last two come after the loop because they change outcomes the loop has set. Without a
// reference, scenes are counted and timed but not compared.
RoutineReport Routine(const ModuleRun &module, const ModuleRun *reference, size_t number,
                      const std::vector<CheckScene> &scenes) {
    RoutineReport routine;
    routine.name = module.header.routines[static_cast<qsizetype>(number)];
    routine.found = module.header.exported[static_cast<qsizetype>(number)];
    // Also for a routine the module lacks: one the reference provides is then missing.
    if (reference) {
        const qsizetype index = static_cast<qsizetype>(number);
        routine.inReference =
            index < reference->header.exported.size() && reference->header.exported[index];
    }
    // Gives null where the reference has no result or faulted, as there is then nothing to measure
    // against. The pointer leads into the reference's results and is valid as long as they are.
    const auto referenceRan = [&](size_t scene) -> const SceneResult * {
        const std::optional<SceneResult> &theirs = reference->results[number][scene];
        return theirs && theirs->fault.isEmpty() ? &*theirs : nullptr;
    };
    // Counted before the early return below, so a routine the module lacks still shows how many
    // scenes it was to be graded on. If the reference ran 10 of 12 scenes, that is 10.
    if (reference && routine.inReference) {
        for (size_t scene = 0; scene < scenes.size(); ++scene) {
            routine.scenesGraded += referenceRan(scene) ? 1 : 0;
        }
    }
    if (!routine.found) {
        return routine;
    }
    routine.scenes.resize(scenes.size());
    for (size_t scene = 0; scene < scenes.size(); ++scene) {
        const std::optional<SceneResult> &result = module.results[number][scene];
        SceneOutcome &outcome = routine.scenes[scene];
        // A scene without a result keeps the default outcome and enters none of the counts.
        if (!result) {
            continue;
        }
        // The hang is tested first because a hang also carries its text in fault and would
        // otherwise be taken for a fault.
        outcome.kind = result->hang               ? SceneOutcome::Kind::Hung
                       : !result->fault.isEmpty() ? SceneOutcome::Kind::Faulted
                                                  : SceneOutcome::Kind::Ran;
        ++routine.scenesRun;
        routine.vertices += result->vertices;
        routine.verticesOutside += result->verticesOutside;
        routine.debugLines += result->debugLines;
        if (result->hang) {
            ++routine.hangs;
            routine.firstHang = result->fault;
            routine.firstHangScene = scenes[scene].name;
        } else if (!result->fault.isEmpty()) {
            if (routine.faults++ == 0) {
                routine.firstFault = result->fault;
                routine.firstFaultScene = scenes[scene].name;
            }
        } else {
            // Only calls that returned normally are timed; a hang or fault would distort the
            // figures.
            routine.callNanoseconds.push_back(result->nanoseconds);
        }
        if (!reference) {
            continue;
        }
        const SceneResult *theirs = referenceRan(scene);
        if (!theirs) {
            // Overrides the kind set above, but the counts of faults, hangs and vertices made for
            // this scene stay.
            outcome.kind = SceneOutcome::Kind::NotGraded;
            continue;
        }
        // A fault leaves no complete drawing, and pictures of different sizes have no common grid
        // of pixels. Such a scene is left out of scenesCompared, and its kind stays as set above.
        if (!result->fault.isEmpty() || theirs->pictureSize != result->pictureSize) {
            continue;
        }
        ++routine.scenesCompared;
        // The same pixels: nothing to measure, and the usual case for a routine that is right.
        if (result->drawn == theirs->drawn) {
            continue;
        }
        const DrawingDistance distance =
            MeasureDrawingDistance(result->pictureSize, result->drawn, theirs->drawn);
        outcome.distance = distance.pixels;
        // Equal drawings were passed over above, so an empty one here means that the reference did
        // draw something.
        outcome.drewNothing = std::isinf(distance.pixels) && result->drawn.empty();
        // With a strict comparison the earliest scene wins a tie: if scenes 2 and 5 are both 4
        // pixels off, scene 2 is named.
        if (distance.pixels > routine.largestDistance) {
            routine.largestDistance = distance.pixels;
            routine.largestDistanceScene = scenes[scene].name;
            routine.drewNothing = std::isinf(distance.pixels) && result->drawn.empty();
        }
    }
    // Skipped when a hang or fault is already counted, so the routine is not charged twice. With
    // the budget ending in routine 3 at scene 5, routine 3 is hung at that scene, and routines 4
    // and up are reported as not reached.
    if (module.budgetEnd && static_cast<int>(number) >= module.budgetEnd->routine &&
        routine.hangs == 0 && routine.faults == 0) {
        const bool running =
            static_cast<int>(number) == module.budgetEnd->routine && module.budgetEnd->scene >= 0;
        ++routine.hangs;
        if (running) {
            routine.scenes[static_cast<size_t>(module.budgetEnd->scene)].kind =
                SceneOutcome::Kind::Hung;
            routine.firstHang = DescribeRoutineStop(routine.name, module.budgetEnd->reason);
            routine.firstHangScene = scenes[static_cast<size_t>(module.budgetEnd->scene)].name;
        } else {
            routine.firstHang = QStringLiteral("%1 was not reached: %2")
                                    .arg(routine.name, module.budgetEnd->reason);
            routine.firstHangScene = QStringLiteral("before its first scene");
        }
    }
    if (const std::optional<RoutineEnd> &end = module.ends[number]) {
        const QString text =
            end->byThread ? end->text : DescribeRoutineStop(routine.name, end->text);
        // Names the place for the report: a scene if one was running, otherwise between calls for
        // a thread's fault, or before the first scene.
        const QString scene = end->scene >= 0 ? scenes[static_cast<size_t>(end->scene)].name
                              : end->byThread ? QStringLiteral("between calls")
                                              : QStringLiteral("before its first scene");
        if (end->scene >= 0) {
            routine.scenes[static_cast<size_t>(end->scene)].kind =
                end->stalled ? SceneOutcome::Kind::Hung : SceneOutcome::Kind::Faulted;
        }
        if (end->stalled) {
            ++routine.hangs;
            routine.firstHang = text;
            routine.firstHangScene = scene;
        } else if (routine.faults++ == 0) {
            routine.firstFault = text;
            routine.firstFaultScene = scene;
            routine.firstFaultByThread = end->byThread;
        }
    }
    return routine;
}

// Read here from the file the worker loaded, as the window reads it when it loads a module.
QStringList ExportHints(const QString &path) {
    // The hints are an extra, so an unreadable file yields none instead of failing the check.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return MisspeltExportHints(ExportedNames(file.readAll()), QFileInfo(path).fileName());
}

// Null means there is no usable drawing: out of range, not run, or faulted. That differs from a
// pointer to an empty vector, which means the routine ran and drew nothing. The pointer leads into
// run.
const std::vector<uint32_t> *Drawn(const ModuleRun &run, size_t routine, size_t scene) {
    if (routine >= run.results.size() || scene >= run.results[routine].size()) {
        return nullptr;
    }
    const std::optional<SceneResult> &result = run.results[routine][scene];
    return result && result->fault.isEmpty() ? &result->drawn : nullptr;
}

CheckReport Report(const CheckOptions &options, const ModuleRun &module,
                   const std::optional<ModuleRun> &reference) {
    CheckReport report;
    report.tolerance = options.tolerance;
    report.selection = options.scenes;
    report.scenes = CheckScenes(options.scenes);
    report.module = module.side;
    // A reference that was asked for but has no run, as when the check stopped before starting any
    // worker, is listed with that as its load error.
    if (options.referencePath) {
        report.reference =
            reference ? reference->side
                      : ModuleSide{*options.referencePath, false, QStringLiteral("not run")};
    }
    // Without both sides loaded there are no routines to judge, so the report carries only the two
    // sides and the settings.
    if (!module.side.loaded || (reference && !reference->side.loaded)) {
        return report;
    }
    report.exportHints = ExportHints(module.side.path);
    report.userInitExported = module.header.userInitExported;
    report.userInitFault = module.header.userInitFault;
    report.userInitLines = module.header.userInitLines;
    report.userInitPrinted = module.header.userInitPrinted;
    report.refusedOpens = module.refused.Refused();
    report.opensNotExamined = module.refused.NotExamined();
    for (size_t number = 0; number < module.results.size(); ++number) {
        RoutineReport routine =
            Routine(module, reference ? &*reference : nullptr, number, report.scenes);
        // A routine's own entry takes precedence over the general tolerance: with 2 in general and
        // 5 for this routine, 5 applies. A weight without an entry is 1.
        const auto tolerance = options.tolerances.find(routine.name);
        routine.tolerance =
            tolerance != options.tolerances.end() ? tolerance->second : options.tolerance;
        const auto weight = options.weights.find(routine.name);
        routine.weight = weight != options.weights.end() ? weight->second : 1;
        if (reference) {
            // Called after tolerance and weight are filled in and before the routine is moved into
            // the report. The function passed along tells whether the reference drew anything at
            // all in a scene.
            routine.tellingScene = TellingScene(routine, report, [&](size_t index) {
                const std::vector<uint32_t> *theirs = Drawn(*reference, number, index);
                return theirs && !theirs->empty();
            });
        }
        report.routines.push_back(std::move(routine));
    }
    return report;
}

// For every routine graded and not matching: its telling scene drawn, and the scene as a
// session file that opens it in the window.
void WritePictures(const QString &folder, const CheckReport &report, const ModuleRun &module,
                   const ModuleRun &reference) {
    // Trouble with the pictures is printed and does not change the report or the exit code.
    if (!QDir().mkpath(folder)) {
        PrintProgramLine(QStringLiteral("cannot make the folder ") + folder);
        return;
    }
    for (size_t number = 0; number < report.routines.size(); ++number) {
        const RoutineReport &routine = report.routines[number];
        const std::optional<size_t> scene = routine.tellingScene;
        if (!scene) {
            continue;
        }
        // Used below without a test, so a telling scene must be one for which the reference has a
        // result.
        const std::optional<SceneResult> &theirs = reference.results[number][*scene];
        const std::vector<uint32_t> none;
        // Null when the routine is missing, faulted or did not run the scene; the picture is then
        // made with an empty drawing on the module's side.
        const std::vector<uint32_t> *ours = routine.found ? Drawn(module, number, *scene) : nullptr;
        const QString problem =
            WriteScenePicture(folder, routine.name, report.scenes[*scene], theirs->pictureSize,
                              theirs->drawn, ours ? *ours : none);
        if (!problem.isEmpty()) {
            PrintProgramLine(problem);
        }
    }
}

// With no plan, RunModule starts its workers unboxed. The module's own files are readable in the
// box only when a path was given.
std::optional<SandboxPlan> StudentBox(const CheckOptions &options) {
    if (!SandboxProblem().isEmpty()) {
        return std::nullopt;
    }
    SandboxPlan plan;
    plan.readOnly = ProgramFiles();
    plan.memoryBytes = ModuleProcess::MemoryLimit();
    if (options.module.path) {
        plan.readOnly.append(ModuleFiles(*options.module.path));
    }
    // The student's module may not load the reference and hand on its drawings; a check of
    // the reference itself needs it, of course.
    if (options.referencePath &&
        QFileInfo(*options.referencePath).canonicalFilePath() !=
            QFileInfo(options.module.path.value_or(QString())).canonicalFilePath()) {
        plan.hidden.append(*options.referencePath);
    }
    return plan;
}

} // namespace

// Returns an empty text on success and the reason otherwise. One worker does the whole run,
// without a restart, because ReadReferenceDrawings accepts only a file that a single worker
// finished.
QString ComputeReferenceDrawings(const ModuleOptions &reference, SceneSelection scenes,
                                 const QString &recordsPath) {
    const RunFolder folder(QStringLiteral("work"));
    if (!folder.IsValid()) {
        return QStringLiteral("no temporary folder for the worker: ") + folder.ErrorString();
    }
    WorkerJob job;
    job.kind = WorkerJob::Kind::Check;
    job.module = reference;
    job.pictures = true;
    job.scenes = scenes;
    // Goes straight to the caller's path, while the job file stays in the temporary run folder.
    job.resultsPath = recordsPath;
    const QString jobPath = folder.FilePath(QStringLiteral("reference.job"));
    const QString problem = WriteWorkerJob(jobPath, job);
    if (!problem.isEmpty()) {
        return QStringLiteral("cannot write %1: %2").arg(jobPath, problem);
    }
    // No deadline, output cap or box applies here; the stall time is the one limit passed.
    const ChildEnd end = RunWorkerProcess(
        jobPath, recordsPath, {StallSeconds(reference), QDeadlineTimer::Forever, nullptr});
    // Written beside the records in case a thread of the reference faulted; not kept with them.
    QFile::remove(ThreadFaultPath(recordsPath));
    const WorkerRecords records = ReadRecords(recordsPath);
    // Tested before finished, because the loader's own message says more than how the process
    // ended.
    if (records.hasHeader && !records.header.loaded) {
        return records.header.loadError;
    }
    if (!records.finished) {
        return QStringLiteral("the reference ") + DescribeChildEnd(end);
    }
    return QString();
}

ExitCode RunCheck(const CheckOptions &options) {
    const RunFolder folder(QStringLiteral("work"));
    ModuleRun module;
    std::optional<ModuleRun> reference;
    // A problem here is only announced, and the module still runs, unless the options require the
    // sandbox.
    const QString boxProblem = ConfinementProblem();
    if (!boxProblem.isEmpty()) {
        PrintProgramLine(QStringLiteral("the module runs outside a sandbox: ") + boxProblem);
    }
    if (!boxProblem.isEmpty() && options.requireSandbox) {
        module.side.path = options.module.path.value_or(QString(kModuleFileName));
        module.side.loadError = QStringLiteral("not run: --require-sandbox, and ") + boxProblem;
    } else if (!folder.IsValid()) {
        module.side.path = options.module.path.value_or(QString(kModuleFileName));
        module.side.loadError =
            QStringLiteral("no temporary folder for the worker: ") + folder.ErrorString();
    } else {
        // The two modules run at the same time, each in workers of its own.
        std::future<ModuleRun> referenceRun;
        // Ready drawings are tried first. If they cannot be used, reference stays empty and the
        // reference module, when given, is run below.
        if (options.referenceDrawings) {
            reference = ReadReferenceDrawings(*options.referenceDrawings, options.scenes);
        }
        if (options.referencePath && !reference) {
            // The thread uses options and folder by reference; both outlive it, since the result
            // is collected before the function returns. The module itself runs on the calling
            // thread meanwhile.
            referenceRun = std::async(std::launch::async, [&] {
                // The reference's drawings kept from an earlier check or grade, or made now
                // for those to come; a reference that does not finish them is run as the
                // module is, to be told.
                QString problem;
                const QString sha256 = Sha256(*options.referencePath, problem);
                const QString drawings =
                    sha256.isEmpty()
                        ? QString()
                        : KeptReferenceDrawings(
                              options, sha256, folder.FilePath(QStringLiteral("reference.records")),
                              problem);
                std::optional<ModuleRun> kept;
                if (!drawings.isEmpty()) {
                    kept = ReadReferenceDrawings(drawings, options.scenes);
                }
                // The empty limits mean that the reference runs without budget, deadline, output
                // cap or box.
                return kept ? *kept
                            : RunModule(ModuleOptions{options.referencePath,
                                                      options.module.timeoutSeconds},
                                        options.scenes, true, folder, QStringLiteral("reference"),
                                        {});
            });
        }
        // The module's output goes to the error stream, which leaves standard output to the report
        // alone. The length is passed explicitly, so a zero byte in a line does not cut it short.
        OutputCap output(options.outputBytes, [](const QByteArray &line) {
            std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
        });
        ModuleLimits limits;
        limits.budgetSeconds = options.budgetSeconds;
        if (options.budgetSeconds > 0) {
            // The deadline takes milliseconds: a 30 s budget gives 10 * 30 * 1000 = 300000.
            // Without a budget it stays at forever.
            limits.deadline.setRemainingTime(
                static_cast<qint64>(kClockCeilingFactor * options.budgetSeconds * 1000));
        }
        limits.output = &output;
        limits.sandbox = StudentBox(options);
        module = RunModule(options.module, options.scenes, options.referencePath.has_value(),
                           folder, QStringLiteral("module"), limits);
        // Finished and flushed before the report is written, so the module's lines come out ahead
        // of it.
        output.Finish();
        std::fflush(stderr);
        // The future is valid only if a reference run was started; get then waits for it to end.
        if (referenceRun.valid()) {
            reference = referenceRun.get();
        }
    }
    CheckReport report = Report(options, module, reference);
    report.sandboxed = boxProblem.isEmpty();
    report.sandboxProblem = boxProblem;
    report.sandboxRequired = options.requireSandbox;
    if (options.picturesFolder && reference) {
        WritePictures(*options.picturesFolder, report, module, *reference);
    }
    // JSON is written as the formatter returns it, while the table is converted to the local
    // encoding for a terminal.
    const QByteArray text =
        options.json ? FormatCheckJson(report) : FormatCheckTable(report).toLocal8Bit();
    // A report that could not be written takes precedence over the verdict, so a caller does not
    // take the exit code for a grade.
    if (!WriteStandardOutput(text)) {
        return ExitCode::ReportNotWritten;
    }
    return report.Exit();
}

} // namespace crv415
