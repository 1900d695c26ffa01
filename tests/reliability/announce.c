/* A module that tells which of its copies the program loaded. Its UserInit
 * sets the caption to the copy's name, prints the name on standard output and
 * ends the module's process at once with exit code 0, so that no routine of it
 * runs after. The guard contains the C library's exit functions called from a
 * module, so the module makes the system call itself. */
#define _GNU_SOURCE

#include <crv415/usercode.h>

#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

void UserInit(const HostServiceTable *services) {
    services->SetCaption(ANNOUNCE_NAME);
    printf("loaded " ANNOUNCE_NAME "\n");
    fflush(stdout);
    syscall(SYS_exit_group, 0);
}

/* Every routine is there, so that the program reaches UserInit without a
 * message box about a missing one. */
void DrawNLI(void) {}
void DrawBB(void) {}
void DrawMidpoint(void) {}
void DrawPolynomial(void) {}
void DrawSpline(void) {}
void DrawBSpline(void) {}
