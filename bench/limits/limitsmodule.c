/* The module of the limits benchmark. DrawNLI does what CRV415_LIMITS_PLAN says: "huge" calls
 * DrawPolyline with a count of 10^9 over a two-point array on its stack, "valid" draws the
 * LIMITS_VALID_POINTS points of limitspoints.h in one call; anything else draws nothing. */
#include "limitspoints.h"

#include <stdlib.h>
#include <string.h>

static const HostServiceTable *host = NULL;
static TPoint *valid = NULL;

CRV415_MODULE_API void UserInit(const HostServiceTable *services);
CRV415_MODULE_API void DrawNLI(void);

void UserInit(const HostServiceTable *services) {
    int32_t i;
    host = services;
    valid = (TPoint *)malloc(sizeof(TPoint) * LIMITS_VALID_POINTS);
    for (i = 0; valid != NULL && i < LIMITS_VALID_POINTS; ++i) {
        valid[i] = LimitsPoint(i);
    }
}

void DrawNLI(void) {
    const char *plan = getenv("CRV415_LIMITS_PLAN");
    const TPoint two[2] = {{300, 300}, {400, 300}};
    if (plan != NULL && strcmp(plan, "huge") == 0) {
        host->DrawPolyline(two, 1000000000, 2);
    } else if (plan != NULL && strcmp(plan, "valid") == 0 && valid != NULL) {
        host->DrawPolyline(valid, LIMITS_VALID_POINTS, 2);
    }
}
