/* The contract header alone, as a C99 module includes it. */
#include <crv415/usercode.h>

void DrawBB(void) {}
