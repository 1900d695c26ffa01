/*
 * Turns the bytes of a file into the export names, export addresses and imported DLL names of a
 * 64-bit Windows DLL, or into a sentence saying why it is not usable as one. ReadPeImage walks the
 * headers from the MS-DOS one through the section table to the export and import directories. The
 * sections have to be gathered before the directories are followed, since those hold addresses in
 * the loaded image, which FileOffset maps to positions in the file. Header numbers are read
 * through At, which gives nothing past the end of the file, so a truncated header ends in a
 * message. No state outlives a call.
 */
#include "usercode/peimage.h"

#include <cstring>
#include <optional>
#include <vector>

namespace crv415 {

namespace {

constexpr quint16 kMachineAmd64 = 0x8664;
constexpr quint16 kMachineI386 = 0x14c;
constexpr quint16 kMachineArm64 = 0xaa64;
constexpr quint16 kPe32Plus = 0x20b;
constexpr quint16 kDllFlag = 0x2000;
constexpr quint32 kExportDirectory = 0;
constexpr quint32 kImportDirectory = 1;
// A header that names more than this is damaged: the names are for messages and lists.
constexpr quint32 kMostNames = 65536;

template <typename T>
std::optional<T> At(const QByteArray &file, quint64 offset) {
    const auto size = static_cast<quint64>(file.size());
    // Subtracting after the first test keeps a huge offset from wrapping around, as offset +
    // sizeof(T) could. With 10 bytes and offset 8, a quint32 fails because 4 > 2.
    if (offset > size || sizeof(T) > size - offset) {
        return std::nullopt;
    }
    T value;
    // Copied rather than cast, because an offset taken from the file need not be aligned for T.
    std::memcpy(&value, file.constData() + offset, sizeof(T));
    return value;
}

// ReadPeImage fills this by position, and all four members share a type: a changed order would
// still compile but mix up the values.
struct Section {
    quint32 address = 0;
    quint32 virtualSize = 0;
    quint32 rawSize = 0;
    quint32 rawOffset = 0;
};

// A section at 0x1000 with 0x200 raw bytes stored at 0x400 maps 0x1010 to 0x410. Address 0x1300
// gives nothing even if the virtual size covers it, as the file holds no bytes for that part.
std::optional<quint64> FileOffset(const std::vector<Section> &sections, quint32 address) {
    for (const Section &section : sections) {
        const quint32 length = std::max(section.virtualSize, section.rawSize);
        if (address >= section.address && address - section.address < length &&
            address - section.address < section.rawSize) {
            return quint64(section.rawOffset) + (address - section.address);
        }
    }
    return std::nullopt;
}

// Empty when the address has no bytes in the file. A name without a terminating zero ends at the
// end of the file.
QString NameAt(const QByteArray &file, const std::vector<Section> &sections, quint32 address) {
    const std::optional<quint64> offset = FileOffset(sections, address);
    if (!offset || *offset >= quint64(file.size())) {
        return {};
    }
    const char *start = file.constData() + *offset;
    const auto length = qstrnlen(start, static_cast<size_t>(file.size() - qsizetype(*offset)));
    return QString::fromLatin1(start, static_cast<qsizetype>(length));
}

QString MachineName(quint16 machine) {
    switch (machine) {
    case kMachineI386:
        return QStringLiteral("32-bit x86");
    case kMachineArm64:
        return QStringLiteral("ARM64");
    case 0x1c4:
        return QStringLiteral("32-bit ARM");
    default:
        return QStringLiteral("machine type 0x%1").arg(machine, 0, 16);
    }
}

} // namespace

std::variant<PeImage, QString> ReadPeImage(const QByteArray &file) {
    if (file.startsWith("\x7f"
                        "ELF")) {
        return QStringLiteral("a Linux shared library, not a Windows DLL (build it with MinGW-w64 "
                              "or Visual Studio)");
    }
    if (!file.startsWith("MZ")) {
        return file.size() < 64 ? QStringLiteral("not a Windows DLL (the file is too short)")
                                : QStringLiteral("not a Windows DLL");
    }
    const QString damaged = QStringLiteral("damaged: its headers are unusable");
    const auto header = At<quint32>(file, 0x3c);
    // The quint32 at 0x3c locates the signature "PE\0\0", 0x00004550 in little-endian order. A
    // failed read compares unequal to the expected value, so it is refused here too.
    if (!header || At<quint32>(file, *header) != std::optional<quint32>(0x00004550)) {
        return QStringLiteral("not a Windows DLL (an MS-DOS program)");
    }
    const quint64 coff = quint64(*header) + 4;
    const auto machine = At<quint16>(file, coff);
    const auto sectionCount = At<quint16>(file, coff + 2);
    const auto optionalSize = At<quint16>(file, coff + 16);
    const auto characteristics = At<quint16>(file, coff + 18);
    if (!machine || !sectionCount || !optionalSize || !characteristics) {
        return damaged;
    }
    // Tested before the optional header's format, so that a 32-bit DLL is reported by its machine
    // and not as damaged.
    if (*machine != kMachineAmd64) {
        return QStringLiteral("not a 64-bit Windows DLL (built for %1)").arg(MachineName(*machine));
    }
    if (!(*characteristics & kDllFlag)) {
        return QStringLiteral("not a DLL (a program; link it with -shared)");
    }
    const quint64 optional = coff + 20;
    if (At<quint16>(file, optional) != std::optional<quint16>(kPe32Plus)) {
        return damaged;
    }
    std::vector<Section> sections;
    // The optional header's size comes from the file, so the table's start does too: with the
    // signature at 0x80 and a size of 0xf0, coff is 0x84, optional 0x98 and table 0x188.
    const quint64 table = optional + *optionalSize;
    for (quint64 i = 0; i < *sectionCount; ++i) {
        const quint64 at = table + i * 40;
        const auto virtualSize = At<quint32>(file, at + 8);
        const auto address = At<quint32>(file, at + 12);
        const auto rawSize = At<quint32>(file, at + 16);
        const auto rawOffset = At<quint32>(file, at + 20);
        if (!virtualSize || !address || !rawSize || !rawOffset) {
            return damaged;
        }
        // Summed in 64 bits so that it cannot wrap. Past this check, every offset FileOffset
        // returns lies inside the file.
        if (quint64(*rawOffset) + *rawSize > quint64(file.size())) {
            return QStringLiteral("incomplete: the file ends inside its code (is it still being "
                                  "written?)");
        }
        sections.push_back({*address, *virtualSize, *rawSize, *rawOffset});
    }
    const auto directories = At<quint32>(file, optional + 108);
    const auto directory = [&](quint32 index) -> std::optional<quint64> {
        if (!directories || index >= *directories) {
            return std::nullopt;
        }
        const auto address = At<quint32>(file, optional + 112 + 8 * quint64(index));
        if (!address || *address == 0) {
            return std::nullopt;
        }
        return FileOffset(sections, *address);
    };
    PeImage image;
    if (const auto exports = directory(kExportDirectory)) {
        const auto functionCount = At<quint32>(file, *exports + 20);
        const auto count = At<quint32>(file, *exports + 24);
        const auto offsetIn = [&](quint64 at) {
            const auto address = At<quint32>(file, at);
            return address ? FileOffset(sections, *address) : std::nullopt;
        };
        const auto functionsAt = offsetIn(*exports + 28);
        const auto namesAt = offsetIn(*exports + 32);
        const auto ordinalsAt = offsetIn(*exports + 36);
        if (!count || !functionCount || *count > kMostNames) {
            return damaged;
        }
        // A DLL that exports nothing by name may lack these tables; the loop below dereferences
        // them only when there are names.
        if (*count > 0 && (!namesAt || !ordinalsAt || !functionsAt)) {
            return damaged;
        }
        for (quint32 i = 0; i < *count; ++i) {
            const auto name = At<quint32>(file, *namesAt + 4 * quint64(i));
            // Name i goes with ordinal i, which is the index into the function table: with
            // ordinals {1, 0}, the first name takes the second address. Functions exported without
            // a name are not listed.
            const auto ordinal = At<quint16>(file, *ordinalsAt + 2 * quint64(i));
            if (!name || !ordinal || *ordinal >= *functionCount) {
                return damaged;
            }
            const auto address = At<quint32>(file, *functionsAt + 4 * quint64(*ordinal));
            if (!address) {
                return damaged;
            }
            // A name that cannot be resolved is still appended, as an empty string, so that both
            // lists keep the same length and order.
            image.exports.append(NameAt(file, sections, *name));
            image.exportAddresses.append(*address);
        }
    }
    if (const auto imports = directory(kImportDirectory)) {
        // Import entries take 20 bytes each and carry no count: an entry whose name address is
        // zero ends them. Without that entry, the end of the file or the limit on names stops the
        // loop.
        for (quint64 at = *imports;; at += 20) {
            const auto name = At<quint32>(file, at + 12);
            if (!name || image.imports.size() > qsizetype(kMostNames)) {
                return damaged;
            }
            if (*name == 0) {
                break;
            }
            image.imports.append(NameAt(file, sections, *name));
        }
    }
    return image;
}

} // namespace crv415
