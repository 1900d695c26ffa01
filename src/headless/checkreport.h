#pragma once

#include "compare/drawingdistance.h"
#include "headless/checkscenes.h"
#include "headless/exitcode.h"
#include "headless/refusedopens.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace crv415 {

// The version of the JSON document check --json prints (docs/check-format.md). Raised when a
// key changes meaning or goes away; new keys keep it.
constexpr int kCheckFormatVersion = 2;

// What `crv415 check` says about one routine.
enum class Verdict {
    // Without --reference: ran every scene without a fault or a hang.
    Ran,
    // With --reference: draws within the tolerance of the reference in every scene.
    Matches,
    Differs,
    // Not exported by the module.
    Missing,
    Faulted,
    Hung,
    // With --reference: the reference does not provide the routine, so it is not graded.
    NotInReference,
};

QString VerdictName(Verdict verdict);

// How one routine fared in one scene.
struct SceneOutcome {
    enum class Kind {
        // Returned; with --reference, distance says how far its drawing lies from the reference's.
        Ran,
        Faulted,
        Hung,
        // Not run: an earlier hang, or the end of the worker, ended the routine's run.
        NotRun,
        // With --reference: the reference faulted or hung here, so the scene is not graded.
        NotGraded,
    };
    Kind kind = Kind::NotRun;
    // Infinite when one of the two drew nothing where the other drew.
    double distance = 0;
    // Set when the distance is infinite: the module drew nothing there (rather than the reference).
    bool drewNothing = false;
};

// The scene's verdict in the report: "matches", "differs", "faulted", "hung", "not run",
// "not graded", or without a reference "ran".
QString SceneVerdictName(const SceneOutcome &outcome, bool comparing, double tolerance);

struct RoutineReport {
    QString name;
    // False when the module does not export the routine; nothing else is filled in then.
    bool found = false;
    int scenesRun = 0;
    int faults = 0;
    int hangs = 0;
    // The first fault and the first hang ("DrawSpline stopped: ...") and their scenes. A
    // worker process the module ended counts as a fault, one that stopped making progress as
    // a hang.
    QString firstFault;
    QString firstFaultScene;
    QString firstHang;
    QString firstHangScene;
    // The first fault was a thread's the module started, not the routine's own.
    bool firstFaultByThread = false;
    // One per scene run to its end.
    std::vector<qint64> callNanoseconds;
    uint64_t vertices = 0;
    uint64_t verticesOutside = 0;
    uint64_t debugLines = 0;
    // With --reference: whether the reference provides the routine, in how many scenes both
    // drew without a fault, and the largest distance between their drawings (infinite when
    // one drew nothing where the other drew) with its scene.
    bool inReference = false;
    int scenesCompared = 0;
    double largestDistance = 0;
    QString largestDistanceScene;
    // Set when the distance is infinite: the module drew nothing there (rather than the reference).
    bool drewNothing = false;
    // One per scene of the report, in its order; empty for a routine the module lacks.
    std::vector<SceneOutcome> scenes;
    // With --reference: the scenes in which the reference ran without a fault or a hang.
    int scenesGraded = 0;
    // The largest distance that still matches, and what the routine's points are worth.
    double tolerance = kMatchTolerance;
    double weight = 1;
    // With --reference, for a routine that does not match: the index of the scene that shows
    // best why (checkpictures.h).
    std::optional<size_t> tellingScene;

    qint64 MedianNanoseconds() const;
    qint64 WorstNanoseconds() const;
    Verdict Decide(bool comparing) const;
    // Graded scenes in which the routine ran and drew within its tolerance of the reference.
    int ScenesMatched() const;
    // The share of the graded scenes that match, times the weight; a scene in which the
    // routine faulted, hung or was not run counts as not matching. A routine the module lacks
    // scores 0, one the reference lacks is not graded (nullopt), as is every routine without
    // a reference.
    std::optional<double> Points(bool comparing) const;
};

struct ModuleSide {
    QString path;
    bool loaded = false;
    // Why it could not be loaded.
    QString loadError;
};

struct CheckReport {
    ModuleSide module;
    std::optional<ModuleSide> reference;
    // The tolerance of the routines no --tolerance NAME=PX names.
    double tolerance = kMatchTolerance;
    // The scenes the routines ran over, and which part of the scene set they are.
    std::vector<CheckScene> scenes;
    SceneSelection selection = SceneSelection::All;
    bool userInitExported = false;
    // The fault or hang of UserInit, or empty.
    QString userInitFault;
    uint64_t userInitLines = 0;
    QStringList userInitPrinted;
    std::vector<RoutineReport> routines;
    // "usercode.so exports DrawBb: did you mean DrawBB?", one for each such export.
    QStringList exportHints;
    // Whether the module ran in the sandbox (usercode/modulesandbox.h), why not, and whether it
    // had to.
    bool sandboxed = false;
    QString sandboxProblem;
    bool sandboxRequired = false;
    // What the box refused the module, and how many more failed opens were not judged.
    std::vector<RefusedOpen> refusedOpens;
    uint64_t opensNotExamined = 0;

    // How check ends for this report (exitcode.h).
    ExitCode Exit() const;
    // The sum of the routines' points and of the weights of the routines graded.
    double Points() const;
    double PointsPossible() const;
};

// A table for a terminal, one row per routine with its verdict, then a line for each problem.
QString FormatCheckTable(const CheckReport &report);
// The same as a JSON document.
QByteArray FormatCheckJson(const CheckReport &report);

} // namespace crv415
