/* A module whose DrawNLI writes through a bad pointer: the Windows scenario's fault. */
#include <crv415/usercode.h>

static volatile int *target = (int *)4;

CRV415_MODULE_API void CRV415_CALL UserInit(const HostServiceTable *services) {
    (void)services;
}

CRV415_MODULE_API void CRV415_CALL DrawNLI(void) {
    *target = 1;
}

CRV415_MODULE_API void CRV415_CALL DrawBB(void) {}
CRV415_MODULE_API void CRV415_CALL DrawMidpoint(void) {}
CRV415_MODULE_API void CRV415_CALL DrawPolynomial(void) {}
CRV415_MODULE_API void CRV415_CALL DrawSpline(void) {}
CRV415_MODULE_API void CRV415_CALL DrawBSpline(void) {}
