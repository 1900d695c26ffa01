#pragma once

#include <crv415/usercode.h>

namespace crv415 {

// The table handed to UserInit. Its address and contents stay the same for
// the whole run.
extern HostServiceTable HostServices;

// Stores the 23 entries; the main window's constructor calls it.
void StoreHostServices();

// What the module asked the drawing services to draw, for a report on a module.
struct ModuleDrawCounts {
    // Polyline points and dots, whether or not a repaint was in progress.
    uint64_t vertices = 0;
    // Of those, the ones outside the drawing area.
    uint64_t outside = 0;
    // The box of them all, valid once vertices > 0: nothing the module draws lies beyond it
    // by more than a dot's size.
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// counts is added to by DrawPolyline and DrawDot until it is replaced; null stops the counting.
void CountModuleDrawing(ModuleDrawCounts *counts);

} // namespace crv415
