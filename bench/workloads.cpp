/*
 * Each drag action or posted update finishes its pending paints before returning, so no painting
 * carries over into the next.
 */
#include "workloads.h"

#include "scene.h"

#include "editor/framework.h"
#include "usercode/hostservices.h"

#include <QWidget>

namespace crv415::bench {

namespace {

constexpr int kDraggedPoint = kScenePoints / 2;
constexpr int kDragStep = 6;

} // namespace

Drag::Drag(Scene &scene) : scene_(scene) {
    const TPoint grabbed = scene_.Window().Points().points.at(kDraggedPoint);
    from_ = QPoint(grabbed.X, grabbed.Y);
    to_ = from_ + QPoint(0, kDragStep);
    scene_.Press(from_);
    // Paints left over from the grab end here, not in the first Step().
    Scene::CompletePendingPaints();
}

Drag::~Drag() {
    scene_.Release(there_ ? to_ : from_);
    Scene::CompletePendingPaints();
}

void Drag::Step() {
    // Steps alternate, so the point never drifts: from y = 100 to 106, then back to 100.
    there_ = !there_;
    scene_.MoveTo(there_ ? to_ : from_);
    Scene::CompletePendingPaints();
}

const HostServiceTable *HandedTable() {
    // The pointer itself is volatile, not the table, so its value must be loaded.
    const HostServiceTable *volatile handed = &HostServices;
    return handed;
}

void PostedRepaint(Scene &scene) {
    scene.Surface().update();
    Scene::CompletePendingPaints();
}

} // namespace crv415::bench
