#include "usercode/origindependencies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstring>
#include <optional>

#if defined(__ELF__)
#include <link.h>
#endif

namespace crv415 {

namespace {

#if defined(__ELF__)

// What the dynamic section of an ELF file asks of the dynamic linker.
struct DynamicNeeds {
    QList<QByteArray> needed;
    QList<QByteArray> runPath;
};

template <typename T>
std::optional<T> ReadAt(const QByteArray &file, quint64 offset) {
    if (offset > quint64(file.size()) || sizeof(T) > quint64(file.size()) - offset) {
        return std::nullopt;
    }
    T value;
    std::memcpy(&value, file.constData() + offset, sizeof value);
    return value;
}

// The file offset of a virtual address inside a loadable segment.
std::optional<quint64> FileOffset(const QByteArray &file, const ElfW(Ehdr) & header,
                                  quint64 address) {
    for (quint64 i = 0; i < header.e_phnum; ++i) {
        const auto segment = ReadAt<ElfW(Phdr)>(file, header.e_phoff + i * sizeof(ElfW(Phdr)));
        if (!segment) {
            return std::nullopt;
        }
        if (segment->p_type == PT_LOAD && address >= segment->p_vaddr &&
            address - segment->p_vaddr < segment->p_filesz) {
            return segment->p_offset + (address - segment->p_vaddr);
        }
    }
    return std::nullopt;
}

// The NUL-terminated string at offset of the string table, which must end inside the table.
std::optional<QByteArray> StringAt(const QByteArray &file, quint64 table, quint64 tableSize,
                                   quint64 offset) {
    if (offset >= tableSize || table > quint64(file.size()) ||
        tableSize > quint64(file.size()) - table) {
        return std::nullopt;
    }
    const char *start = file.constData() + table + offset;
    const void *end = std::memchr(start, '\0', tableSize - offset);
    if (!end) {
        return std::nullopt;
    }
    return QByteArray(start, static_cast<const char *>(end) - start);
}

std::optional<DynamicNeeds> ReadDynamicNeeds(const QByteArray &file) {
    const auto header = ReadAt<ElfW(Ehdr)>(file, 0);
    constexpr unsigned char kOwnClass = __ELF_NATIVE_CLASS == 64 ? ELFCLASS64 : ELFCLASS32;
    if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
        header->e_ident[EI_CLASS] != kOwnClass || header->e_phentsize != sizeof(ElfW(Phdr))) {
        return std::nullopt;
    }
    std::optional<ElfW(Phdr)> dynamic;
    for (quint64 i = 0; i < header->e_phnum && !dynamic; ++i) {
        const auto segment = ReadAt<ElfW(Phdr)>(file, header->e_phoff + i * sizeof(ElfW(Phdr)));
        if (!segment) {
            return std::nullopt;
        }
        if (segment->p_type == PT_DYNAMIC) {
            dynamic = segment;
        }
    }
    if (!dynamic) {
        return std::nullopt;
    }
    QList<quint64> needed;
    QList<quint64> runPath;
    quint64 tableAddress = 0;
    quint64 tableSize = 0;
    for (quint64 at = 0; at + sizeof(ElfW(Dyn)) <= dynamic->p_filesz; at += sizeof(ElfW(Dyn))) {
        const auto entry = ReadAt<ElfW(Dyn)>(file, dynamic->p_offset + at);
        if (!entry || entry->d_tag == DT_NULL) {
            break;
        }
        switch (entry->d_tag) {
        case DT_NEEDED:
            needed.append(entry->d_un.d_val);
            break;
        case DT_RPATH:
        case DT_RUNPATH:
            runPath.append(entry->d_un.d_val);
            break;
        case DT_STRTAB:
            tableAddress = entry->d_un.d_ptr;
            break;
        case DT_STRSZ:
            tableSize = entry->d_un.d_val;
            break;
        default:
            break;
        }
    }
    const auto table = FileOffset(file, *header, tableAddress);
    if (!table) {
        return std::nullopt;
    }
    DynamicNeeds needs;
    for (const quint64 offset : needed) {
        if (const auto name = StringAt(file, *table, tableSize, offset)) {
            needs.needed.append(*name);
        }
    }
    for (const quint64 offset : runPath) {
        if (const auto path = StringAt(file, *table, tableSize, offset)) {
            needs.runPath += path->split(':');
        }
    }
    return needs;
}

// The part of a run path entry after a leading $ORIGIN or ${ORIGIN}: "" or "/lib"; nothing
// for an entry that does not start there.
std::optional<QString> AfterOrigin(const QByteArray &entry) {
    for (const char *name : {"$ORIGIN", "${ORIGIN}"}) {
        const QByteArray origin(name);
        if (entry.startsWith(origin) &&
            (entry.size() == origin.size() || entry.at(origin.size()) == '/')) {
            return QFile::decodeName(entry.mid(origin.size()));
        }
    }
    return std::nullopt;
}

#endif

} // namespace

QList<QByteArray> NeededLibraries(const QByteArray &module) {
#if defined(__ELF__)
    const std::optional<DynamicNeeds> needs = ReadDynamicNeeds(module);
    return needs ? needs->needed : QList<QByteArray>();
#else
    Q_UNUSED(module);
    return {};
#endif
}

QList<OriginDependency> FindOriginDependencies(const QByteArray &module, const QString &folder) {
    QList<OriginDependency> found;
#if defined(__ELF__)
    // Files to read, each with its folder relative to the module's.
    QList<std::pair<QByteArray, QString>> pending{{module, QString()}};
    QSet<QString> seen;
    while (!pending.isEmpty()) {
        const auto [bytes, relativeFolder] = pending.takeFirst();
        const auto needs = ReadDynamicNeeds(bytes);
        if (!needs) {
            continue;
        }
        for (const QByteArray &name : needs->needed) {
            if (name.isEmpty() || name.contains('/')) {
                continue;
            }
            for (const QByteArray &entry : needs->runPath) {
                const auto rest = AfterOrigin(entry);
                if (!rest) {
                    continue;
                }
                const QString relativePath =
                    QDir::cleanPath(QDir(relativeFolder)
                                        .filePath(QStringLiteral(".") + *rest + QLatin1Char('/') +
                                                  QFile::decodeName(name)));
                const QString file = QDir::cleanPath(QDir(folder).filePath(relativePath));
                if (!QFileInfo(file).isFile()) {
                    continue;
                }
                if (!seen.contains(relativePath)) {
                    seen.insert(relativePath);
                    found.append({file, relativePath});
                    QFile library(file);
                    if (library.open(QIODevice::ReadOnly)) {
                        pending.append({library.readAll(), QFileInfo(relativePath).path()});
                    }
                }
                break;
            }
        }
    }
#else
    Q_UNUSED(module);
    Q_UNUSED(folder);
#endif
    return found;
}

} // namespace crv415
