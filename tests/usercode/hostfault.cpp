// A program that makes one guarded call and then faults in its own code, the way the
// program's own bug would: the guard must let that end the process with the fault's signal.
//
//   hostfault null-write | abort | raise-fpe | contained
#include "usercode/moduleguard.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The undefined-behaviour sanitizer would report the store and end the program itself; the
// fault must happen as it does in a build without it.
__attribute__((no_sanitize("undefined"))) void NullWrite() {
    int *volatile target = nullptr;
    *target = 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        return 2;
    }
    const char *kind = argv[1];
    crv415::SetModuleTimeout(0);
    // Installs the handlers, as the first call into a module does.
    const auto harmless = crv415::CallModule([] {});
    if (harmless) {
        return 3;
    }
    if (std::strcmp(kind, "contained") == 0) {
        const auto fault = crv415::CallModule([] { NullWrite(); });
        std::puts(fault ? qPrintable(fault->cause) : "no fault");
        return fault ? 0 : 4;
    }
    if (std::strcmp(kind, "null-write") == 0) {
        NullWrite();
    } else if (std::strcmp(kind, "abort") == 0) {
        std::abort();
    } else if (std::strcmp(kind, "raise-fpe") == 0) {
        std::raise(SIGFPE);
    }
    return 5;
}
