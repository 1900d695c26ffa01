#include "headless/checkreport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace crv415 {

namespace {

QString Microseconds(qint64 nanoseconds) {
    return QString::number(static_cast<double>(nanoseconds) / 1000.0, 'f', 1);
}

QJsonValue TextOrNull(const QString &text) {
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

} // namespace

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

bool CheckReport::Clean() const {
    return userInitFault.isEmpty() &&
           std::all_of(routines.begin(), routines.end(), [](const RoutineReport &routine) {
               return routine.faults == 0 && routine.hangs == 0;
           });
}

QString FormatCheckTable(const CheckReport &report) {
    QString text = QStringLiteral("Module: %1\n\n").arg(report.module);
    text += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9\n")
                .arg(QStringLiteral("routine"), -15)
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
    for (const RoutineReport &routine : report.routines) {
        if (!routine.found) {
            text += QStringLiteral("%1 not exported\n").arg(routine.name, -15);
            continue;
        }
        text += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9\n")
                    .arg(routine.name, -15)
                    .arg(routine.scenesRun, 6)
                    .arg(routine.faults, 6)
                    .arg(routine.hangs, 5)
                    .arg(Microseconds(routine.MedianNanoseconds()), 10)
                    .arg(Microseconds(routine.WorstNanoseconds()), 10)
                    .arg(routine.vertices, 10)
                    .arg(routine.verticesOutside, 9)
                    .arg(routine.debugLines, 7);
        if (!routine.firstFault.isEmpty()) {
            problems.append(QStringLiteral("%1 (first in scene: %2)")
                                .arg(routine.firstFault, routine.firstFaultScene));
        }
        if (!routine.firstHang.isEmpty()) {
            problems.append(QStringLiteral("%1 (first in scene: %2)")
                                .arg(routine.firstHang, routine.firstHangScene));
        }
    }
    text += QLatin1Char('\n');
    text += problems.isEmpty() ? QStringLiteral("No routine faulted or hung.\n")
                               : problems.join(QLatin1Char('\n')) + QLatin1Char('\n');
    return text;
}

QByteArray FormatCheckJson(const CheckReport &report) {
    QJsonArray routines;
    for (const RoutineReport &routine : report.routines) {
        QJsonObject entry{{QStringLiteral("name"), routine.name},
                          {QStringLiteral("exported"), routine.found}};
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
        routines.append(entry);
    }
    const QJsonObject document{{QStringLiteral("module"), report.module},
                               {QStringLiteral("userInitFault"), TextOrNull(report.userInitFault)},
                               {QStringLiteral("clean"), report.Clean()},
                               {QStringLiteral("routines"), routines}};
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

} // namespace crv415
