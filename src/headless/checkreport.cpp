#include "headless/checkreport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace crv415 {

namespace {

constexpr int kNotLoaded = 2;

QString Microseconds(qint64 nanoseconds) {
    return QString::number(static_cast<double>(nanoseconds) / 1000.0, 'f', 1);
}

QJsonValue TextOrNull(const QString &text) {
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

bool Comparing(const CheckReport &report) {
    return report.reference.has_value();
}

QString Pixels(double distance) {
    return QString::number(distance, 'f', 1);
}

// The verdict in a few words, for the table.
QString Detail(const RoutineReport &routine, Verdict verdict) {
    switch (verdict) {
    case Verdict::Differs:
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
        return QStringLiteral("%1 (first in scene: %2)")
            .arg(routine.firstFault, routine.firstFaultScene);
    case Verdict::Hung:
        return QStringLiteral("%1 (first in scene: %2)").arg(routine.firstHang, routine.firstHangScene);
    case Verdict::Matches:
        return QStringLiteral("matches (largest distance %1 px)").arg(Pixels(routine.largestDistance));
    case Verdict::Missing:
        return routine.inReference
                   ? QStringLiteral("not exported by the module, although the reference has it")
                   : QString();
    default:
        return QString();
    }
}

QJsonObject SideJson(const ModuleSide &side) {
    return {{QStringLiteral("path"), side.path},
            {QStringLiteral("loaded"), side.loaded},
            {QStringLiteral("loadError"), TextOrNull(side.loadError)}};
}

} // namespace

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
    return QString();
}

qint64 RoutineReport::MedianNanoseconds() const {
    if (callNanoseconds.empty()) {
        return 0;
    }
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

Verdict RoutineReport::Decide(bool comparing, double tolerance) const {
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

int CheckReport::ExitCode() const {
    if (!module.loaded || (reference && !reference->loaded)) {
        return kNotLoaded;
    }
    if (!userInitFault.isEmpty()) {
        return 1;
    }
    const bool comparing = Comparing(*this);
    bool anyRoutine = false;
    for (const RoutineReport &routine : routines) {
        const Verdict verdict = routine.Decide(comparing, tolerance);
        anyRoutine = anyRoutine || routine.found;
        const bool graded = comparing ? routine.inReference : routine.found;
        if (graded && verdict != Verdict::Ran && verdict != Verdict::Matches) {
            return 1;
        }
    }
    return anyRoutine ? 0 : 1;
}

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
    if (comparing) {
        text += QStringLiteral("Reference: %1 (tolerance %2 px)\n")
                    .arg(report.reference->path, Pixels(report.tolerance));
    }
    text += QStringLiteral("UserInit: %1, %2 line(s) printed%3\n\n")
                .arg(report.userInitExported ? QStringLiteral("exported")
                                             : QStringLiteral("not exported"))
                .arg(report.userInitLines)
                .arg(report.userInitFault.isEmpty() ? QString()
                                                    : QStringLiteral(", ") + report.userInitFault);
    text += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10\n")
                .arg(QStringLiteral("routine"), -15)
                .arg(QStringLiteral("verdict"), -16)
                .arg(QStringLiteral("scenes"), 6)
                .arg(QStringLiteral("faults"), 6)
                .arg(QStringLiteral("hangs"), 5)
                .arg(QStringLiteral("median us"), 10)
                .arg(QStringLiteral("worst us"), 10)
                .arg(QStringLiteral("vertices"), 10)
                .arg(QStringLiteral("outside"), 9)
                .arg(QStringLiteral("lines"), 7);
    QStringList problems;
    if (!report.userInitFault.isEmpty()) {
        problems.append(report.userInitFault);
    }
    bool anyRoutine = false;
    for (const RoutineReport &routine : report.routines) {
        const Verdict verdict = routine.Decide(comparing, report.tolerance);
        anyRoutine = anyRoutine || routine.found;
        if (!routine.found) {
            text += QStringLiteral("%1 %2 not exported\n").arg(routine.name, -15).arg(VerdictName(verdict), -16);
            if (comparing && routine.inReference) {
                problems.append(routine.name + QStringLiteral(": ") + Detail(routine, verdict));
            }
            continue;
        }
        text += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10\n")
                    .arg(routine.name, -15)
                    .arg(VerdictName(verdict), -16)
                    .arg(routine.scenesRun, 6)
                    .arg(routine.faults, 6)
                    .arg(routine.hangs, 5)
                    .arg(Microseconds(routine.MedianNanoseconds()), 10)
                    .arg(Microseconds(routine.WorstNanoseconds()), 10)
                    .arg(routine.vertices, 10)
                    .arg(routine.verticesOutside, 9)
                    .arg(routine.debugLines, 7);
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
    text += QLatin1Char('\n');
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

QByteArray FormatCheckJson(const CheckReport &report) {
    const bool comparing = Comparing(report);
    QJsonArray routines;
    for (const RoutineReport &routine : report.routines) {
        const Verdict verdict = routine.Decide(comparing, report.tolerance);
        QJsonObject entry{{QStringLiteral("name"), routine.name},
                          {QStringLiteral("exported"), routine.found},
                          {QStringLiteral("verdict"), VerdictName(verdict)},
                          {QStringLiteral("detail"), TextOrNull(Detail(routine, verdict))}};
        if (routine.found) {
            entry.insert(QStringLiteral("scenesRun"), routine.scenesRun);
            entry.insert(QStringLiteral("faults"), routine.faults);
            entry.insert(QStringLiteral("hangs"), routine.hangs);
            entry.insert(QStringLiteral("firstFault"), TextOrNull(routine.firstFault));
            entry.insert(QStringLiteral("firstFaultScene"), TextOrNull(routine.firstFaultScene));
            entry.insert(QStringLiteral("firstHang"), TextOrNull(routine.firstHang));
            entry.insert(QStringLiteral("firstHangScene"), TextOrNull(routine.firstHangScene));
            entry.insert(QStringLiteral("medianMicroseconds"),
                         static_cast<double>(routine.MedianNanoseconds()) / 1000.0);
            entry.insert(QStringLiteral("worstMicroseconds"),
                         static_cast<double>(routine.WorstNanoseconds()) / 1000.0);
            entry.insert(QStringLiteral("vertices"), static_cast<double>(routine.vertices));
            entry.insert(QStringLiteral("verticesOutside"),
                         static_cast<double>(routine.verticesOutside));
            entry.insert(QStringLiteral("debugLines"), static_cast<double>(routine.debugLines));
        }
        if (comparing) {
            entry.insert(QStringLiteral("inReference"), routine.inReference);
            entry.insert(QStringLiteral("scenesCompared"), routine.scenesCompared);
            // A routine the module lacks draws nothing where the reference draws.
            const bool drawsNothing = std::isinf(routine.largestDistance) ||
                                      (!routine.found && routine.inReference);
            entry.insert(QStringLiteral("largestDistance"),
                         drawsNothing ? QJsonValue() : QJsonValue(routine.largestDistance));
            entry.insert(QStringLiteral("largestDistanceScene"),
                         TextOrNull(routine.largestDistanceScene));
        }
        routines.append(entry);
    }
    QJsonObject document{{QStringLiteral("format"), QStringLiteral("crv415-check")},
                         {QStringLiteral("formatVersion"), kCheckFormatVersion},
                         {QStringLiteral("module"), SideJson(report.module)},
                         {QStringLiteral("reference"),
                          report.reference ? QJsonValue(SideJson(*report.reference)) : QJsonValue()},
                         {QStringLiteral("tolerance"),
                          comparing ? QJsonValue(report.tolerance) : QJsonValue()},
                         {QStringLiteral("userInit"),
                          QJsonObject{{QStringLiteral("exported"), report.userInitExported},
                                      {QStringLiteral("fault"), TextOrNull(report.userInitFault)},
                                      {QStringLiteral("debugLines"),
                                       static_cast<double>(report.userInitLines)},
                                      {QStringLiteral("printed"),
                                       QJsonArray::fromStringList(report.userInitPrinted)}}},
                         {QStringLiteral("routines"), routines},
                         {QStringLiteral("exitCode"), report.ExitCode()},
                         {QStringLiteral("clean"), report.ExitCode() == 0}};
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

} // namespace crv415
