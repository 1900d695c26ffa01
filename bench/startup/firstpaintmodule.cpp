// The module placed beside a copy of the crv415 executable to measure its start-up: whichever
// routine the window selected, its first call, made by the first paint of the main window,
// writes the time stamp and ends the window, whose process started the module's.
#include "firstpaint.h"

#include <crv415/usercode.h>

#include <signal.h>

namespace {

[[noreturn]] void StampAndEndTheWindow() {
    const pid_t window = getppid();
    crv415::bench::StampFirstPaint();
    kill(window, SIGKILL);
    _exit(0);
}

} // namespace

void CRV415_CALL UserInit(const HostServiceTable *) {}

void CRV415_CALL DrawNLI(void) {
    StampAndEndTheWindow();
}

void CRV415_CALL DrawBB(void) {
    StampAndEndTheWindow();
}

void CRV415_CALL DrawMidpoint(void) {
    StampAndEndTheWindow();
}

void CRV415_CALL DrawPolynomial(void) {
    StampAndEndTheWindow();
}

void CRV415_CALL DrawSpline(void) {
    StampAndEndTheWindow();
}

void CRV415_CALL DrawBSpline(void) {
    StampAndEndTheWindow();
}
