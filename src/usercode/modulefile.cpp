#include "usercode/modulefile.h"

#include <crv415/usercode.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#if defined(__ELF__)
#include <link.h>
#endif

#include <cstring>
#include <vector>

namespace crv415 {

namespace {

QStringList LinkerLibraryPath() {
    QStringList folders;
#if defined(__ELF__)
    void *program = dlopen(nullptr, RTLD_NOW);
    if (!program) {
        return folders;
    }
    Dl_serinfo size{};
    if (dlinfo(program, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
        std::vector<std::max_align_t> storage(size.dls_size / sizeof(std::max_align_t) + 1);
        auto *info = reinterpret_cast<Dl_serinfo *>(storage.data());
        *info = size;
        if (dlinfo(program, RTLD_DI_SERINFOSIZE, info) == 0 &&
            dlinfo(program, RTLD_DI_SERINFO, info) == 0) {
            for (unsigned i = 0; i < info->dls_cnt; ++i) {
                folders.append(QFile::decodeName(info->dls_serpath[i].dls_name));
            }
        }
    }
    dlclose(program);
#endif
    return folders;
}

QStringList ProgramFolders() {
    const QDir program(QCoreApplication::applicationDirPath());
    return {program.path(), QDir::cleanPath(program.filePath(QStringLiteral("../lib/crv415")))};
}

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

// A loadable segment that runs past the end of the file makes the dynamic linker map pages
// that do not exist, and the first touch raises SIGBUS inside dlopen; a build or copy that is
// still writing the file looks like that.
bool SegmentsWithinFile(const QByteArray &file, const ElfW(Ehdr) & header) {
    const auto size = static_cast<quint64>(file.size());
    const quint64 tableSize = quint64(header.e_phnum) * sizeof(ElfW(Phdr));
    if (header.e_phoff > size || tableSize > size - header.e_phoff) {
        return false;
    }
    for (quint64 i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        std::memcpy(&segment, file.constData() + header.e_phoff + i * sizeof segment,
                    sizeof segment);
        if (segment.p_type == PT_LOAD &&
            (segment.p_offset > size || segment.p_filesz > size - segment.p_offset)) {
            return false;
        }
    }
    return true;
}

QString InspectElf(const QByteArray &file) {
    ElfW(Ehdr) header;
    if (static_cast<size_t>(file.size()) < sizeof header) {
        return QStringLiteral("not a shared library (the file is too short)");
    }
    std::memcpy(&header, file.constData(), sizeof header);
    constexpr unsigned char kOwnClass = __ELF_NATIVE_CLASS == 64 ? ELFCLASS64 : ELFCLASS32;
    constexpr unsigned char kOwnData = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB;
    if (header.e_ident[EI_DATA] != kOwnData) {
        return QStringLiteral("built for a machine of the other byte order");
    }
    // e_machine sits at the same place in both classes.
    const int machine = header.e_machine;
    const int elfClass = header.e_ident[EI_CLASS];
    if (kOwnMachine != EM_NONE && (machine != kOwnMachine || elfClass != kOwnClass)) {
        return QStringLiteral("built for %1; this program runs %2 code")
            .arg(MachineName(machine, elfClass), MachineName(kOwnMachine, kOwnClass));
    }
    if (elfClass != kOwnClass) {
        return QStringLiteral("built for %1-bit code; this program runs %2-bit code")
            .arg(elfClass == ELFCLASS64 ? 64 : 32)
            .arg(__ELF_NATIVE_CLASS);
    }
    switch (header.e_type) {
    case ET_DYN:
        break;
    case ET_EXEC:
        return QStringLiteral("not a shared library (a program; build it with -shared)");
    case ET_REL:
        return QStringLiteral("not a shared library (an object file; link it with -shared)");
    default:
        return QStringLiteral("not a shared library (ELF file type %1)").arg(header.e_type);
    }
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || !SegmentsWithinFile(file, header)) {
        return QStringLiteral("incomplete: the file ends inside its code (is it still being "
                              "written?)");
    }
    return {};
}

#endif

} // namespace

QStringList ModuleSearchFolders() {
    return ProgramFolders() + LinkerLibraryPath();
}

QString FindModuleFile(const ModuleLocation &location) {
    if (location.explicitPath) {
        return *location.explicitPath;
    }
    for (const QString &folder : ModuleSearchFolders()) {
        const QFileInfo candidate(QDir(folder), kModuleFileName);
        if (candidate.isFile()) {
            return candidate.filePath();
        }
    }
    return {};
}

QString WatchedModuleFile(const ModuleLocation &location) {
    const QString found = FindModuleFile(location);
    return found.isEmpty() ? QDir(ProgramFolders().front()).filePath(kModuleFileName) : found;
}

QString InspectModuleBytes(const QByteArray &bytes) {
    if (bytes.startsWith("MZ")) {
        return QStringLiteral("not a shared library of this system (a Windows DLL)");
    }
#if defined(__ELF__)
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

QString NotFoundReason(const ModuleLocation &location) {
    if (location.explicitPath) {
        return QStringLiteral("not found");
    }
    QStringList places = ProgramFolders();
    places.append(QStringLiteral("the system's library path"));
    return QStringLiteral("not found; looked in: ") + places.join(QStringLiteral(", "));
}

} // namespace crv415
