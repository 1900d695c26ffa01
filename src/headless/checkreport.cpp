/*
 * Turns the gathered results of a check into verdicts, points, an exit code, a table and a JSON
 * document. Decide gives a routine its one verdict, which the table, the JSON and Exit all use.
 * Points go by single scenes instead, through ScenesMatched, so a routine that faulted in one
 * scene still earns its share for the others. Whether distances and points count at all depends on
 * the report having a reference. Nothing here changes the report; the figures are worked out
 * afresh on each call.
 */
#include "headless/checkreport.h"

#include "headless/headlessoptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace crv415 {

namespace {

// One decimal is kept: 12345 nanoseconds become "12.3".
QString Microseconds(qint64 nanoseconds) {
    return QString::number(static_cast<double>(nanoseconds) / 1000.0, 'f', 1);
}

// An absent text is null in the JSON, so a script need not tell an empty string from a missing
// one.
QJsonValue TextOrNull(const QString &text) {
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

// A reference that was named but failed to load still counts as comparing; Exit and
// FormatCheckTable deal with that case before they look at any routine.
bool Comparing(const CheckReport &report) {
    return report.reference.has_value();
}

QString Pixels(double distance) {
    return QString::number(distance, 'f', 1);
}

// The verdict in a few words, for the table.
QString Detail(const RoutineReport &routine, Verdict verdict) {
    // Verdicts that need no explanation, such as Ran and NotInReference, give an empty text, which
    // the JSON turns into null.
    switch (verdict) {
    case Verdict::Differs:
        // An infinite distance means that only one of the two drew in that scene, so there is no
        // number of pixels to tell. drewNothing says which of them it was.
        if (std::isinf(routine.largestDistance)) {
            return routine.drewNothing
                       ? QStringLiteral("draws nothing where the reference draws, in scene: %1")
                             .arg(routine.largestDistanceScene)
                       : QStringLiteral("draws where the reference draws nothing, in scene: %1")
                             .arg(routine.largestDistanceScene);
        }
        return QStringLiteral("differs by %1 px, in scene: %2")
            .arg(Pixels(routine.largestDistance), routine.largestDistanceScene);
    case Verdict::Faulted:
        // Both texts go into one arg call, which fills the places in a single pass: a percent sign
        // inside the fault's text is not taken for a place of its own.
        return QStringLiteral("%1 (first in scene: %2)")
            .arg(routine.firstFault, routine.firstFaultScene);
    case Verdict::Hung:
        return QStringLiteral("%1 (first in scene: %2)")
            .arg(routine.firstHang, routine.firstHangScene);
    case Verdict::Matches:
        return QStringLiteral("matches (largest distance %1 px)")
            .arg(Pixels(routine.largestDistance));
    case Verdict::Missing:
        // Without the routine in the reference there is nothing to complain of, so the text stays
        // empty.
        return routine.inReference
                   ? QStringLiteral("not exported by the module, although the reference has it")
                   : QString();
    default:
        return QString();
    }
}

int SceneCount(const CheckReport &report, bool ordinary) {
    return static_cast<int>(
        std::count_if(report.scenes.begin(), report.scenes.end(),
                      [&](const CheckScene &scene) { return scene.ordinary == ordinary; }));
}

// JSON has no infinity, so a distance without a finite value becomes null.
QJsonValue Distance(double distance) {
    return std::isinf(distance) ? QJsonValue() : QJsonValue(distance);
}

// Four significant digits, without trailing zeros: 2.5 stays "2.5" and two thirds become "0.6667".
QString Number(double value) {
    return QString::number(value, 'g', 4);
}

// "  4/5 x1" style cell: the matched and graded scenes and the points.
QString PointsCell(const RoutineReport &routine, bool comparing) {
    // A routine that is not graded gets a dash as wide as the number would be. With a weight of 10
    // and 12 of 15 scenes matched, the cell reads 8 (12/15 scenes).
    const std::optional<double> points = routine.Points(comparing);
    if (!points) {
        return QStringLiteral("  %1").arg(QStringLiteral("-"), 6);
    }
    return QStringLiteral("  %1 (%2/%3 scenes)")
        .arg(Number(*points), 6)
        .arg(routine.found ? routine.ScenesMatched() : 0)
        .arg(routine.scenesGraded);
}

// The id of the scene of that name, for a script that wants to set the scene up again.
QJsonValue SceneId(const CheckReport &report, const QString &name) {
    // Null when no scene has the name, as for a routine that never faulted and so has no scene to
    // name.
    for (const CheckScene &scene : report.scenes) {
        if (scene.name == name) {
            return scene.id;
        }
    }
    return QJsonValue();
}

QJsonObject SideJson(const ModuleSide &side) {
    return {{QStringLiteral("path"), side.path},
            {QStringLiteral("loaded"), side.loaded},
            {QStringLiteral("loadError"), TextOrNull(side.loadError)}};
}

QJsonArray RefusedJson(const std::vector<RefusedOpen> &refused) {
    QJsonArray opens;
    for (const RefusedOpen &open : refused) {
        opens.append(QJsonObject{{QStringLiteral("path"), open.path},
                                 {QStringLiteral("access"),
                                  open.writing ? QStringLiteral("write") : QStringLiteral("read")},
                                 {QStringLiteral("text"), DescribeRefusedOpen(open)}});
    }
    return opens;
}

} // namespace

// These names appear in the table and in the JSON, so changing one changes what scripts read. The
// longest, "not in reference", has 16 characters, the width of the table's verdict column; a
// longer one would push its row out of line.
QString VerdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::Ran:
        return QStringLiteral("ran");
    case Verdict::Matches:
        return QStringLiteral("matches");
    case Verdict::Differs:
        return QStringLiteral("differs");
    case Verdict::Missing:
        return QStringLiteral("missing");
    case Verdict::Faulted:
        return QStringLiteral("faulted");
    case Verdict::Hung:
        return QStringLiteral("hung");
    case Verdict::NotInReference:
        return QStringLiteral("not in reference");
    }
    // Reached only by a value outside the enumeration; the switch has no default, so that a
    // compiler can warn of a verdict left out.
    return QString();
}

// With an even number of calls this is the upper of the two middle times, not their mean: 10, 20,
// 30 and 40 give 30. No calls give 0.
qint64 RoutineReport::MedianNanoseconds() const {
    if (callNanoseconds.empty()) {
        return 0;
    }
    // A copy, since nth_element reorders what it works on and the method is const. It puts just
    // the middle element in its place, which is cheaper than a full sort.
    std::vector<qint64> sorted = callNanoseconds;
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    return *middle;
}

qint64 RoutineReport::WorstNanoseconds() const {
    return callNanoseconds.empty()
               ? 0
               : *std::max_element(callNanoseconds.begin(), callNanoseconds.end());
}

// The order of the tests is the order of precedence. A routine that both faulted and hung is
// Faulted, and a fault or hang outweighs any distance, with or without a reference. A distance
// equal to the tolerance still matches.
Verdict RoutineReport::Decide(bool comparing) const {
    if (!found) {
        return Verdict::Missing;
    }
    if (faults > 0) {
        return Verdict::Faulted;
    }
    if (hangs > 0) {
        return Verdict::Hung;
    }
    if (!comparing) {
        return Verdict::Ran;
    }
    if (!inReference) {
        return Verdict::NotInReference;
    }
    return largestDistance <= tolerance ? Verdict::Matches : Verdict::Differs;
}

// Judges one scene by the same test as ScenesMatched, so the scenes named "matches" in the JSON
// add up to its count. The distance is looked at only when the call returned and there is a
// reference.
QString SceneVerdictName(const SceneOutcome &outcome, bool comparing, double tolerance) {
    switch (outcome.kind) {
    case SceneOutcome::Kind::Ran:
        if (!comparing) {
            return QStringLiteral("ran");
        }
        return outcome.distance <= tolerance ? QStringLiteral("matches")
                                             : QStringLiteral("differs");
    case SceneOutcome::Kind::Faulted:
        return QStringLiteral("faulted");
    case SceneOutcome::Kind::Hung:
        return QStringLiteral("hung");
    case SceneOutcome::Kind::NotRun:
        return QStringLiteral("not run");
    case SceneOutcome::Kind::NotGraded:
        // Leaves the switch for the last return, which also serves a value outside the
        // enumeration.
        break;
    }
    return QStringLiteral("not graded");
}

// A scene that faulted, hung or was not run does not count, whatever its distance holds.
int RoutineReport::ScenesMatched() const {
    return static_cast<int>(
        std::count_if(scenes.begin(), scenes.end(), [&](const SceneOutcome &scene) {
            return scene.kind == SceneOutcome::Kind::Ran && scene.distance <= tolerance;
        }));
}

// No value and zero differ: no value means that the routine is not graded and stays out of the
// total, while zero means that it is graded and earned nothing.
std::optional<double> RoutineReport::Points(bool comparing) const {
    if (!comparing || !inReference) {
        return std::nullopt;
    }
    // Also keeps the division below from dividing by zero when no scene was graded.
    if (!found || scenesGraded == 0) {
        return 0.0;
    }
    return weight * ScenesMatched() / scenesGraded;
}

// Routines that are not graded add nothing.
double CheckReport::Points() const {
    double sum = 0;
    for (const RoutineReport &routine : routines) {
        sum += routine.Points(Comparing(*this)).value_or(0);
    }
    return sum;
}

double CheckReport::PointsPossible() const {
    double sum = 0;
    for (const RoutineReport &routine : routines) {
        // Tests whether there is a value, not whether it is above zero: a routine that earned 0
        // points still adds its full weight to what could be had.
        sum += routine.Points(Comparing(*this)) ? routine.weight : 0;
    }
    return sum;
}

// The first condition that holds decides, so the more basic failure is the one reported: no
// sandbox where one is required, then a module or reference that did not load, then a fault in
// UserInit, and the routines last.
ExitCode CheckReport::Exit() const {
    if (sandboxRequired && !sandboxed) {
        return ExitCode::NoSandbox;
    }
    if (!module.loaded || (reference && !reference->loaded)) {
        return ExitCode::NotLoaded;
    }
    if (!userInitFault.isEmpty()) {
        return ExitCode::CheckFailed;
    }
    const bool comparing = Comparing(*this);
    bool anyRoutine = false;
    for (const RoutineReport &routine : routines) {
        const Verdict verdict = routine.Decide(comparing);
        anyRoutine = anyRoutine || routine.found;
        // With a reference, the routines it has are graded, so one that the module lacks fails the
        // check and one that only the module has cannot. Without a reference, the routines found
        // are graded, and a missing one is no failure.
        const bool graded = comparing ? routine.inReference : routine.found;
        if (graded && verdict != Verdict::Ran && verdict != Verdict::Matches) {
            return ExitCode::CheckFailed;
        }
    }
    // A module that exports none of the routines fails even when no routine was graded.
    return anyRoutine ? ExitCode::Success : ExitCode::CheckFailed;
}

// A module or reference that did not load ends the table early with its reason, as there are no
// results to show.
QString FormatCheckTable(const CheckReport &report) {
    if (!report.module.loaded) {
        return QStringLiteral("Module: %1\n\nNot loaded: %2\n")
            .arg(report.module.path, report.module.loadError);
    }
    if (report.reference && !report.reference->loaded) {
        return QStringLiteral("Reference: %1\n\nNot loaded: %2\n")
            .arg(report.reference->path, report.reference->loadError);
    }
    const bool comparing = Comparing(report);
    QString text = QStringLiteral("Module: %1\n").arg(report.module.path);
    text += report.sandboxed ? QStringLiteral("Sandbox: on\n")
                             : QStringLiteral("Sandbox: off: %1\n").arg(report.sandboxProblem);
    for (const RefusedOpen &open : report.refusedOpens) {
        text += QStringLiteral("  ") + DescribeRefusedOpen(open) + u'\n';
    }
    if (report.opensNotExamined > 0) {
        text += QStringLiteral("  and %1 more failed open(s), not examined\n")
                    .arg(report.opensNotExamined);
    }
    if (comparing) {
        text += QStringLiteral("Reference: %1 (tolerance %2 px)\n")
                    .arg(report.reference->path, Pixels(report.tolerance));
    }
    // The selection is named only when it leaves scenes out, so a full check has just the version
    // in the brackets.
    text += QStringLiteral("Scenes: %1 ordinary, %2 edge (scene set %3%4)\n")
                .arg(SceneCount(report, true))
                .arg(SceneCount(report, false))
                .arg(kSceneSetVersion)
                .arg(report.selection == SceneSelection::All
                         ? QString()
                         : QStringLiteral(", %1 only").arg(SceneSelectionName(report.selection)));
    // The fault's text is filled in last, so a percent sign in it cannot be mistaken for a place
    // still to be filled.
    text += QStringLiteral("UserInit: %1, %2 line(s) printed%3\n\n")
                .arg(report.userInitExported ? QStringLiteral("exported")
                                             : QStringLiteral("not exported"))
                .arg(report.userInitLines)
                .arg(report.userInitFault.isEmpty() ? QString()
                                                    : QStringLiteral(", ") + report.userInitFault);
    // The widths here have to equal those of the rows below; negative ones align to the left. No
    // space stands before the last place because the points cell brings its own two.
    text += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10%11\n")
                .arg(QStringLiteral("routine"), -15)
                .arg(QStringLiteral("verdict"), -16)
                .arg(QStringLiteral("scenes"), 6)
                .arg(QStringLiteral("faults"), 6)
                .arg(QStringLiteral("hangs"), 5)
                .arg(QStringLiteral("median us"), 10)
                .arg(QStringLiteral("worst us"), 10)
                .arg(QStringLiteral("vertices"), 10)
                .arg(QStringLiteral("outside"), 9)
                .arg(QStringLiteral("lines"), 7)
                .arg(comparing ? QStringLiteral("  points") : QString());
    // Gathered while the rows are written and printed below the table, so that the rows stay in
    // line.
    QStringList problems;
    if (!report.userInitFault.isEmpty()) {
        problems.append(report.userInitFault);
    }
    bool anyRoutine = false;
    for (const RoutineReport &routine : report.routines) {
        const Verdict verdict = routine.Decide(comparing);
        anyRoutine = anyRoutine || routine.found;
        if (!routine.found) {
            // The 58 spaces bring the points cell under its heading. The eight number columns take
            // 63 characters and the spaces between them 7, which makes 70, and "not exported"
            // already fills 12 of those. Changing a column's width means changing this number too.
            text +=
                QStringLiteral("%1 %2 not exported%3\n")
                    .arg(routine.name, -15)
                    .arg(VerdictName(verdict), -16)
                    .arg(comparing ? QString(58, QLatin1Char(' ')) + PointsCell(routine, comparing)
                                   : QString());
            // A routine that neither side has keeps its row but is not listed as a problem.
            if (comparing && routine.inReference) {
                problems.append(routine.name + QStringLiteral(": ") + Detail(routine, verdict));
            }
            continue;
        }
        text += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10%11\n")
                    .arg(routine.name, -15)
                    .arg(VerdictName(verdict), -16)
                    .arg(routine.scenesRun, 6)
                    .arg(routine.faults, 6)
                    .arg(routine.hangs, 5)
                    .arg(Microseconds(routine.MedianNanoseconds()), 10)
                    .arg(Microseconds(routine.WorstNanoseconds()), 10)
                    .arg(routine.vertices, 10)
                    .arg(routine.verticesOutside, 9)
                    .arg(routine.debugLines, 7)
                    .arg(PointsCell(routine, comparing));
        // A fault or a hang names its routine itself.
        if (verdict == Verdict::Differs) {
            problems.append(routine.name + QStringLiteral(": ") + Detail(routine, verdict));
        } else if (verdict == Verdict::Faulted || verdict == Verdict::Hung) {
            problems.append(Detail(routine, verdict));
        }
    }
    if (!anyRoutine) {
        problems.append(QStringLiteral("The module exports none of the six routines."));
    }
    if (comparing) {
        text += QStringLiteral("\nPoints: %1 of %2\n")
                    .arg(Number(report.Points()), Number(report.PointsPossible()));
    }
    text += QLatin1Char('\n');
    // The hints come before the problems and are printed whether or not there are any.
    for (const QString &hint : report.exportHints) {
        text += hint + QLatin1Char('\n');
    }
    // The closing sentence of success appears only when the list is empty, so it never stands
    // beside a complaint.
    if (!problems.isEmpty()) {
        text += problems.join(QLatin1Char('\n')) + QLatin1Char('\n');
    } else if (comparing) {
        text += QStringLiteral("Every routine of the reference matches within %1 px.\n")
                    .arg(Pixels(report.tolerance));
    } else {
        text += QStringLiteral("No routine faulted or hung.\n");
    }
    return text;
}

// Unlike the table, this does not stop early for a module or reference that did not load: the
// document has the same outer keys in either case, and the side's loaded and loadError tell what
// happened.
QByteArray FormatCheckJson(const CheckReport &report) {
    const bool comparing = Comparing(report);
    QJsonArray routines;
    for (const RoutineReport &routine : report.routines) {
        const Verdict verdict = routine.Decide(comparing);
        QJsonObject entry{{QStringLiteral("name"), routine.name},
                          {QStringLiteral("exported"), routine.found},
                          {QStringLiteral("verdict"), VerdictName(verdict)},
                          {QStringLiteral("detail"), TextOrNull(Detail(routine, verdict))}};
        // For a routine the module lacks, these keys are left out rather than set to zero, so a
        // script should test "exported" before it reads them.
        if (routine.found) {
            entry.insert(QStringLiteral("scenesRun"), routine.scenesRun);
            entry.insert(QStringLiteral("faults"), routine.faults);
            entry.insert(QStringLiteral("hangs"), routine.hangs);
            entry.insert(QStringLiteral("firstFault"), TextOrNull(routine.firstFault));
            entry.insert(QStringLiteral("firstFaultScene"), TextOrNull(routine.firstFaultScene));
            entry.insert(QStringLiteral("firstFaultSceneId"),
                         SceneId(report, routine.firstFaultScene));
            // Null without a fault; otherwise it tells whether a thread or the routine itself
            // caused the first one.
            entry.insert(QStringLiteral("firstFaultBy"),
                         routine.firstFault.isEmpty() ? QJsonValue()
                         : routine.firstFaultByThread ? QJsonValue(QStringLiteral("thread"))
                                                      : QJsonValue(QStringLiteral("routine")));
            entry.insert(QStringLiteral("firstHang"), TextOrNull(routine.firstHang));
            entry.insert(QStringLiteral("firstHangScene"), TextOrNull(routine.firstHangScene));
            entry.insert(QStringLiteral("firstHangSceneId"),
                         SceneId(report, routine.firstHangScene));
            // Given unrounded, where the table keeps one decimal.
            entry.insert(QStringLiteral("medianMicroseconds"),
                         static_cast<double>(routine.MedianNanoseconds()) / 1000.0);
            entry.insert(QStringLiteral("worstMicroseconds"),
                         static_cast<double>(routine.WorstNanoseconds()) / 1000.0);
            // QJsonValue takes no unsigned 64-bit integer, so the counts go as doubles, which are
            // exact up to 2^53.
            entry.insert(QStringLiteral("vertices"), static_cast<double>(routine.vertices));
            entry.insert(QStringLiteral("verticesOutside"),
                         static_cast<double>(routine.verticesOutside));
            entry.insert(QStringLiteral("debugLines"), static_cast<double>(routine.debugLines));
        }
        if (routine.found) {
            QJsonArray scenes;
            // Outcomes and scenes belong together by their index; the shorter list sets the end.
            for (size_t number = 0; number < routine.scenes.size() && number < report.scenes.size();
                 ++number) {
                const SceneOutcome &outcome = routine.scenes[number];
                // The distance is null where none was measured and also where it is infinite. The
                // scene's verdict tells the two apart: "differs" with a null distance means that
                // only one of the two drew.
                const bool measured = comparing && outcome.kind == SceneOutcome::Kind::Ran;
                scenes.append(QJsonObject{{QStringLiteral("id"), report.scenes[number].id},
                                          {QStringLiteral("verdict"),
                                           SceneVerdictName(outcome, comparing, routine.tolerance)},
                                          {QStringLiteral("distance"),
                                           measured ? Distance(outcome.distance) : QJsonValue()}});
            }
            entry.insert(QStringLiteral("scenes"), scenes);
        }
        // These keys are present only with a reference, also for a routine the module lacks.
        if (comparing) {
            const std::optional<double> points = routine.Points(comparing);
            entry.insert(QStringLiteral("tolerance"), routine.tolerance);
            entry.insert(QStringLiteral("weight"), routine.weight);
            entry.insert(QStringLiteral("scenesGraded"), routine.scenesGraded);
            entry.insert(QStringLiteral("scenesMatched"),
                         routine.found ? routine.ScenesMatched() : 0);
            // Null for a routine that is not graded, as against 0 for one that earned nothing.
            entry.insert(QStringLiteral("points"), points ? QJsonValue(*points) : QJsonValue());
            entry.insert(QStringLiteral("inReference"), routine.inReference);
            // The index is checked against the scenes first, and null stands for no scene to show.
            entry.insert(QStringLiteral("tellingSceneId"),
                         routine.tellingScene && *routine.tellingScene < report.scenes.size()
                             ? QJsonValue(report.scenes[*routine.tellingScene].id)
                             : QJsonValue());
            entry.insert(QStringLiteral("scenesCompared"), routine.scenesCompared);
            // A routine the module lacks draws nothing where the reference draws.
            const bool drawsNothing =
                std::isinf(routine.largestDistance) || (!routine.found && routine.inReference);
            // Null rather than 0, which would read as a perfect match.
            entry.insert(QStringLiteral("largestDistance"),
                         drawsNothing ? QJsonValue() : QJsonValue(routine.largestDistance));
            entry.insert(QStringLiteral("largestDistanceScene"),
                         TextOrNull(routine.largestDistanceScene));
            entry.insert(QStringLiteral("largestDistanceSceneId"),
                         SceneId(report, routine.largestDistanceScene));
        }
        routines.append(entry);
    }
    QJsonArray scenes;
    // Described once here; the routines refer to these entries by id.
    for (const CheckScene &scene : report.scenes) {
        scenes.append(
            QJsonObject{{QStringLiteral("id"), scene.id},
                        {QStringLiteral("name"), scene.name},
                        {QStringLiteral("kind"),
                         scene.ordinary ? QStringLiteral("ordinary") : QStringLiteral("edge")}});
    }
    // QJsonObject keeps its keys sorted, so the order of this list does not show in the output.
    // The last two entries both come from Exit, so they agree with each other.
    QJsonObject document{
        {QStringLiteral("format"), QStringLiteral("crv415-check")},
        {QStringLiteral("formatVersion"), kCheckFormatVersion},
        {QStringLiteral("module"), SideJson(report.module)},
        {QStringLiteral("reference"),
         report.reference ? QJsonValue(SideJson(*report.reference)) : QJsonValue()},
        {QStringLiteral("tolerance"), comparing ? QJsonValue(report.tolerance) : QJsonValue()},
        {QStringLiteral("sandbox"),
         QJsonObject{
             {QStringLiteral("confined"), report.sandboxed},
             {QStringLiteral("problem"), TextOrNull(report.sandboxProblem)},
             {QStringLiteral("refused"), RefusedJson(report.refusedOpens)},
             {QStringLiteral("opensNotExamined"), static_cast<double>(report.opensNotExamined)}}},
        {QStringLiteral("userInit"),
         QJsonObject{
             {QStringLiteral("exported"), report.userInitExported},
             {QStringLiteral("fault"), TextOrNull(report.userInitFault)},
             {QStringLiteral("debugLines"), static_cast<double>(report.userInitLines)},
             {QStringLiteral("printed"), QJsonArray::fromStringList(report.userInitPrinted)}}},
        {QStringLiteral("sceneSet"),
         QJsonObject{{QStringLiteral("version"), kSceneSetVersion},
                     {QStringLiteral("selection"), SceneSelectionName(report.selection)},
                     {QStringLiteral("ordinary"), SceneCount(report, true)},
                     {QStringLiteral("edge"), SceneCount(report, false)}}},
        {QStringLiteral("scenes"), scenes},
        {QStringLiteral("routines"), routines},
        {QStringLiteral("exportHints"), QJsonArray::fromStringList(report.exportHints)},
        {QStringLiteral("points"), comparing ? QJsonValue(report.Points()) : QJsonValue()},
        {QStringLiteral("pointsPossible"),
         comparing ? QJsonValue(report.PointsPossible()) : QJsonValue()},
        {QStringLiteral("exitCode"), static_cast<int>(report.Exit())},
        {QStringLiteral("clean"), report.Exit() == ExitCode::Success}};
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

} // namespace crv415
