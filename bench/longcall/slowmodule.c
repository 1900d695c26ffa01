/* The module of the long-call benchmark: every routine draws the control polygon; DrawNLI first
 * computes for LONGCALL_MILLISECONDS of the clock, as a slow algorithm of a student's would. */
#define _POSIX_C_SOURCE 199309L
#include <crv415/usercode.h>

#include <time.h>

#define LONGCALL_MILLISECONDS 1000

static const HostServiceTable *host = NULL;
static volatile double sink;

CRV415_MODULE_API void UserInit(const HostServiceTable *services);
CRV415_MODULE_API void DrawNLI(void);
CRV415_MODULE_API void DrawBB(void);
CRV415_MODULE_API void DrawMidpoint(void);
CRV415_MODULE_API void DrawPolynomial(void);
CRV415_MODULE_API void DrawSpline(void);
CRV415_MODULE_API void DrawBSpline(void);

static double Seconds(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static void DrawPolygon(void) {
    if (host->GetPointCount() >= 2) {
        host->DrawPolyline(host->GetPoints(), host->GetPointCount(), 2);
    }
}

void UserInit(const HostServiceTable *services) {
    host = services;
}

void DrawNLI(void) {
    const double end = Seconds() + LONGCALL_MILLISECONDS / 1000.0;
    while (Seconds() < end) {
        sink = sink * 0.5 + 1.0;
    }
    DrawPolygon();
}

void DrawBB(void) {
    DrawPolygon();
}

void DrawMidpoint(void) {
    DrawPolygon();
}

void DrawPolynomial(void) {
    DrawPolygon();
}

void DrawSpline(void) {
    DrawPolygon();
}

void DrawBSpline(void) {
    DrawPolygon();
}
