#include "usercode/moduleloader.h"

#include <crv415/usercode.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#if defined(__ELF__)
#include <link.h>

#include <cstring>
#include <vector>
#endif

namespace crv415 {

namespace {

// The dynamic linker maps a library's segments straight from its file, so a segment that runs
// past the end of a truncated file (a copy or a build cut short) raises SIGBUS inside dlopen
// instead of an error. Anything else that is not a library of this platform dlopen refuses
// by itself, so only a file of our own class and byte order is checked.
bool SegmentsWithinFile(const QByteArray &file) {
#if defined(__ELF__)
    QFile library(QFile::decodeName(file));
    if (!library.open(QIODevice::ReadOnly)) {
        return true;
    }
    ElfW(Ehdr) header{};
    if (library.read(reinterpret_cast<char *>(&header), sizeof header) !=
        static_cast<qint64>(sizeof header)) {
        return true;
    }
    constexpr unsigned char kOwnClass = __ELF_NATIVE_CLASS == 64 ? ELFCLASS64 : ELFCLASS32;
    constexpr unsigned char kOwnData =
        Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != kOwnClass || header.e_ident[EI_DATA] != kOwnData ||
        header.e_phentsize != sizeof(ElfW(Phdr))) {
        return true;
    }
    const auto size = static_cast<quint64>(library.size());
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    const auto tableSize = static_cast<qint64>(segments.size() * sizeof(ElfW(Phdr)));
    if (header.e_phoff > size || !library.seek(static_cast<qint64>(header.e_phoff)) ||
        library.read(reinterpret_cast<char *>(segments.data()), tableSize) != tableSize) {
        return false;
    }
    for (const ElfW(Phdr) &segment : segments) {
        if (segment.p_type == PT_LOAD &&
            (segment.p_offset > size || segment.p_filesz > size - segment.p_offset)) {
            return false;
        }
    }
    return true;
#else
    Q_UNUSED(file);
    return true;
#endif
}

void *Open(const QByteArray &file, QString *error) {
    // A bare name is found by the linker's own search, which the host cannot check beforehand.
    if (file.contains('/') && !SegmentsWithinFile(file)) {
        if (error) {
            *error = QFile::decodeName(file) + QStringLiteral(": truncated library");
        }
        return nullptr;
    }
    // Resolving everything now turns a module with missing symbols into a
    // load failure instead of a crash on its first call.
    void *handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle && error) {
        const char *reason = dlerror();
        *error = reason ? QString::fromLocal8Bit(reason) : QString();
    }
    return handle;
}

} // namespace

void *OpenUserModule(const ModuleLocation &location, QString *error) {
    if (location.explicitPath) {
        return Open(QFile::encodeName(*location.explicitPath), error);
    }
    const QString beside =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(CRV415_MODULE_FILE_NAME));
    if (QFileInfo::exists(beside)) {
        return Open(QFile::encodeName(beside), error);
    }
    // A name without a slash: the dynamic linker's own search, which does not
    // look in the current directory.
    return Open(QByteArrayLiteral(CRV415_MODULE_FILE_NAME), error);
}

void *ResolveExport(void *module, const char *name) {
    return module ? dlsym(module, name) : nullptr;
}

} // namespace crv415
