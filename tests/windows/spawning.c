/* A module whose UserInit starts a process that would outlive it (a ping of 120 s, whose
 * command line carries the marker the scenario looks for), for the Windows box: the box's job
 * ends it with the module's process. */
#include <crv415/usercode.h>

#include <windows.h>

CRV415_MODULE_API void CRV415_CALL UserInit(const HostServiceTable *services) {
    (void)services;
    char command[] = "C:\\windows\\system32\\ping.exe -n 120 -w 1000 127.0.0.120";
    STARTUPINFOA startup = {0};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started;
    if (CreateProcessA(NULL, command, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &started)) {
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
    }
}

CRV415_MODULE_API void CRV415_CALL DrawNLI(void) {}
