// The contract header alone, as a C++ module includes it: the routines it
// declares keep C linkage when a C++ source defines them.
#include <crv415/usercode.h>

void CRV415_CALL DrawBB(void) {}
