/*
 * Reads the dynamic linker's library path for the module search, and judges from a file's bytes
 * alone, without loading it, whether it can be a module for this program. InspectModuleBytes()
 * sorts out files by their first bytes and leaves the rest to InspectElf(), which goes from the
 * header to the segments and on to the dynamic tables and stops at the first reason to refuse.
 * ExportedNames() runs the same inspection first, so names are read only from a file that passed
 * it. In a build for a system without ELF the folders and the names stay empty.
 */
#include "usercode/modulefile.h"

#include "usercode/elffile.h"

#include <crv415/usercode.h>

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#if defined(__ELF__)
#include <link.h>
#endif

#include <cstring>
#include <optional>
#include <vector>

namespace crv415 {

QStringList SystemLibraryFolders() {
    QStringList folders;
#if defined(__ELF__)
    // A null name gives a handle to the program itself, whose library path is the one wanted;
    // dlclose() below only gives the reference back.
    void *program = dlopen(nullptr, RTLD_NOW);
    if (!program) {
        return folders;
    }
    // The length of the list is not known beforehand, so the first dlinfo() call asks only for the
    // size in bytes of the structure with its entries and strings.
    Dl_serinfo size{};
    if (dlinfo(program, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
        // Elements of max_align_t keep the buffer aligned for Dl_serinfo. The division rounds down
        // and the 1 makes up for it: with 16-byte elements, 100 bytes need 7 elements, which hold
        // 112.
        std::vector<std::max_align_t> storage(size.dls_size / sizeof(std::max_align_t) + 1);
        auto *info = reinterpret_cast<Dl_serinfo *>(storage.data());
        *info = size;
        // RTLD_DI_SERINFO expects dls_size and dls_cnt to be set already in the very buffer it
        // fills, hence the second size request on that buffer.
        if (dlinfo(program, RTLD_DI_SERINFOSIZE, info) == 0 &&
            dlinfo(program, RTLD_DI_SERINFO, info) == 0) {
            for (unsigned i = 0; i < info->dls_cnt; ++i) {
                // dls_name points into the buffer, so the name is turned into a QString of its own
                // before the buffer goes.
                folders.append(QFile::decodeName(info->dls_serpath[i].dls_name));
            }
        }
    }
    dlclose(program);
#endif
    return folders;
}

namespace {

#if defined(__ELF__)

// The machine this program's code is for, or EM_NONE where it is not known here.
constexpr int kOwnMachine =
#if defined(__x86_64__)
    EM_X86_64;
#elif defined(__aarch64__)
    EM_AARCH64;
#elif defined(__i386__)
    EM_386;
#elif defined(__arm__)
    EM_ARM;
#elif defined(__riscv)
    EM_RISCV;
#elif defined(__powerpc64__)
    EM_PPC64;
#elif defined(__s390x__)
    EM_S390;
#else
    EM_NONE;
#endif

QString MachineName(int machine, int elfClass) {
    switch (machine) {
    case EM_X86_64:
        return QStringLiteral("x86-64");
    case EM_386:
        return QStringLiteral("32-bit x86");
    case EM_AARCH64:
        return QStringLiteral("AArch64");
    case EM_ARM:
        return QStringLiteral("32-bit ARM");
    case EM_RISCV:
        // RISC-V has one machine number for both widths, so only the ELF class tells them apart.
        return elfClass == ELFCLASS64 ? QStringLiteral("64-bit RISC-V")
                                      : QStringLiteral("32-bit RISC-V");
    case EM_PPC64:
        return QStringLiteral("64-bit PowerPC");
    case EM_PPC:
        return QStringLiteral("32-bit PowerPC");
    case EM_S390:
        return QStringLiteral("IBM Z");
    case EM_MIPS:
        return QStringLiteral("MIPS");
    case EM_SPARCV9:
        return QStringLiteral("SPARC");
    case 258:
        return QStringLiteral("LoongArch");
    default:
        return QStringLiteral("machine type %1").arg(machine);
    }
}

QString InspectElf(const QByteArray &file) {
    const ElfFile elf(file);
    const std::optional<ElfHeader> header = elf.Header();
    if (!header) {
        return elf.HeaderCut() ? QStringLiteral("not a shared library (the file is too short)")
                               : QStringLiteral("damaged: its ELF header is unusable");
    }
    constexpr int kOwnClass = __ELF_NATIVE_CLASS == 64 ? ELFCLASS64 : ELFCLASS32;
    constexpr int kOwnData = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB;
    if (header->byteOrder != kOwnData) {
        return QStringLiteral("built for a machine of the other byte order");
    }
    // The class is compared too, since a machine number can cover both widths: a 32-bit RISC-V
    // file is refused by a 64-bit RISC-V program.
    if (kOwnMachine != EM_NONE &&
        (header->machine != kOwnMachine || header->elfClass != kOwnClass)) {
        return QStringLiteral("built for %1; this program runs %2 code")
            .arg(MachineName(header->machine, header->elfClass),
                 MachineName(kOwnMachine, kOwnClass));
    }
    // Still to be tested where kOwnMachine is EM_NONE, as the comparison above is then skipped.
    if (header->elfClass != kOwnClass) {
        return QStringLiteral("built for %1-bit code; this program runs %2-bit code")
            .arg(header->elfClass == ELFCLASS64 ? 64 : 32)
            .arg(__ELF_NATIVE_CLASS);
    }
    switch (header->type) {
    case ET_DYN:
        break;
    case ET_EXEC:
        return QStringLiteral("not a shared library (a program; build it with -shared)");
    case ET_REL:
        return QStringLiteral("not a shared library (an object file; link it with -shared)");
    default:
        return QStringLiteral("not a shared library (ELF file type %1)").arg(header->type);
    }
    // Comes before the dynamic section is looked at, so that a file cut short is called incomplete
    // rather than damaged.
    if (!elf.SegmentsWithinFile()) {
        return QStringLiteral("incomplete: the file ends inside its code (is it still being "
                              "written?)");
    }
    // The dynamic loader trusts the dynamic section and the symbol table it points to without
    // checks of its own: a damaged one (a file cut or zeroed by a failed copy) can crash it, in
    // the middle of loading or in a later symbol lookup.
    if (!elf.HasDynamicSection()) {
        return QStringLiteral("not a shared library (it has no dynamic section)");
    }
    if (!elf.DynamicTablesUsable()) {
        return QStringLiteral("damaged: its dynamic section is unusable");
    }
    // A module that exports its routines defines at least one named symbol.
    if (!elf.DefinesNamedSymbol()) {
        return QStringLiteral("damaged: its symbol table is unusable");
    }
    return {};
}

#endif

} // namespace

QStringList ExportedNames(const QByteArray &bytes) {
#if defined(__ELF__)
    if (InspectModuleBytes(bytes).isEmpty()) {
        return ElfFile(bytes).ExportedNames();
    }
#else
    Q_UNUSED(bytes);
#endif
    return {};
}

QString InspectModuleBytes(const QByteArray &bytes) {
    if (bytes.startsWith("MZ")) {
        return QStringLiteral("not a shared library of this system (a Windows DLL)");
    }
#if defined(__ELF__)
    // The comparison below reads SELFMAG bytes, which is four; an empty or three-byte file ends
    // here.
    if (bytes.size() < SELFMAG) {
        return QStringLiteral("not a shared library (the file is too short)");
    }
    if (std::memcmp(bytes.constData(), ELFMAG, SELFMAG) != 0) {
        return QStringLiteral("not a shared library");
    }
    return InspectElf(bytes);
#else
    Q_UNUSED(bytes);
    return {};
#endif
}

} // namespace crv415
