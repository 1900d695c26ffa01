/*
 * Turns requests and replies into length-prefixed frames and back, and carries a session's state
 * between a host and those messages. Frame and Read send a message through its Fields function
 * with a Writer or a Reader; the stream holds no names or types, so the overloads of the two must
 * agree on the form of each field. TakeSnapshot gathers the state a request brings along, and
 * ApplyServiceCalls plays the calls recorded in a reply onto a host. A damaged body comes out of
 * Read as an empty optional.
 */
#include "usercode/modulewire.h"

#include "usercode/polylinepieces.h"

#include <QDataStream>
#include <QIODevice>

#include <cstring>

namespace crv415 {

namespace {

// The longest list a message may hold: more points or knots than any session has, more
// service calls than a routine makes in its time limit at the contract's speed.
constexpr quint32 kLongestList = 64u << 20;

// Writes every field it is handed, in order.
class Writer {
public:
    explicit Writer(QDataStream &stream) : stream_(stream) {}

    // The comma fold runs from left to right, so the order of the arguments is the order on the
    // wire.
    template <typename... Fields>
    void operator()(const Fields &...fields) {
        (Put(fields), ...);
    }

private:
    void Put(bool value) { stream_ << value; }
    void Put(quint8 value) { stream_ << value; }
    void Put(quint16 value) { stream_ << value; }
    void Put(qint32 value) { stream_ << value; }
    void Put(quint32 value) { stream_ << value; }
    void Put(quint64 value) { stream_ << value; }
    void Put(double value) { stream_ << value; }
    void Put(const QString &value) { stream_ << value; }
    void Put(const QSize &value) { stream_ << value; }
    void Put(const TPoint &point) { stream_ << qint32(point.X) << qint32(point.Y); }
    // No count is written: the length is part of the type, which both ends share.
    template <typename T, size_t N>
    void Put(const std::array<T, N> &values) {
        for (const T &value : values) {
            Put(value);
        }
    }
    // Points and knots go as one block: a repaint's thousands of points then cost one copy.
    void Put(const std::vector<TPoint> &points) { PutBlock(points); }
    void Put(const std::vector<int32_t> &values) { PutBlock(values); }
    // Points and knots never come here, as the plain overloads above win over a template.
    template <typename T>
    void Put(const std::vector<T> &records) {
        stream_ << quint32(records.size());
        for (const T &record : records) {
            Put(record);
        }
    }
    // The elements go as they lie in memory, so both ends need the same layout of T, and the byte
    // count must fit an int. Three knots make a count of 3 and 12 raw bytes.
    template <typename T>
    void PutBlock(const std::vector<T> &values) {
        stream_ << quint32(values.size());
        stream_.writeRawData(reinterpret_cast<const char *>(values.data()),
                             static_cast<int>(values.size() * sizeof(T)));
    }
    // Takes nested records, such as a request's snapshot. A field whose type has no exact overload
    // also lands here and fails to compile for want of Fields, instead of being converted
    // silently.
    template <typename Record>
    void Put(const Record &record) {
        Record::Fields(*this, record);
    }

    QDataStream &stream_;
};

// Reads every field it is handed, in order; a short or malformed message leaves the stream
// failed, which the caller looks at once at the end.
class Reader {
public:
    explicit Reader(QDataStream &stream) : stream_(stream) {}

    template <typename... Fields>
    void operator()(Fields &...fields) {
        (Get(fields), ...);
    }

private:
    void Get(bool &value) { stream_ >> value; }
    void Get(quint8 &value) { stream_ >> value; }
    void Get(qint32 &value) { stream_ >> value; }
    void Get(quint32 &value) { stream_ >> value; }
    void Get(quint64 &value) { stream_ >> value; }
    void Get(double &value) { stream_ >> value; }
    void Get(QString &value) { stream_ >> value; }
    void Get(QSize &value) { stream_ >> value; }
    void Get(TPoint &point) {
        qint32 x = 0;
        qint32 y = 0;
        stream_ >> x >> y;
        point = {x, y};
    }
    template <typename T, size_t N>
    void Get(std::array<T, N> &values) {
        for (T &value : values) {
            Get(value);
        }
    }
    void Get(std::vector<TPoint> &points) { GetBlock(points); }
    void Get(std::vector<int32_t> &values) { GetBlock(values); }
    // Grows by one record at a time and stops at the first that fails, so a count of 60000000 in a
    // body of a few bytes does not allocate that many records.
    template <typename T>
    void Get(std::vector<T> &records) {
        const quint32 count = Count();
        records.clear();
        for (quint32 i = 0; i < count && stream_.status() == QDataStream::Ok; ++i) {
            records.emplace_back();
            Get(records.back());
        }
    }
    template <typename T>
    void GetBlock(std::vector<T> &values) {
        const quint32 count = Count();
        // Computed in 64 bits and held against what the body still has before anything is
        // allocated: 1000 knots need 4000 bytes, and with 3999 left the list is refused.
        const qint64 bytes = qint64(count) * qint64(sizeof(T));
        if (stream_.status() != QDataStream::Ok || bytes > stream_.device()->bytesAvailable()) {
            stream_.setStatus(QDataStream::ReadCorruptData);
            values.clear();
            return;
        }
        values.resize(count);
        if (stream_.readRawData(reinterpret_cast<char *>(values.data()), int(bytes)) != bytes) {
            stream_.setStatus(QDataStream::ReadPastEnd);
        }
    }
    template <typename Record>
    void Get(Record &record) {
        Record::Fields(*this, record);
    }
    quint32 Count() {
        quint32 count = 0;
        stream_ >> count;
        // A count of 67108864 still passes; one more marks the stream corrupt and reads as an
        // empty list.
        if (count > kLongestList) {
            stream_.setStatus(QDataStream::ReadCorruptData);
            return 0;
        }
        return count;
    }

    QDataStream &stream_;
};

template <typename Message>
QByteArray Frame(const Message &message) {
    // Room for the length, which is known only once the message is written; Append makes the
    // stream start behind it.
    QByteArray frame(sizeof(quint32), Qt::Uninitialized);
    {
        QDataStream stream(&frame, QIODevice::WriteOnly | QIODevice::Append);
        // Pinned, here and in Read, so that the encoding of Qt's types does not depend on the
        // library's default.
        stream.setVersion(QDataStream::Qt_6_4);
        Writer writer(stream);
        writer(kWireVersion, message);
    }
    // The length leaves itself out: a frame of 104 bytes says 100. It is copied in with memcpy
    // because QDataStream would write it big-endian.
    const quint32 length = quint32(frame.size()) - quint32(sizeof(quint32));
    std::memcpy(frame.data(), &length, sizeof length);
    return frame;
}

template <typename Message>
std::optional<Message> Read(const QByteArray &body) {
    QDataStream stream(body);
    stream.setVersion(QDataStream::Qt_6_4);
    quint16 version = 0;
    Message message;
    stream >> version;
    // Looked at before any field, since another version may lay them out differently. A body too
    // short to hold the version gives 0 and is refused too.
    if (version != kWireVersion) {
        return std::nullopt;
    }
    Reader reader(stream);
    reader(message);
    // Bytes left over refuse the message just as missing ones do.
    if (stream.status() != QDataStream::Ok || !stream.atEnd()) {
        return std::nullopt;
    }
    return message;
}

} // namespace

QByteArray WriteFrame(const ModuleRequest &request) {
    return Frame(request);
}

QByteArray WriteFrame(const ModuleReply &reply) {
    return Frame(reply);
}

std::optional<ModuleRequest> ReadRequest(const QByteArray &body) {
    return Read<ModuleRequest>(body);
}

std::optional<ModuleReply> ReadReply(const QByteArray &body) {
    return Read<ModuleReply>(body);
}

bool ApplyServiceCalls(const ModuleReply &reply, ServiceHost &host,
                       const QDeadlineTimer &deadline) {
    // Signed, so that subtracting a count larger than the list below gives a negative number
    // rather than a huge one.
    const auto points = static_cast<qsizetype>(reply.points.size());
    const auto late = [&deadline] { return deadline.hasExpired(); };
    for (const ServiceCall &call : reply.calls) {
        if (late()) {
            return false;
        }
        const auto &v = call.values;
        switch (call.slot) {
        // With 10 points, a call for 3 from index 8 is skipped, as 8 is more than 10 - 3, and the
        // calls after it still run. The subtraction avoids adding two 32-bit values that could
        // overflow.
        case CRV415_SLOT_DRAW_POLYLINE:
            // Only the pieces the module's process took from the module's own memory.
            if (v[0] >= 0 && v[1] >= 0 && v[0] <= points - v[1] &&
                !ForEachPolylinePiece(
                    reply.points.data() + v[0], v[1],
                    [&host, &call](const TPoint *piece, int32_t n) {
                        host.DrawPolyline(piece, n, int8_t(call.values[2]));
                    },
                    late)) {
                // The deadline is also handed to the pieces, so one long polyline can end the
                // playback midway; what was already played stays.
                return false;
            }
            break;
        case CRV415_SLOT_DRAW_DOT:
            host.DrawDot(v[0], v[1], int8_t(v[2]));
            break;
        case CRV415_SLOT_SET_POINT_RADIUS:
            host.SetPointRadius(v[0]);
            break;
        case CRV415_SLOT_SET_HIT_RADIUS:
            host.SetHitRadius(v[0]);
            break;
        case CRV415_SLOT_SET_CAPTION:
            host.SetCaption(call.text);
            break;
        case CRV415_SLOT_SET_DISPLAY_POLYLINE:
            host.SetDisplayPolyline(v[0] != 0);
            break;
        case CRV415_SLOT_DEBUG_PRINT:
            host.DebugPrint(call.text);
            break;
        case CRV415_SLOT_GET_KNOTS:
            // Called for its effect on the knots; the count is not needed.
            host.GetKnotCount();
            break;
        case CRV415_SLOT_SET_SHELL_RANGE:
            host.SetShellRange(v[0], v[1]);
            break;
        case CRV415_SLOT_SET_PALETTE_COLOR:
            // The casts keep the low eight bits, so a red of 256 arrives as 0.
            host.SetPaletteColor(uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]), int8_t(v[3]));
            break;
        default:
            break;
        }
    }
    return true;
}

ModuleReply DrawingOf(const ModuleReply &reply) {
    ModuleReply drawing;
    // All points are kept, because each polyline call names its first point by its index in the
    // whole list.
    drawing.points = reply.points;
    for (const ServiceCall &call : reply.calls) {
        if (call.slot == CRV415_SLOT_DRAW_POLYLINE || call.slot == CRV415_SLOT_DRAW_DOT) {
            drawing.calls.push_back(call);
        }
    }
    return drawing;
}

ServiceSnapshot TakeSnapshot(ServiceHost &host) {
    ServiceSnapshot s;
    const TPoint *points = host.GetPoints();
    // Without points the snapshot's list stays empty, and the count is not asked for.
    if (points) {
        s.points.assign(points, points + host.GetPointCount());
    }
    s.dragging = host.IsDragging();
    s.draggedIndex = host.GetDraggedIndex();
    s.tCount = host.GetTCount();
    s.kCount = host.GetKCount();
    s.degree = host.GetDegree();
    s.tShell = host.GetTShell();
    s.displayShells = host.GetDisplayShells();
    s.epContinuity = host.GetEPContinuity();
    s.displayPolyline = host.GetDisplayPolyline();
    // Taking a snapshot must not lengthen the knots; a played GetKnots call does that.
    s.knots = host.KnotsAsTheyAre();
    for (int8_t i = 0; i < Palette::kEntries; ++i) {
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
        host.GetPaletteColor(red, green, blue, i);
        // Red goes in the lowest byte: red 0x12, green 0x34 and blue 0x56 give 0x563412.
        s.palette[size_t(i)] = TColor(red) | TColor(green) << 8 | TColor(blue) << 16;
    }
    s.area = host.DrawingArea();
    return s;
}

} // namespace crv415
