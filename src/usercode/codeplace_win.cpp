// Symbols and lines through DbgHelp, which reads a module's PDB and, in Wine's DbgHelp, the
// DWARF that MinGW writes into the DLL (up to version 4: -gdwarf-4). Where DbgHelp finds no
// symbol, the export table still names the exported routine the address follows.
#include "usercode/codeplace.h"

#include "usercode/peimage.h"
#include "usercode/usermodule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <windows.h>

#include <dbghelp.h>

namespace crv415 {

namespace {

// DbgHelp keeps one state per process; only the guarded thread asks, after a fault.
bool StartSymbols() {
    static const bool started = [] {
        SymSetOptions(SYMOPT_UNDNAME | SYMOPT_LOAD_LINES | SYMOPT_FAIL_CRITICAL_ERRORS |
                      SYMOPT_NO_PROMPTS);
        // No search path and no symbol servers: only the module's own file and what lies
        // beside it are read, so that the box never waits for the network.
        return SymInitializeW(GetCurrentProcess(), L"", FALSE) != FALSE;
    }();
    return started;
}

// The nearest export at or below the address, read from the module's file: "at DrawBB+0x46".
QString NearestExport(const QString &path, uintptr_t base, uintptr_t address) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const auto image = ReadPeImage(file.readAll());
    if (!std::holds_alternative<PeImage>(image)) {
        return {};
    }
    const PeImage &read = std::get<PeImage>(image);
    const uintptr_t offset = address - base;
    qsizetype best = -1;
    for (qsizetype i = 0; i < read.exportAddresses.size(); ++i) {
        if (read.exportAddresses[i] <= offset &&
            (best < 0 || read.exportAddresses[i] > read.exportAddresses[best])) {
            best = i;
        }
    }
    if (best < 0) {
        return {};
    }
    return QStringLiteral("at %1+0x%2")
        .arg(read.exports[best], QString::number(offset - read.exportAddresses[best], 16));
}

} // namespace

QString DescribeCodePlace(uintptr_t address) {
    HMODULE module = nullptr;
    if (address == 0 || !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                            reinterpret_cast<LPCWSTR>(address), &module)) {
        return {};
    }
    wchar_t name[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(module, name, DWORD(std::size(name)));
    if (length == 0 || length >= std::size(name) ||
        !UserModule::IsPrivateCopy(
            QDir::fromNativeSeparators(QString::fromWCharArray(name, length)))) {
        return {};
    }
    const QString path = QString::fromWCharArray(name, length);
    const HANDLE process = GetCurrentProcess();
    const auto base = reinterpret_cast<DWORD64>(module);
    // A module reloaded at the same address is another file: what was read is dropped first.
    if (!StartSymbols()) {
        return NearestExport(path, base, address);
    }
    SymUnloadModule64(process, base);
    if (SymLoadModuleExW(process, nullptr, name, nullptr, base, 0, nullptr, 0) == 0) {
        return NearestExport(path, base, address);
    }
    alignas(SYMBOL_INFOW) char storage[sizeof(SYMBOL_INFOW) + 256 * sizeof(wchar_t)] = {};
    auto *symbol = reinterpret_cast<SYMBOL_INFOW *>(storage);
    symbol->SizeOfStruct = sizeof(SYMBOL_INFOW);
    symbol->MaxNameLen = 255;
    DWORD64 offset = 0;
    if (!SymFromAddrW(process, address, &offset, symbol)) {
        return NearestExport(path, base, address);
    }
    QString place = QStringLiteral("at %1+0x%2")
                        .arg(QString::fromWCharArray(symbol->Name, qsizetype(symbol->NameLen)),
                             QString::number(offset, 16));
    IMAGEHLP_LINEW64 line{};
    line.SizeOfStruct = sizeof line;
    DWORD column = 0;
    if (SymGetLineFromAddrW64(process, address, &column, &line) && line.FileName &&
        line.LineNumber > 0) {
        place +=
            QStringLiteral(" (%1:%2)")
                .arg(QFileInfo(QDir::fromNativeSeparators(QString::fromWCharArray(line.FileName)))
                         .fileName())
                .arg(line.LineNumber);
    }
    return place;
}

// The place of a fault in a module of another process (a thread's, told by that process): not
// read on Windows, where a crashing thread's fault is not told in a line yet.
QString DescribeCodePlaceIn(const QString &, uintptr_t, uintptr_t) {
    return {};
}

} // namespace crv415
