/* A module whose DrawNLI faults, for the Windows scenario: it writes through a bad pointer, or
 * with FAULT_DIVIDE divides by zero, FAULT_RECURSE overflows its stack, FAULT_SPIN computes for
 * ever, FAULT_ABORT calls abort(), FAULT_EXIT exit(3), and FAULT_THREAD starts a thread that
 * writes through the bad pointer and waits for it. */
#include <crv415/usercode.h>

#include <stdlib.h>
#include <windows.h>

static volatile int *target = (int *)4;
static volatile int zero = 0;

static int Deeper(volatile int depth) {
    volatile char frame[256];
    frame[0] = (char)depth;
    return Deeper(depth + 1) + frame[0];
}

static DWORD WINAPI WriteThroughTarget(LPVOID unused) {
    (void)unused;
    *target = 1;
    return 0;
}

CRV415_MODULE_API void CRV415_CALL UserInit(const HostServiceTable *services) {
    (void)services;
}

CRV415_MODULE_API void CRV415_CALL DrawNLI(void) {
#if defined(FAULT_DIVIDE)
    *target = 100 / zero;
#elif defined(FAULT_RECURSE)
    zero = Deeper(0);
#elif defined(FAULT_SPIN)
    for (;;) {
        ++zero;
    }
#elif defined(FAULT_ABORT)
    abort();
#elif defined(FAULT_EXIT)
    exit(3);
#elif defined(FAULT_THREAD)
    HANDLE thread = CreateThread(NULL, 0, WriteThroughTarget, NULL, 0, NULL);
    if (thread) {
        WaitForSingleObject(thread, INFINITE);
    }
#else
    *target = 1;
#endif
}

CRV415_MODULE_API void CRV415_CALL DrawBB(void) {}
CRV415_MODULE_API void CRV415_CALL DrawMidpoint(void) {}
CRV415_MODULE_API void CRV415_CALL DrawPolynomial(void) {}
CRV415_MODULE_API void CRV415_CALL DrawSpline(void) {}
CRV415_MODULE_API void CRV415_CALL DrawBSpline(void) {}
