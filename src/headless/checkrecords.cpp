/*
 * Stores a worker's records in a file and reads them back. A record is a tag byte followed by its
 * fields, with no length, so Writer and Reader must handle the same fields in the same order and
 * width; both get them from the record's Fields function. RecordWriter flushes after each record,
 * and ReadRecords collects until the finishing record, the end of the file or the first thing it
 * cannot read. Open must succeed before anything is written.
 */
#include "headless/checkrecords.h"

#include <type_traits>

namespace crv415 {

namespace {

// Tags start at 1, so a zero byte is never taken for a record.
enum Tag : quint8 { kHeader = 1, kStart, kResult, kFinished, kBudgetSpent, kOpenFailures };

// At four bytes an index this comes to 2^30 bytes, which still fits the int that DrawnBytes
// returns.
constexpr quint32 kMostDrawnPixels = 16384u * 16384u;

// The drawn pixels' indices go as one block in the machine's byte order, since the worker that
// writes them is this same program on this same machine: a picture's few hundred indices then
// cost one copy rather than a stream operation each.
int DrawnBytes(size_t count) {
    return static_cast<int>(count * sizeof(uint32_t));
}

// An integer goes as the stream's type of its size and sign, whatever its own type is called.
template <typename T>
using Fixed =
    std::conditional_t<sizeof(T) == 8, std::conditional_t<std::is_signed_v<T>, qint64, quint64>,
                       std::conditional_t<std::is_signed_v<T>, qint32, quint32>>;

// A bool is left out so that it goes through the stream's own operator instead of being widened to
// four bytes.
template <typename T>
constexpr bool kInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

// The comma fold puts the fields in the order in which Fields lists them. The overload for a
// vector of indices is preferred to the template, which handles all other types.
class Writer {
public:
    explicit Writer(QDataStream &stream) : stream_(stream) {}

    template <typename... Fields>
    void operator()(const Fields &...fields) {
        (Put(fields), ...);
    }

private:
    template <typename T>
    void Put(const T &value) {
        if constexpr (kInteger<T>) {
            stream_ << static_cast<Fixed<T>>(value);
        } else {
            stream_ << value;
        }
    }

    void Put(const std::vector<uint32_t> &drawn) {
        stream_ << quint32(drawn.size());
        stream_.writeRawData(reinterpret_cast<const char *>(drawn.data()),
                             DrawnBytes(drawn.size()));
    }

    QDataStream &stream_;
};

// Mirrors Writer field for field. A failed read does not stop the fold: the stream keeps its error
// status, and Ok tells at the end whether the whole record came through.
class Reader {
public:
    explicit Reader(QDataStream &stream) : stream_(stream) {}

    template <typename... Fields>
    void operator()(Fields &...fields) {
        (Get(fields), ...);
    }

    bool Ok() const { return stream_.status() == QDataStream::Ok; }

private:
    template <typename T>
    void Get(T &value) {
        if constexpr (kInteger<T>) {
            // Read at the width it was written in, then converted to the field's own type.
            Fixed<T> read = 0;
            stream_ >> read;
            value = static_cast<T>(read);
        } else {
            stream_ >> value;
        }
    }

    void Get(std::vector<uint32_t> &drawn) {
        quint32 count = 0;
        stream_ >> count;
        // A count no worker writes, or more than the file holds: the file is not one of ours.
        if (!Ok() || count > kMostDrawnPixels ||
            DrawnBytes(count) > stream_.device()->bytesAvailable()) {
            stream_.setStatus(QDataStream::ReadCorruptData);
            return;
        }
        // Done only after the count has been checked, so a damaged count cannot ask for a huge
        // allocation.
        drawn.resize(count);
        if (stream_.readRawData(reinterpret_cast<char *>(drawn.data()), DrawnBytes(count)) !=
            DrawnBytes(count)) {
            // A short block has to set the status itself, since readRawData reports it only by its
            // return value.
            stream_.setStatus(QDataStream::ReadPastEnd);
        }
    }

    QDataStream &stream_;
};

// A whole record, or none.
template <typename Record>
std::optional<Record> Read(QDataStream &stream) {
    Record record;
    Reader reader(stream);
    Record::Fields(reader, record);
    if (!reader.Ok()) {
        return std::nullopt;
    }
    return record;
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

// Hands the buffered bytes to the system, where they outlast the end of this process.
void RecordWriter::Flush() {
    file_.flush();
}

// The tag goes first because ReadRecords chooses the record type by it. The flush comes last, once
// the record is whole.
template <typename Record>
void RecordWriter::Put(quint8 tag, const Record &record) {
    stream_ << tag;
    Writer writer(stream_);
    Record::Fields(writer, record);
    Flush();
}

void RecordWriter::Write(const WorkerHeader &header) {
    Put(kHeader, header);
}

void RecordWriter::Write(const SceneStart &start) {
    Put(kStart, start);
}

void RecordWriter::Write(const BudgetSpent &spent) {
    Put(kBudgetSpent, spent);
}

void RecordWriter::Write(const SceneResult &result) {
    Put(kResult, result);
}

void RecordWriter::Write(const OpenFailures &failures) {
    Put(kOpenFailures, failures);
}

// This record is its tag alone, with no fields.
void RecordWriter::WriteFinished() {
    stream_ << quint8(kFinished);
    Flush();
}

// A file that cannot be opened gives empty records, with hasHeader and finished both false.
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
        // The end of the file shows up here, as a tag that cannot be read. Without a finishing
        // record before it, finished stays false.
        if (stream.status() != QDataStream::Ok) {
            return records;
        }
        switch (tag) {
        case kHeader: {
            std::optional<WorkerHeader> header = Read<WorkerHeader>(stream);
            if (!header) {
                return records;
            }
            records.header = std::move(*header);
            records.hasHeader = true;
            break;
        }
        case kStart: {
            const std::optional<SceneStart> start = Read<SceneStart>(stream);
            if (!start) {
                return records;
            }
            records.starts.push_back(*start);
            break;
        }
        case kBudgetSpent: {
            records.budgetSpent = Read<BudgetSpent>(stream);
            if (!records.budgetSpent) {
                return records;
            }
            break;
        }
        case kResult: {
            std::optional<SceneResult> result = Read<SceneResult>(stream);
            if (!result) {
                return records;
            }
            records.results.push_back(std::move(*result));
            break;
        }
        case kOpenFailures: {
            std::optional<OpenFailures> failures = Read<OpenFailures>(stream);
            if (!failures) {
                return records;
            }
            records.openFailures.push_back(std::move(*failures));
            break;
        }
        case kFinished:
            records.finished = true;
            return records;
        // The length of an unknown record cannot be told, so nothing after it can be found either.
        // What was read before it is kept.
        default:
            return records;
        }
    }
}

} // namespace crv415
