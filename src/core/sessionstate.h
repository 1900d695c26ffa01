#pragma once

#include "core/pointlist.h"

#include <crv415/usercode.h>

#include <QString>

#include <cstdint>
#include <vector>

namespace crv415 {

// Everything of a session that outlives the window: what a session file and a recovery file
// hold. The defaults are the controls' values at start-up.
struct SessionState {
    // The control points in the order they were added.
    std::vector<TPoint> points;
    // The knot edit's text exactly as it stands; opening a session applies it as Set Knots does.
    QString knotText;
    int32_t tValues = 100;
    // The shell slider's raw position, 0 to the maximum that follows tValues.
    int32_t shell = 50;
    int32_t levels = 5;
    int32_t degree = 3;
    bool displayShells = true;
    bool endpointContinuity = false;
    bool displayPolyline = true;
    // The chosen algorithm by the module's export name ("DrawSpline"); empty when none is.
    QString algorithm;
    // Algorithm › Compare with Reference.
    bool compareWithReference = false;

    friend bool operator==(const SessionState &, const SessionState &) = default;
};

} // namespace crv415
