#pragma once

#include <cstdint>

// The baselines of the service calls: the same reads of the main window as the services
// GetPointCount, GetTCount and GetKnots make, as plain functions called directly, without the
// table. Defined apart from their callers so that the compiler cannot inline them.
extern "C" {
int32_t DirectPointCount(void);
int32_t DirectTCount(void);
// Lengthens the knots first, as the service must.
const int32_t *DirectKnots(void);
}
