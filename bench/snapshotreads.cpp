/*
 * Takes each value straight from the snapshot with no copy of its own.
 */
#include "snapshotreads.h"

#include "core/knotsequence.h"

namespace crv415::bench {

int32_t SnapshotPointCount(const ServiceSnapshot &snapshot) {
    return static_cast<int32_t>(snapshot.points.size());
}

int32_t SnapshotTCount(const ServiceSnapshot &snapshot) {
    return snapshot.tCount;
}

const int32_t *SnapshotKnots(ServiceSnapshot &snapshot) {
    EnsureKnots(snapshot.knots, static_cast<int32_t>(snapshot.points.size()), snapshot.degree);
    // Points into the snapshot's own knots, so lengthening them later may invalidate it.
    return snapshot.knots.data();
}

} // namespace crv415::bench
