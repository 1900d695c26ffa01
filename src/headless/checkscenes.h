#pragma once

#include "core/sessionstate.h"

#include <QString>

#include <vector>

namespace crv415 {

// The version of the scene set: raised whenever a scene is added, removed or changed, so that
// a grade records which scenes it was given on and a cache of drawings knows when it is stale.
constexpr int kSceneSetVersion = 2;

// Which scenes a check grades on.
enum class SceneSelection { All, Ordinary, Edge };

// One scene of `crv415 check`: a stable id ("ordinary-07", "edge-12": kept for as long as the
// scene set's version), a name a teacher can read, whether it is a case a student tries or an
// edge case, and the session it sets up (its algorithm left empty: every routine runs it).
struct CheckScene {
    QString id;
    QString name;
    bool ordinary = false;
    SessionState state;
};

// The fixed scenes, the same on every run, the ordinary ones first.
//
// Ordinary: 3 to 12 points in the window in shapes students draw (an arch, a wave, a loop, a
// zigzag), under T values 20 to 100, degrees 2 to 4, levels 3 to 6, no knots, uniform knots
// and clamped knots, shells and Endpoint Continuity on and off.
//
// Edge: 0, 1, 2, 3, 4, 7 and 65 points, coincident, collinear, negative and far-off ones among
// them, each under parameter sets that between them take T values 1, 2 and 100, degrees 1, 3
// and 10, levels 1 and 10, knot sequences empty, uniform, repeated and near the 32-bit limits,
// shells on and off, Endpoint Continuity on and off.
//
// The control polygon is not shown in any.
std::vector<CheckScene> CheckScenes(SceneSelection selection = SceneSelection::All);

QString SceneSelectionName(SceneSelection selection);

} // namespace crv415
