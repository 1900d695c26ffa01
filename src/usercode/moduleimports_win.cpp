// The Windows counterpart of moduleexports_unix.cpp. A DLL calls the C runtime's exit
// functions through its import table, which the program cannot stand in for by exporting
// functions of the same name; so the loaded module's own table is rewritten: its entries for
// exit(), _exit(), _Exit() and quick_exit() of the C runtime point at the functions below,
// which return to the guard while a call runs and end the process as the C runtime would
// otherwise. Not covered: the exit functions called by a DLL the module uses, or found with
// GetProcAddress.
#include "usercode/moduleimports.h"

#include "usercode/moduleguard.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace crv415 {

namespace {

using ExitFunction = void (*)(int);

ExitFunction RuntimeFunction(const char *name) {
    static const HMODULE runtime = GetModuleHandleW(L"msvcrt.dll");
    return runtime ? reinterpret_cast<ExitFunction>(
                         reinterpret_cast<void *>(GetProcAddress(runtime, name)))
                   : nullptr;
}

template <const char *Name>
[[noreturn]] void StandIn(int status) {
    guard::LeaveForExit(Name, status);
    if (const ExitFunction real = RuntimeFunction(Name)) {
        real(status);
    }
    std::abort();
}

constexpr char kExit[] = "exit";
constexpr char kUnderscoreExit[] = "_exit";
constexpr char kCapitalExit[] = "_Exit";
constexpr char kQuickExit[] = "quick_exit";

struct StandInFor {
    const char *name;
    ExitFunction function;
};
constexpr StandInFor kStandIns[] = {{kExit, StandIn<kExit>},
                                    {kUnderscoreExit, StandIn<kUnderscoreExit>},
                                    {kCapitalExit, StandIn<kCapitalExit>},
                                    {kQuickExit, StandIn<kQuickExit>}};

// The C runtimes a MinGW or Visual Studio module imports its exit functions from.
bool IsRuntime(const char *dll) {
    return _stricmp(dll, "msvcrt.dll") == 0 || _stricmp(dll, "ucrtbase.dll") == 0 ||
           _strnicmp(dll, "api-ms-win-crt-", 15) == 0;
}

void Replace(void **slot, void *function) {
    DWORD previous = 0;
    if (VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &previous)) {
        *slot = function;
        VirtualProtect(slot, sizeof *slot, previous, &previous);
    }
}

} // namespace

void StandInForExitFunctions(void *library) {
    auto *base = static_cast<unsigned char *>(library);
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS64 *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0) {
        return;
    }
    for (auto *import =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(base + directory.VirtualAddress);
         import->Name != 0; ++import) {
        if (!IsRuntime(reinterpret_cast<const char *>(base + import->Name)) ||
            import->OriginalFirstThunk == 0) {
            continue;
        }
        const auto *names =
            reinterpret_cast<const IMAGE_THUNK_DATA64 *>(base + import->OriginalFirstThunk);
        auto **entries = reinterpret_cast<void **>(base + import->FirstThunk);
        for (size_t i = 0; names[i].u1.AddressOfData != 0; ++i) {
            if (IMAGE_SNAP_BY_ORDINAL64(names[i].u1.Ordinal)) {
                continue;
            }
            const auto *byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + names[i].u1.AddressOfData);
            for (const StandInFor &standIn : kStandIns) {
                if (std::strcmp(reinterpret_cast<const char *>(byName->Name), standIn.name) == 0) {
                    Replace(&entries[i], reinterpret_cast<void *>(standIn.function));
                }
            }
        }
    }
}

} // namespace crv415
