// The host services: free C functions that act on the one main window. Each is
// a thin layer over state the window owns. With no window (after it is gone)
// readers return zero and writers do nothing. Each reads what the module hands
// over (text, points) into host memory before any toolkit call, so that a bad
// pointer faults where no toolkit state is half built.
#include "usercode/hostservices.h"

#include "debugoutput/tfrmdebugmain.h"
#include "editor/drawingsurface.h"
#include "editor/framework.h"
#include "usercode/moduleguard.h"
#include "usercode/outputcapture.h"

#include <QLabel>

#include <cstdarg>
#include <cstdio>

namespace crv415 {

HostServiceTable HostServices{};

namespace {

ModuleDrawCounts *drawCounts = nullptr;

void CountVertex(int32_t x, int32_t y) {
    const QSize area = frmCRV415->Surface()->size();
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
    return frmCRV415 ? frmCRV415->GetPoints() : nullptr;
}

int32_t CRV415_CALL GetPointCount() {
    const ServiceScope scope;
    return frmCRV415 ? frmCRV415->GetPointCount() : 0;
}

void CRV415_CALL SetPointRadius(int32_t radius) {
    const ServiceScope scope;
    if (frmCRV415) {
        frmCRV415->SetPointRadius(radius);
    }
}

void CRV415_CALL SetHitRadius(int32_t radius) {
    const ServiceScope scope;
    if (frmCRV415) {
        frmCRV415->SetHitRadius(radius);
    }
}

int32_t CRV415_CALL GetTCount() {
    const ServiceScope scope;
    return frmCRV415 ? frmCRV415->GetTCount() : 0;
}

int32_t CRV415_CALL GetKCount() {
    const ServiceScope scope;
    return frmCRV415 ? frmCRV415->GetKCount() : 0;
}

int32_t CRV415_CALL GetDegree() {
    const ServiceScope scope;
    return frmCRV415 ? frmCRV415->GetDegree() : 0;
}

Crv415Bool CRV415_CALL GetDisplayShells() {
    const ServiceScope scope;
    return ToByte(frmCRV415 && frmCRV415->GetDisplayShells());
}

int32_t CRV415_CALL GetTShell() {
    const ServiceScope scope;
    return frmCRV415 ? frmCRV415->GetTShell() : 0;
}

void CRV415_CALL DrawPolyline(const TPoint *points, int32_t count, Crv415PaletteIndex index) {
    const ServiceScope scope;
    if (frmCRV415 && drawCounts && points) {
        for (int32_t i = 0; i < count; ++i) {
            CountVertex(points[i].X, points[i].Y);
        }
    }
    if (frmCRV415) {
        frmCRV415->DrawPolyline(points, count, index);
    }
}

void CRV415_CALL DrawDot(int32_t x, int32_t y, Crv415PaletteIndex index) {
    const ServiceScope scope;
    if (frmCRV415 && drawCounts) {
        CountVertex(x, y);
    }
    if (frmCRV415) {
        frmCRV415->DrawDot(x, y, index);
    }
}

void CRV415_CALL SetCaption(const char *text) {
    const ServiceScope scope;
    if (frmCRV415) {
        frmCRV415->SetCaptionText(text ? QString::fromLocal8Bit(text) : QString());
    }
}

Crv415Bool CRV415_CALL IsDragging() {
    const ServiceScope scope;
    return ToByte(frmCRV415 && frmCRV415->IsDragging());
}

int32_t CRV415_CALL GetDraggedIndex() {
    const ServiceScope scope;
    return frmCRV415 ? frmCRV415->GetDraggedIndex() : -1;
}

void CRV415_CALL SetDisplayPolyline(Crv415Bool state) {
    const ServiceScope scope;
    if (frmCRV415) {
        frmCRV415->SetDisplayPolyline(state != 0);
    }
}

Crv415Bool CRV415_CALL GetDisplayPolyline() {
    const ServiceScope scope;
    return ToByte(frmCRV415 && frmCRV415->GetDisplayPolyline());
}

void CRV415_CALL DebugPrint(const char *format, ...) {
    const ServiceScope scope;
    if (!format) {
        return;
    }
    // Longer output is cut at 1023 characters; nothing is written past the
    // buffer.
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (written < 0) {
        buffer[0] = '\0';
    }
    ModuleOutputSoFar();
    PostDebugMessage(QString::fromLocal8Bit(buffer));
}

const int32_t *CRV415_CALL GetKnots() {
    const ServiceScope scope;
    return frmCRV415 ? frmCRV415->GetKnots() : nullptr;
}

int32_t CRV415_CALL GetKnotCount() {
    const ServiceScope scope;
    return frmCRV415 ? frmCRV415->GetKnotCount() : 0;
}

Crv415Bool CRV415_CALL GetEPContinuity() {
    const ServiceScope scope;
    return ToByte(frmCRV415 && frmCRV415->GetEPContinuity());
}

void CRV415_CALL SetShellRange(int32_t low, int32_t high) {
    const ServiceScope scope;
    if (frmCRV415) {
        frmCRV415->SetShellRange(low, high);
    }
}

void CRV415_CALL SetPaletteColor(uint8_t red, uint8_t green, uint8_t blue,
                                 Crv415PaletteIndex index) {
    const ServiceScope scope;
    if (frmCRV415) {
        frmCRV415->SetPaletteColor(red, green, blue, index);
    }
}

void CRV415_CALL GetPaletteColor(uint8_t *red, uint8_t *green, uint8_t *blue,
                                 Crv415PaletteIndex index) {
    const ServiceScope scope;
    if (!frmCRV415 || !red || !green || !blue) {
        return;
    }
    frmCRV415->GetPaletteColor(*red, *green, *blue, index);
}

} // extern "C"

} // namespace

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
