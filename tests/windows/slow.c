/* A module whose DrawNLI waits 2 s before it returns, for the Windows scenario: meanwhile the
 * window answers and shows that the routine is running. */
#include <crv415/usercode.h>

#include <windows.h>

CRV415_MODULE_API void CRV415_CALL UserInit(const HostServiceTable *services) {
    (void)services;
}

CRV415_MODULE_API void CRV415_CALL DrawNLI(void) {
    Sleep(2000);
}
CRV415_MODULE_API void CRV415_CALL DrawBB(void) {}
CRV415_MODULE_API void CRV415_CALL DrawMidpoint(void) {}
CRV415_MODULE_API void CRV415_CALL DrawPolynomial(void) {}
CRV415_MODULE_API void CRV415_CALL DrawSpline(void) {}
CRV415_MODULE_API void CRV415_CALL DrawBSpline(void) {}
