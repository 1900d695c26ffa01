// The module placed beside a copy of the crv415 executable to measure its start-up: whichever
// routine the window selected, its first call, made by the first paint of the main window,
// ends the program with the time stamp.
#include "firstpaint.h"

#include <crv415/usercode.h>

void CRV415_CALL UserInit(const HostServiceTable *) {}

void CRV415_CALL DrawNLI(void) {
    crv415::bench::StampFirstPaintAndExit();
}

void CRV415_CALL DrawBB(void) {
    crv415::bench::StampFirstPaintAndExit();
}

void CRV415_CALL DrawMidpoint(void) {
    crv415::bench::StampFirstPaintAndExit();
}

void CRV415_CALL DrawPolynomial(void) {
    crv415::bench::StampFirstPaintAndExit();
}

void CRV415_CALL DrawSpline(void) {
    crv415::bench::StampFirstPaintAndExit();
}

void CRV415_CALL DrawBSpline(void) {
    crv415::bench::StampFirstPaintAndExit();
}
