#include "usercode/elffile.h"

#include <QtGlobal>

#include <gelf.h>
#include <libelf.h>

#include <cstring>

namespace crv415 {

namespace {

constexpr unsigned char kOwnClass = Q_PROCESSOR_WORDSIZE == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kOwnByteOrder = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB;

// libelf must be told once which version of ELF its caller speaks.
bool LibelfReady() {
    static const bool ready = elf_version(EV_CURRENT) != EV_NONE;
    return ready;
}

// The part [offset, offset + size) of the file, converted to this machine's records of type;
// nullptr when it does not lie inside the file.
Elf_Data *Chunk(Elf *elf, quint64 offset, quint64 size, Elf_Type type) {
    if (size == 0) {
        return nullptr;
    }
    return elf_getdata_rawchunk(elf, static_cast<int64_t>(offset), size, type);
}

} // namespace

ElfFile::ElfFile(const QByteArray &bytes) : bytes_(bytes) {
    if (bytes_.size() < EI_NIDENT || !LibelfReady()) {
        return;
    }
    // libelf may keep pointers into the image for as long as the handle lives, so the image
    // is this object's own copy.
    elf_ = elf_memory(bytes_.data(), static_cast<size_t>(bytes_.size()));
    GElf_Ehdr header;
    if (!elf_ || elf_kind(elf_) != ELF_K_ELF || !gelf_getehdr(elf_, &header)) {
        return;
    }
    header_ = ElfHeader{header.e_ident[EI_CLASS], header.e_ident[EI_DATA], header.e_machine,
                        header.e_type};
    if (!IsNative()) {
        return;
    }
    ReadSegments();
    ReadDynamic();
}

ElfFile::~ElfFile() {
    if (elf_) {
        elf_end(elf_);
    }
}

std::optional<ElfHeader> ElfFile::Header() const {
    return header_;
}

bool ElfFile::HeaderCut() const {
    // libelf refuses to open an image shorter than the header its class needs.
    return !elf_;
}

bool ElfFile::IsNative() const {
    return header_ && header_->elfClass == kOwnClass && header_->byteOrder == kOwnByteOrder;
}

bool ElfFile::SegmentsWithinFile() const {
    return segmentsWithinFile_;
}

bool ElfFile::HasDynamicSection() const {
    return dynamic_.has_value();
}

bool ElfFile::DynamicTablesUsable() const {
    return dynamicEnded_ && symbols_ && hashed_ && stringTable_;
}

bool ElfFile::DefinesNamedSymbol() const {
    return !DefinedSymbols().isEmpty();
}

QStringList ElfFile::ExportedNames() const {
    QStringList names;
    for (const Symbol &symbol : DefinedSymbols()) {
        if ((symbol.binding == STB_GLOBAL || symbol.binding == STB_WEAK) &&
            (symbol.type == STT_FUNC || symbol.type == STT_OBJECT) &&
            symbol.visibility == STV_DEFAULT) {
            names.append(QString::fromLatin1(symbol.name));
        }
    }
    return names;
}

QList<QByteArray> ElfFile::Needed() const {
    QList<QByteArray> names;
    for (const quint64 offset : needed_) {
        if (const auto name = StringAt(offset)) {
            names.append(*name);
        }
    }
    return names;
}

QList<QByteArray> ElfFile::RunPath() const {
    QList<QByteArray> entries;
    for (const quint64 offset : runPath_) {
        if (const auto path = StringAt(offset)) {
            entries += path->split(':');
        }
    }
    return entries;
}

void ElfFile::ReadSegments() {
    GElf_Ehdr header;
    gelf_getehdr(elf_, &header);
    const auto size = static_cast<quint64>(bytes_.size());
    const quint64 tableSize = quint64(header.e_phnum) * header.e_phentsize;
    if (size_t(header.e_phentsize) != gelf_fsize(elf_, ELF_T_PHDR, 1, EV_CURRENT) ||
        header.e_phoff > size || tableSize > size - header.e_phoff) {
        return;
    }
    for (int i = 0; i < header.e_phnum; ++i) {
        GElf_Phdr segment;
        if (!gelf_getphdr(elf_, i, &segment)) {
            return;
        }
        const Segment place{segment.p_offset, segment.p_vaddr, segment.p_filesz};
        if (segment.p_type == PT_LOAD) {
            // A loadable segment that runs past the end of the file makes the dynamic linker
            // map pages that do not exist, and the first touch raises SIGBUS inside dlopen; a
            // build or copy that is still writing the file looks like that.
            if (place.offset > size || place.fileSize > size - place.offset) {
                return;
            }
            loaded_.append(place);
        } else if (segment.p_type == PT_DYNAMIC && !dynamic_) {
            dynamic_ = place;
        }
    }
    segmentsWithinFile_ = true;
}

void ElfFile::ReadDynamic() {
    if (!segmentsWithinFile_ || !dynamic_) {
        return;
    }
    Elf_Data *entries = Chunk(elf_, dynamic_->offset, dynamic_->fileSize, ELF_T_DYN);
    if (!entries) {
        return;
    }
    const size_t count = entries->d_size / gelf_fsize(elf_, ELF_T_DYN, 1, EV_CURRENT);
    for (size_t i = 0; i < count && !dynamicEnded_; ++i) {
        GElf_Dyn entry;
        if (!gelf_getdyn(entries, static_cast<int>(i), &entry)) {
            return;
        }
        switch (entry.d_tag) {
        case DT_NULL:
            dynamicEnded_ = true;
            break;
        case DT_NEEDED:
            needed_.append(entry.d_un.d_val);
            break;
        case DT_RPATH:
        case DT_RUNPATH:
            runPath_.append(entry.d_un.d_val);
            break;
        case DT_SYMTAB:
            symbols_ = FileOffset(entry.d_un.d_ptr);
            break;
        case DT_STRTAB:
            strings_ = FileOffset(entry.d_un.d_ptr);
            break;
        case DT_STRSZ:
            stringsSize_ = entry.d_un.d_val;
            break;
        case DT_HASH:
        case DT_GNU_HASH:
            hashed_ = FileOffset(entry.d_un.d_ptr).has_value();
            break;
        default:
            break;
        }
    }
    if (strings_ && stringsSize_ != 0 &&
        stringsSize_ <= static_cast<quint64>(bytes_.size()) - *strings_) {
        if (const Elf_Data *table = Chunk(elf_, *strings_, stringsSize_, ELF_T_BYTE)) {
            stringTable_ = static_cast<const char *>(table->d_buf);
        }
    }
}

// Where in the file the loader finds what lies at address once loaded; nullopt for an address
// no loaded segment takes from the file.
std::optional<quint64> ElfFile::FileOffset(quint64 address) const {
    for (const Segment &segment : loaded_) {
        if (address >= segment.address && address - segment.address < segment.fileSize) {
            return segment.offset + (address - segment.address);
        }
    }
    return std::nullopt;
}

// The NUL-terminated string at offset of the dynamic string table, which must end inside it.
std::optional<QByteArray> ElfFile::StringAt(quint64 offset) const {
    if (!stringTable_ || offset >= stringsSize_) {
        return std::nullopt;
    }
    const char *start = stringTable_ + offset;
    const void *end = std::memchr(start, '\0', stringsSize_ - offset);
    if (!end) {
        return std::nullopt;
    }
    return QByteArray(start, static_cast<const char *>(end) - start);
}

// The symbols the file defines, the empty first one left out, for a file whose dynamic
// tables are usable.
QList<ElfFile::Symbol> ElfFile::DefinedSymbols() const {
    QList<Symbol> symbols;
    if (!DynamicTablesUsable()) {
        return symbols;
    }
    // The symbol table ends where the string table begins in every file a linker writes.
    const quint64 end = *strings_ > *symbols_ ? *strings_ : static_cast<quint64>(bytes_.size());
    const size_t entrySize = gelf_fsize(elf_, ELF_T_SYM, 1, EV_CURRENT);
    const quint64 count = (end - *symbols_) / entrySize;
    Elf_Data *table = Chunk(elf_, *symbols_, count * entrySize, ELF_T_SYM);
    if (!table) {
        return symbols;
    }
    for (quint64 i = 1; i < count; ++i) {
        GElf_Sym symbol;
        if (!gelf_getsym(table, static_cast<int>(i), &symbol)) {
            break;
        }
        if (symbol.st_name == 0 || symbol.st_shndx == SHN_UNDEF) {
            continue;
        }
        if (const auto name = StringAt(symbol.st_name)) {
            symbols.append({*name, static_cast<int>(GELF_ST_BIND(symbol.st_info)),
                            static_cast<int>(GELF_ST_TYPE(symbol.st_info)),
                            static_cast<int>(GELF_ST_VISIBILITY(symbol.st_other))});
        }
    }
    return symbols;
}

} // namespace crv415
