#pragma once

#include "core/palette.h"
#include "usercode/moduleguard.h"
#include "usercode/servicehost.h"

#include <crv415/usercode.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace crv415 {

// The messages between the window's side of a module and the module's process
// (docs/architecture.md, "The module's process"). The window sends one request per call and
// waits for its reply; nothing else crosses. Each message is one frame: its length as four
// bytes in the machine's order (both ends are this program on this machine), then the
// message as a QDataStream, which starts with kWireVersion. Every record below is described
// once, by its Fields function, which both the writer and the reader go through.

inline constexpr quint16 kWireVersion = 1;
// No message of ours comes near it; a longer frame is not one of ours.
inline constexpr quint32 kLongestFrame = 256u << 20;

// What the services answer from during one call: the session as the window holds it.
struct ServiceSnapshot {
    std::vector<TPoint> points;
    bool dragging = false;
    int32_t draggedIndex = -1;
    int32_t tCount = 0;
    int32_t kCount = 0;
    int32_t degree = 0;
    int32_t tShell = 0;
    bool displayShells = false;
    bool epContinuity = false;
    bool displayPolyline = false;
    std::vector<int32_t> knots;
    std::array<TColor, Palette::kEntries> palette{};
    QSize area;

    friend bool operator==(const ServiceSnapshot &, const ServiceSnapshot &) = default;

    template <typename Io, typename Self>
    static void Fields(Io &io, Self &s) {
        io(s.points, s.dragging, s.draggedIndex, s.tCount, s.kCount, s.degree, s.tShell,
           s.displayShells, s.epContinuity, s.displayPolyline, s.knots, s.palette, s.area);
    }
};

struct ModuleRequest {
    enum Kind : quint8 { kLoad = 1, kUserInit, kRoutine };
    quint8 kind = kLoad;
    // kLoad: the module's file and the guard's limits.
    QString path;
    double timeoutSeconds = 3;
    qint32 waitingFactor = 1;
    // kRoutine: the algorithm number.
    qint32 routine = 0;
    ServiceSnapshot snapshot;

    template <typename Io, typename Self>
    static void Fields(Io &io, Self &r) {
        io(r.kind, r.path, r.timeoutSeconds, r.waitingFactor, r.routine, r.snapshot);
    }
};

// One service call that changed something or drew, in the order the module made them. The
// values are the service's arguments: DrawPolyline (first point in ModuleReply::points,
// count, index), DrawDot (x, y, index), SetPaletteColor (red, green, blue, index), the radii,
// SetDisplayPolyline (state), SetShellRange (low, high); the knots being lengthened has no
// value; SetCaption and DebugPrint carry text.
struct ServiceCall {
    // The service's slot (Crv415Slot); GetKnots stands for the knots being lengthened.
    quint8 slot = 0;
    std::array<qint32, 4> values{};
    QString text;

    template <typename Io, typename Self>
    static void Fields(Io &io, Self &c) {
        io(c.slot, c.values, c.text);
    }
};

// Why a call did not return by itself, as the guard in the module's process saw it.
struct WireFault {
    bool present = false;
    ModuleFault fault;

    template <typename Io, typename Self>
    static void Fields(Io &io, Self &f) {
        io(f.present, f.fault.cause, f.fault.signalNumber, f.fault.timedOut, f.fault.waited,
           f.fault.limitSeconds, f.fault.exited, f.fault.place);
    }
};

struct ModuleReply {
    // kLoad: whether the module loaded, why not, and which of UserInit and the six routines
    // (in algorithm order) it exports.
    bool loaded = false;
    QString reason;
    std::array<bool, 1 + 6> exports{};
    // kLoad: where the module lies in its process (UserModule::LoadBase).
    quint64 loadBase = 0;
    WireFault fault;
    std::vector<TPoint> points;
    std::vector<ServiceCall> calls;

    template <typename Io, typename Self>
    static void Fields(Io &io, Self &r) {
        io(r.loaded, r.reason, r.exports, r.loadBase, r.fault, r.points, r.calls);
    }
};

// A whole frame, its length included.
QByteArray WriteFrame(const ModuleRequest &request);
QByteArray WriteFrame(const ModuleReply &reply);
// The message of a frame's body (without its length); empty when the body is not a whole
// message of this version.
std::optional<ModuleRequest> ReadRequest(const QByteArray &body);
std::optional<ModuleReply> ReadReply(const QByteArray &body);

// Plays the calls of reply onto host in their order, as if the module had made them there.
// Drawing costs the window the time the module saved by recording: the calls stop at the
// deadline, false then, so that a module's drawing cannot freeze the window either.
bool ApplyServiceCalls(const ModuleReply &reply, ServiceHost &host,
                       const QDeadlineTimer &deadline = QDeadlineTimer(QDeadlineTimer::Forever));

// The drawing calls of reply alone, with their points.
ModuleReply DrawingOf(const ModuleReply &reply);

// The snapshot of what host holds now, for a call that runs with it.
ServiceSnapshot TakeSnapshot(ServiceHost &host);

} // namespace crv415
