#pragma once

#include "usercode/modulewire.h"

#include <cstdint>

namespace crv415::bench {

// The baselines of the service calls in the module's process: the same reads of the snapshot
// the window handed over as the services GetPointCount, GetTCount and GetKnots make there, as
// plain functions called directly, without the table. Defined apart from their callers so
// that the compiler cannot inline them.
int32_t SnapshotPointCount(const ServiceSnapshot &snapshot);
int32_t SnapshotTCount(const ServiceSnapshot &snapshot);
// Lengthens the knots first, as the service must.
const int32_t *SnapshotKnots(ServiceSnapshot &snapshot);

} // namespace crv415::bench
