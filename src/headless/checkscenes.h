#pragma once

#include "core/sessionstate.h"

#include <QString>

#include <vector>

namespace crv415 {

// One scene of `crv415 check`: a name a teacher can read and the session it sets up (its
// algorithm left empty: every routine runs it).
struct CheckScene {
    QString name;
    SessionState state;
};

// The fixed scenes, the same on every run: 0, 1, 2, 3, 4, 7 and 65 points, coincident,
// collinear, negative and far-off ones among them, each under parameter sets that between
// them take T values 1, 2 and 100, degrees 1, 3 and 10, levels 1 and 10, knot sequences
// empty, uniform, repeated and near the 32-bit limits, shells on and off, Endpoint
// Continuity on and off; the control polygon is not shown.
std::vector<CheckScene> CheckScenes();

} // namespace crv415
