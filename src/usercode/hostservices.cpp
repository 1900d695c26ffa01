// The host services: free C functions that act on the current service host. Each is a thin
// layer over state the host owns. With no host (after the window is gone) readers return zero
// and writers do nothing. Each reads what the module hands over (text, points) into host memory
// before any toolkit call, so that a bad pointer faults where no toolkit state is half built.
#include "usercode/hostservices.h"

#include "usercode/moduleguard.h"
#include "usercode/outputcapture.h"
#include "usercode/polylinepieces.h"
#include "usercode/servicehost.h"
#include "usercode/serviceinprogress.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace crv415 {

HostServiceTable HostServices{};

namespace {

ModuleDrawCounts *drawCounts = nullptr;
ServiceHost *host = nullptr;

// The most bytes of text the module hands over that reach the window, its terminating NUL
// included.
constexpr size_t kTextBytes = 1024;

void CountVertex(int32_t x, int32_t y) {
    const QSize area = host->DrawingArea();
    ModuleDrawCounts &counts = *drawCounts;
    if (counts.vertices == 0) {
        counts.left = counts.right = x;
        counts.top = counts.bottom = y;
    } else {
        counts.left = std::min(counts.left, x);
        counts.right = std::max(counts.right, x);
        counts.top = std::min(counts.top, y);
        counts.bottom = std::max(counts.bottom, y);
    }
    ++drawCounts->vertices;
    if (x < 0 || y < 0 || x >= area.width() || y >= area.height()) {
        ++drawCounts->outside;
    }
}

// Bytes passed as bool arguments: any non-zero low byte means true.
Crv415Bool ToByte(bool value) {
    return value ? 1 : 0;
}

extern "C" {

const TPoint *CRV415_CALL GetPoints() {
    const ServiceScope scope;
    return host ? host->GetPoints() : nullptr;
}

int32_t CRV415_CALL GetPointCount() {
    const ServiceScope scope;
    return host ? host->GetPointCount() : 0;
}

void CRV415_CALL SetPointRadius(int32_t radius) {
    const ServiceScope scope;
    if (host) {
        host->SetPointRadius(radius);
    }
}

void CRV415_CALL SetHitRadius(int32_t radius) {
    const ServiceScope scope;
    if (host) {
        host->SetHitRadius(radius);
    }
}

int32_t CRV415_CALL GetTCount() {
    const ServiceScope scope;
    return host ? host->GetTCount() : 0;
}

int32_t CRV415_CALL GetKCount() {
    const ServiceScope scope;
    return host ? host->GetKCount() : 0;
}

int32_t CRV415_CALL GetDegree() {
    const ServiceScope scope;
    return host ? host->GetDegree() : 0;
}

Crv415Bool CRV415_CALL GetDisplayShells() {
    const ServiceScope scope;
    return ToByte(host && host->GetDisplayShells());
}

int32_t CRV415_CALL GetTShell() {
    const ServiceScope scope;
    return host ? host->GetTShell() : 0;
}

void CRV415_CALL DrawPolyline(const TPoint *points, int32_t count, Crv415PaletteIndex index) {
    const ServiceScope scope;
    const ServiceInProgress service("DrawPolyline", "points", points, count, sizeof(TPoint));
    if (!host || !points) {
        return;
    }
    ForEachPolylinePiece(points, count, [points, index](const TPoint *piece, int32_t n) {
        // A piece begins where the one before ended; that point is counted once.
        for (int32_t i = piece == points ? 0 : 1; drawCounts && i < n; ++i) {
            CountVertex(piece[i].X, piece[i].Y);
        }
        host->DrawPolyline(piece, n, index);
    });
}

void CRV415_CALL DrawDot(int32_t x, int32_t y, Crv415PaletteIndex index) {
    const ServiceScope scope;
    if (host && drawCounts) {
        CountVertex(x, y);
    }
    if (host) {
        host->DrawDot(x, y, index);
    }
}

void CRV415_CALL SetCaption(const char *text) {
    const ServiceScope scope;
    const ServiceInProgress service("SetCaption");
    // Cut like DebugPrint's output, and copied before the toolkit sees any of it.
    char caption[kTextBytes];
    const size_t length = text ? strnlen(text, sizeof caption - 1) : 0;
    std::memcpy(caption, text ? text : "", length);
    if (host) {
        host->SetCaption(QString::fromLocal8Bit(caption, static_cast<qsizetype>(length)));
    }
}

Crv415Bool CRV415_CALL IsDragging() {
    const ServiceScope scope;
    return ToByte(host && host->IsDragging());
}

int32_t CRV415_CALL GetDraggedIndex() {
    const ServiceScope scope;
    return host ? host->GetDraggedIndex() : -1;
}

void CRV415_CALL SetDisplayPolyline(Crv415Bool state) {
    const ServiceScope scope;
    if (host) {
        host->SetDisplayPolyline(state != 0);
    }
}

Crv415Bool CRV415_CALL GetDisplayPolyline() {
    const ServiceScope scope;
    return ToByte(host && host->GetDisplayPolyline());
}

void CRV415_CALL DebugPrint(const char *format, ...) {
    const ServiceScope scope;
    const ServiceInProgress service("DebugPrint");
    if (!format) {
        return;
    }
    // Longer output is cut at 1023 characters; nothing is written past the
    // buffer.
    char buffer[kTextBytes];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (written < 0) {
        buffer[0] = '\0';
    }
    ModuleOutputSoFar();
    if (host) {
        host->DebugPrint(QString::fromLocal8Bit(buffer));
    }
}

const int32_t *CRV415_CALL GetKnots() {
    const ServiceScope scope;
    return host ? host->GetKnots() : nullptr;
}

int32_t CRV415_CALL GetKnotCount() {
    const ServiceScope scope;
    return host ? host->GetKnotCount() : 0;
}

Crv415Bool CRV415_CALL GetEPContinuity() {
    const ServiceScope scope;
    return ToByte(host && host->GetEPContinuity());
}

void CRV415_CALL SetShellRange(int32_t low, int32_t high) {
    const ServiceScope scope;
    if (host) {
        host->SetShellRange(low, high);
    }
}

void CRV415_CALL SetPaletteColor(uint8_t red, uint8_t green, uint8_t blue,
                                 Crv415PaletteIndex index) {
    const ServiceScope scope;
    if (host) {
        host->SetPaletteColor(red, green, blue, index);
    }
}

void CRV415_CALL GetPaletteColor(uint8_t *red, uint8_t *green, uint8_t *blue,
                                 Crv415PaletteIndex index) {
    const ServiceScope scope;
    const ServiceInProgress service("GetPaletteColor");
    if (!host || !red || !green || !blue) {
        return;
    }
    host->GetPaletteColor(*red, *green, *blue, index);
}

} // extern "C"

} // namespace

void SetServiceHost(ServiceHost *next) {
    host = next;
}

ServiceHost *CurrentServiceHost() {
    return host;
}

void CountModuleDrawing(ModuleDrawCounts *counts) {
    drawCounts = counts;
}

void StoreHostServices() {
    // Designated initialisers in slot order: the compiler rejects any member
    // out of the header's order, and the header checks the slots themselves.
    HostServices = HostServiceTable{
        .GetPoints = GetPoints,
        .GetPointCount = GetPointCount,
        .SetPointRadius = SetPointRadius,
        .SetHitRadius = SetHitRadius,
        .GetTCount = GetTCount,
        .GetKCount = GetKCount,
        .GetDegree = GetDegree,
        .GetDisplayShells = GetDisplayShells,
        .GetTShell = GetTShell,
        .DrawPolyline = DrawPolyline,
        .DrawDot = DrawDot,
        .SetCaption = SetCaption,
        .IsDragging = IsDragging,
        .GetDraggedIndex = GetDraggedIndex,
        .SetDisplayPolyline = SetDisplayPolyline,
        .GetDisplayPolyline = GetDisplayPolyline,
        .DebugPrint = DebugPrint,
        .GetKnots = GetKnots,
        .GetKnotCount = GetKnotCount,
        .GetEPContinuity = GetEPContinuity,
        .SetShellRange = SetShellRange,
        .SetPaletteColor = SetPaletteColor,
        .GetPaletteColor = GetPaletteColor,
    };
}

} // namespace crv415
