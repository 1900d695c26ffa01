#pragma once

#include "usercode/failedopens.h"

#include <QDataStream>
#include <QFile>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace crv415 {

// What a check worker (the module in a process of its own) hands to the command that started
// it, one record at a time, each flushed as it is written: whatever the module does to the
// worker, the records written before stay readable. Every record is described once, by its
// Fields function, which both the writer and the reader go through; a test that compares the
// whole record read back finds a field left out of it.

// Written once the module is loaded (or could not be), before any routine runs.
struct WorkerHeader {
    bool loaded = false;
    // Why it could not be loaded.
    QString loadError;
    QString module;
    bool userInitExported = false;
    QString userInitFault;
    uint64_t userInitLines = 0;
    // The first of them, as printed.
    QStringList userInitPrinted;
    // The six routines in algorithm order, and which of them the module exports.
    QStringList routines;
    QList<bool> exported;

    bool operator==(const WorkerHeader &) const = default;

    template <typename Io, typename Self>
    static void Fields(Io &io, Self &h) {
        io(h.loaded, h.loadError, h.module, h.userInitExported, h.userInitFault, h.userInitLines,
           h.userInitPrinted, h.routines, h.exported);
    }
};

// Written before a scene's call into the module, so that the scene in which the worker died
// is known.
struct SceneStart {
    int routine = 0;
    int scene = 0;
    // The processor time the worker had used by then.
    double processorSeconds = 0;

    bool operator==(const SceneStart &) const = default;

    template <typename Io, typename Self>
    static void Fields(Io &io, Self &s) {
        io(s.routine, s.scene, s.processorSeconds);
    }
};

struct SceneResult {
    int routine = 0;
    int scene = 0;
    qint64 nanoseconds = 0;
    uint64_t vertices = 0;
    uint64_t verticesOutside = 0;
    uint64_t debugLines = 0;
    // The fault or hang, as the window describes it; empty when the call returned.
    QString fault;
    bool hang = false;
    // The drawn pixels (DrawnPixels::IndicesFromPicture) of a picture of that size, when the worker
    // was asked for them.
    QSize pictureSize;
    std::vector<uint32_t> drawn;

    bool operator==(const SceneResult &) const = default;

    template <typename Io, typename Self>
    static void Fields(Io &io, Self &r) {
        io(r.routine, r.scene, r.nanoseconds, r.vertices, r.verticesOutside, r.debugLines, r.fault,
           r.hang, r.pictureSize, r.drawn);
    }
};

// Written instead of a SceneStart when the worker's budget of processor time is spent before
// the scene: the worker then stops.
struct BudgetSpent {
    int routine = 0;
    int scene = 0;

    bool operator==(const BudgetSpent &) const = default;

    template <typename Io, typename Self>
    static void Fields(Io &io, Self &b) {
        io(b.routine, b.scene);
    }
};

// Written after UserInit and after each scene in which the module failed to open a file
// (usercode/failedopens.h): what was noted since the record before.
struct OpenFailures {
    FailedOpens opens;

    bool operator==(const OpenFailures &) const = default;

    template <typename Io, typename Self>
    static void Fields(Io &io, Self &o) {
        io(o.opens.paths, o.opens.writing, o.opens.errors, o.opens.more);
    }
};

// Everything a worker wrote, read back. finished: the worker wrote its last record.
struct WorkerRecords {
    bool hasHeader = false;
    WorkerHeader header;
    std::vector<SceneStart> starts;
    std::vector<SceneResult> results;
    std::optional<BudgetSpent> budgetSpent;
    std::vector<OpenFailures> openFailures;
    bool finished = false;
};

class RecordWriter {
public:
    // False when the file cannot be created.
    bool Open(const QString &path);
    void Write(const WorkerHeader &header);
    void Write(const SceneStart &start);
    void Write(const SceneResult &result);
    void Write(const BudgetSpent &spent);
    void Write(const OpenFailures &failures);
    void WriteFinished();

private:
    template <typename Record>
    void Put(quint8 tag, const Record &record);
    void Flush();

    QFile file_;
    QDataStream stream_;
};

// Reads every whole record of the file; a record the worker did not finish writing is left out.
WorkerRecords ReadRecords(const QString &path);

} // namespace crv415
