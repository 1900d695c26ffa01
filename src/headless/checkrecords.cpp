#include "headless/checkrecords.h"

namespace crv415 {

namespace {

enum Tag : quint8 { kHeader = 1, kStart, kResult, kFinished, kBudgetSpent };

constexpr quint32 kMostDrawnPixels = 16384u * 16384u;

// The drawn pixels' indices go as one block in the machine's byte order, since the worker that
// writes them is this same program on this same machine: a picture's few hundred indices then
// cost one copy rather than a stream operation each.
int DrawnBytes(size_t count) {
    return static_cast<int>(count * sizeof(uint32_t));
}

} // namespace

bool RecordWriter::Open(const QString &path) {
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    stream_.setDevice(&file_);
    return true;
}

void RecordWriter::Flush() {
    file_.flush();
}

void RecordWriter::Write(const WorkerHeader &h) {
    stream_ << quint8(kHeader) << h.loaded << h.loadError << h.module << h.userInitExported
            << h.userInitFault << quint64(h.userInitLines) << h.userInitPrinted << h.routines
            << h.exported;
    Flush();
}

void RecordWriter::Write(const SceneStart &start) {
    stream_ << quint8(kStart) << qint32(start.routine) << qint32(start.scene)
            << start.processorSeconds;
    Flush();
}

void RecordWriter::Write(const BudgetSpent &spent) {
    stream_ << quint8(kBudgetSpent) << qint32(spent.routine) << qint32(spent.scene);
    Flush();
}

void RecordWriter::Write(const SceneResult &r) {
    stream_ << quint8(kResult) << qint32(r.routine) << qint32(r.scene) << qint64(r.nanoseconds)
            << quint64(r.vertices) << quint64(r.verticesOutside) << quint64(r.debugLines) << r.fault
            << r.hang << r.pictureSize << quint32(r.drawn.size());
    stream_.writeRawData(reinterpret_cast<const char *>(r.drawn.data()),
                         DrawnBytes(r.drawn.size()));
    Flush();
}

void RecordWriter::WriteFinished() {
    stream_ << quint8(kFinished);
    Flush();
}

WorkerRecords ReadRecords(const QString &path) {
    WorkerRecords records;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return records;
    }
    QDataStream stream(&file);
    for (;;) {
        quint8 tag = 0;
        stream >> tag;
        if (stream.status() != QDataStream::Ok) {
            return records;
        }
        switch (tag) {
        case kHeader: {
            WorkerHeader h;
            quint64 lines = 0;
            stream >> h.loaded >> h.loadError >> h.module >> h.userInitExported >>
                h.userInitFault >> lines >> h.userInitPrinted >> h.routines >> h.exported;
            h.userInitLines = lines;
            if (stream.status() != QDataStream::Ok) {
                return records;
            }
            records.header = h;
            records.hasHeader = true;
            break;
        }
        case kStart: {
            qint32 routine = 0;
            qint32 scene = 0;
            double seconds = 0;
            stream >> routine >> scene >> seconds;
            if (stream.status() != QDataStream::Ok) {
                return records;
            }
            records.starts.push_back({routine, scene, seconds});
            break;
        }
        case kBudgetSpent: {
            qint32 routine = 0;
            qint32 scene = 0;
            stream >> routine >> scene;
            if (stream.status() != QDataStream::Ok) {
                return records;
            }
            records.budgetSpent = BudgetSpent{routine, scene};
            break;
        }
        case kResult: {
            SceneResult r;
            qint32 routine = 0;
            qint32 scene = 0;
            qint64 nanoseconds = 0;
            quint64 vertices = 0;
            quint64 outside = 0;
            quint64 lines = 0;
            quint32 count = 0;
            stream >> routine >> scene >> nanoseconds >> vertices >> outside >> lines >> r.fault >>
                r.hang >> r.pictureSize >> count;
            // A count no worker writes, or more than the file holds: the file is not one of ours.
            if (stream.status() != QDataStream::Ok || count > kMostDrawnPixels ||
                DrawnBytes(count) > file.bytesAvailable()) {
                return records;
            }
            r.routine = routine;
            r.scene = scene;
            r.nanoseconds = nanoseconds;
            r.vertices = vertices;
            r.verticesOutside = outside;
            r.debugLines = lines;
            r.drawn.resize(count);
            if (stream.readRawData(reinterpret_cast<char *>(r.drawn.data()), DrawnBytes(count)) !=
                DrawnBytes(count)) {
                return records;
            }
            records.results.push_back(std::move(r));
            break;
        }
        case kFinished:
            records.finished = true;
            return records;
        default:
            return records;
        }
    }
}

} // namespace crv415
