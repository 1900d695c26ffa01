#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace crv415 {

// What `crv415 check` found out about one routine.
struct RoutineReport {
    QString name;
    // False when the module does not export the routine; nothing else is filled in then.
    bool found = false;
    int scenesRun = 0;
    int faults = 0;
    int hangs = 0;
    // The first fault and the first hang ("DrawSpline stopped: ...") and their scenes.
    QString firstFault;
    QString firstFaultScene;
    QString firstHang;
    QString firstHangScene;
    // One per scene run to its end.
    std::vector<qint64> callNanoseconds;
    uint64_t vertices = 0;
    uint64_t verticesOutside = 0;
    uint64_t debugLines = 0;

    qint64 MedianNanoseconds() const;
    qint64 WorstNanoseconds() const;
};

struct CheckReport {
    QString module;
    // The fault or hang of UserInit, or empty.
    QString userInitFault;
    std::vector<RoutineReport> routines;

    // Nothing faulted or hung.
    bool Clean() const;
};

// A table for a terminal, one row per routine, then a line for each first fault and hang.
QString FormatCheckTable(const CheckReport &report);
// The same as a JSON document.
QByteArray FormatCheckJson(const CheckReport &report);

} // namespace crv415
