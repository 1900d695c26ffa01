/* A module that prints a flood of lines in UserInit and draws a polyline through the points in
 * every routine: the case that used to flip to "hung" when several checks shared two cores. */
#include <crv415/usercode.h>

#define FLOOD_LINES 100000

static const HostServiceTable *host;

CRV415_MODULE_API void UserInit(const HostServiceTable *services);
CRV415_MODULE_API void DrawNLI(void);
CRV415_MODULE_API void DrawBB(void);

void UserInit(const HostServiceTable *services) {
    int i;
    host = services;
    for (i = 0; i < FLOOD_LINES; ++i) {
        host->DebugPrint("line %d of the flood", i);
    }
}

static void Draw(void) {
    if (host->GetPointCount() >= 2) {
        host->DrawPolyline(host->GetPoints(), host->GetPointCount(), 2);
    }
}

void DrawNLI(void) {
    Draw();
}
void DrawBB(void) {
    Draw();
}
