// Symbols and lines come from elfutils' libdwfl, which reads the module's symbol table and
// DWARF line table, as debuggers do.
#include "usercode/codeplace.h"

#include "usercode/usermodule.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <elfutils/libdwfl.h>
#include <link.h>

#include <memory>

namespace crv415 {

namespace {

struct DwflDeleter {
    void operator()(Dwfl *dwfl) const { dwfl_end(dwfl); }
};

// Only the module's own file is read. The standard search would look for separate debug
// files and, where DEBUGINFOD_URLS is set, ask servers on the network, with the box waiting.
int NoSeparateDebugInfo(Dwfl_Module *, void **, const char *, Dwarf_Addr, const char *,
                        const char *, GElf_Word, char **) {
    return -1;
}

} // namespace

QString DescribeCodePlace(uintptr_t address) {
    Dl_info info{};
    link_map *object = nullptr;
    if (address == 0 ||
        dladdr1(reinterpret_cast<void *>(address), &info, reinterpret_cast<void **>(&object),
                RTLD_DL_LINKMAP) == 0 ||
        !object || !info.dli_fname ||
        !UserModule::IsPrivateCopy(QFile::decodeName(info.dli_fname))) {
        return {};
    }
    return DescribeCodePlaceIn(QFile::decodeName(info.dli_fname), object->l_addr, address);
}

QString DescribeCodePlaceIn(const QString &path, uintptr_t loadBase, uintptr_t address) {
    if (address == 0 || path.isEmpty()) {
        return {};
    }
    static const Dwfl_Callbacks callbacks{nullptr, NoSeparateDebugInfo,
                                          dwfl_offline_section_address, nullptr};
    const std::unique_ptr<Dwfl, DwflDeleter> session(dwfl_begin(&callbacks));
    if (!session) {
        return {};
    }
    const QByteArray file = QFile::encodeName(path);
    dwfl_report_begin(session.get());
    Dwfl_Module *module =
        dwfl_report_elf(session.get(), "module", file.constData(), -1, loadBase, false);
    dwfl_report_end(session.get(), nullptr, nullptr);
    if (!module) {
        return {};
    }
    Dwarf_Addr low = 0;
    Dwarf_Addr high = 0;
    dwfl_module_info(module, nullptr, &low, &high, nullptr, nullptr, nullptr, nullptr);
    if (address < low || address >= high) {
        return {};
    }
    GElf_Off offset = 0;
    GElf_Sym symbol{};
    const char *name =
        dwfl_module_addrinfo(module, address, &offset, &symbol, nullptr, nullptr, nullptr);
    if (!name) {
        return {};
    }
    QString place =
        QStringLiteral("at %1+0x%2").arg(DemangledName(name), QString::number(offset, 16));
    int line = 0;
    const char *source = nullptr;
    if (Dwfl_Line *entry = dwfl_module_getsrc(module, address)) {
        source = dwfl_lineinfo(entry, nullptr, &line, nullptr, nullptr, nullptr);
    }
    if (source && line > 0) {
        place += QStringLiteral(" (%1:%2)")
                     .arg(QFileInfo(QFile::decodeName(source)).fileName())
                     .arg(line);
    }
    return place;
}

} // namespace crv415
