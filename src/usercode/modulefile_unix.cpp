#include "usercode/modulefile.h"

#include <crv415/usercode.h>

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#if defined(__ELF__)
#include <link.h>
#endif

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace crv415 {

QStringList SystemLibraryFolders() {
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

template <typename T>
bool ReadAt(const QByteArray &file, quint64 offset, T *value) {
    const auto size = static_cast<quint64>(file.size());
    if (offset > size || sizeof(T) > size - offset) {
        return false;
    }
    std::memcpy(value, file.constData() + offset, sizeof(T));
    return true;
}

std::vector<ElfW(Phdr)> Segments(const QByteArray &file, const ElfW(Ehdr) & header) {
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    for (quint64 i = 0; i < header.e_phnum; ++i) {
        ReadAt(file, header.e_phoff + i * sizeof(ElfW(Phdr)), &segments[i]);
    }
    return segments;
}

// Where in the file the loader finds what lies at address once loaded; nullopt for an
// address no loaded segment takes from the file.
std::optional<quint64> FileOffset(const std::vector<ElfW(Phdr)> &segments, quint64 address) {
    for (const ElfW(Phdr) & segment : segments) {
        if (segment.p_type == PT_LOAD && address >= segment.p_vaddr &&
            address - segment.p_vaddr < segment.p_filesz) {
            return segment.p_offset + (address - segment.p_vaddr);
        }
    }
    return std::nullopt;
}

// Where the dynamic symbol table and its string table lie in the file.
struct DynamicTables {
    quint64 symbols = 0;
    quint64 strings = 0;
    quint64 stringsSize = 0;

    // The symbol table ends where the string table begins in every file a linker writes.
    quint64 SymbolsEnd(const QByteArray &file) const {
        return strings > symbols ? strings : static_cast<quint64>(file.size());
    }
};

// The tables the dynamic section points to; nullopt, with the reason, when the section or
// the tables are unusable.
std::optional<DynamicTables> FindDynamicTables(const QByteArray &file, const ElfW(Ehdr) & header,
                                               QString *reason) {
    const std::vector<ElfW(Phdr)> segments = Segments(file, header);
    const auto dynamic = std::find_if(segments.begin(), segments.end(),
                                      [](const ElfW(Phdr) & s) { return s.p_type == PT_DYNAMIC; });
    if (dynamic == segments.end()) {
        *reason = QStringLiteral("not a shared library (it has no dynamic section)");
        return std::nullopt;
    }
    *reason = QStringLiteral("damaged: its dynamic section is unusable");
    std::optional<quint64> symbols;
    std::optional<quint64> strings;
    quint64 stringsSize = 0;
    bool hashed = false;
    bool ended = false;
    for (quint64 at = 0; !ended && at + sizeof(ElfW(Dyn)) <= dynamic->p_filesz;
         at += sizeof(ElfW(Dyn))) {
        ElfW(Dyn) entry;
        if (!ReadAt(file, dynamic->p_offset + at, &entry)) {
            return std::nullopt;
        }
        switch (entry.d_tag) {
        case DT_NULL:
            ended = true;
            break;
        case DT_SYMTAB:
            symbols = FileOffset(segments, entry.d_un.d_ptr);
            break;
        case DT_STRTAB:
            strings = FileOffset(segments, entry.d_un.d_ptr);
            break;
        case DT_STRSZ:
            stringsSize = entry.d_un.d_val;
            break;
        case DT_HASH:
        case DT_GNU_HASH:
            hashed = FileOffset(segments, entry.d_un.d_ptr).has_value();
            break;
        default:
            break;
        }
    }
    if (!ended || !symbols || !strings || !hashed || stringsSize == 0 ||
        *strings + stringsSize > static_cast<quint64>(file.size())) {
        return std::nullopt;
    }
    reason->clear();
    return DynamicTables{*symbols, *strings, stringsSize};
}

// Calls visit with every symbol the file defines, the empty first one left out.
template <typename Visit>
void ForEachDefinedSymbol(const QByteArray &file, const DynamicTables &tables, Visit visit) {
    const quint64 end = tables.SymbolsEnd(file);
    for (quint64 at = tables.symbols + sizeof(ElfW(Sym)); at + sizeof(ElfW(Sym)) <= end;
         at += sizeof(ElfW(Sym))) {
        ElfW(Sym) symbol;
        if (!ReadAt(file, at, &symbol)) {
            return;
        }
        if (symbol.st_name != 0 && symbol.st_name < tables.stringsSize &&
            symbol.st_shndx != SHN_UNDEF && !visit(symbol)) {
            return;
        }
    }
}

// The dynamic loader trusts the dynamic section and the symbol table it points to without
// checks of its own: a damaged one (a file cut or zeroed by a failed copy) can crash it, in
// the middle of loading or in a later symbol lookup. Empty when both are usable.
QString InspectDynamicTables(const QByteArray &file, const ElfW(Ehdr) & header) {
    QString reason;
    const auto tables = FindDynamicTables(file, header, &reason);
    if (!tables) {
        return reason;
    }
    // A module that exports its routines defines at least one named symbol.
    bool named = false;
    ForEachDefinedSymbol(file, *tables, [&named](const ElfW(Sym) &) {
        named = true;
        return false;
    });
    return named ? QString() : QStringLiteral("damaged: its symbol table is unusable");
}

// The names of the functions and objects the file exports, for files InspectElf accepts.
QStringList DynamicExports(const QByteArray &file) {
    ElfW(Ehdr) header;
    std::memcpy(&header, file.constData(), sizeof header);
    QString reason;
    const auto tables = FindDynamicTables(file, header, &reason);
    QStringList names;
    if (!tables) {
        return names;
    }
    ForEachDefinedSymbol(file, *tables, [&](const ElfW(Sym) & symbol) {
        const int binding = ELF64_ST_BIND(symbol.st_info);
        const int type = ELF64_ST_TYPE(symbol.st_info);
        if ((binding == STB_GLOBAL || binding == STB_WEAK) &&
            (type == STT_FUNC || type == STT_OBJECT) &&
            ELF64_ST_VISIBILITY(symbol.st_other) == STV_DEFAULT) {
            const char *start = file.constData() + tables->strings + symbol.st_name;
            const auto length = qstrnlen(start, tables->stringsSize - symbol.st_name);
            names.append(QString::fromLatin1(start, static_cast<qsizetype>(length)));
        }
        return true;
    });
    return names;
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
    return InspectDynamicTables(file, header);
}

#endif

} // namespace

QStringList ExportedNames(const QByteArray &bytes) {
#if defined(__ELF__)
    if (InspectModuleBytes(bytes).isEmpty()) {
        return DynamicExports(bytes);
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
