#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>

struct Elf;

namespace crv415 {

// The identity of an ELF file, from its header.
struct ElfHeader {
    int elfClass = 0;  // ELFCLASS32 or ELFCLASS64
    int byteOrder = 0; // ELFDATA2LSB or ELFDATA2MSB
    int machine = 0;   // EM_X86_64, EM_AARCH64, ...
    int type = 0;      // ET_DYN, ET_EXEC, ET_REL, ...
};

// An ELF file as the dynamic linker reads it: its header, its segments and what its dynamic
// section names, read once through elfutils' libelf. The dynamic linker trusts a file's
// segments without checks of its own; every answer here is checked against the file's size,
// so that a cut or damaged file gives no answer, never a read past its end. The one reader of
// ELF in the program (elffile_unix.cpp); the module's file check, the libraries it needs and
// its exports all go through it.
class ElfFile {
public:
    explicit ElfFile(const QByteArray &bytes);
    ~ElfFile();
    ElfFile(const ElfFile &) = delete;
    ElfFile &operator=(const ElfFile &) = delete;

    // nullopt when the bytes are not an ELF file: too short for its header, or of a class,
    // byte order or ELF version that no ELF file has.
    std::optional<ElfHeader> Header() const;

    // The bytes end before the whole ELF header of their class.
    bool HeaderCut() const;

    // True for an ELF file of this program's class and byte order, whose segments this
    // program's dynamic linker would read.
    bool IsNative() const;

    // The program header table is of this class's entry size and lies inside the file, and
    // so does every loadable segment's part in the file. False for a file cut short.
    bool SegmentsWithinFile() const;

    // The file has a dynamic segment.
    bool HasDynamicSection() const;

    // The dynamic section ends with its terminating entry, and the symbol table, the string
    // table and a hash table it points to lie in loadable segments, the string table inside
    // the file.
    bool DynamicTablesUsable() const;

    // The file defines at least one named symbol in its dynamic symbol table.
    bool DefinesNamedSymbol() const;

    // The names of the functions and objects the file exports: defined in its dynamic symbol
    // table, global or weak, of default visibility.
    QStringList ExportedNames() const;

    // The libraries the file asks for (DT_NEEDED), in order.
    QList<QByteArray> Needed() const;

    // The entries of its run paths (DT_RPATH, then DT_RUNPATH, each as it comes), split at ':'.
    QList<QByteArray> RunPath() const;

private:
    struct Symbol {
        QByteArray name;
        int binding = 0;
        int type = 0;
        int visibility = 0;
    };
    // A loadable segment: where it lies in the file and where it is loaded.
    struct Segment {
        quint64 offset = 0;
        quint64 address = 0;
        quint64 fileSize = 0;
    };

    void ReadSegments();
    std::optional<quint64> FileOffset(quint64 address) const;
    std::optional<QByteArray> StringAt(quint64 offset) const;
    void ReadDynamic();
    QList<Symbol> DefinedSymbols() const;

    QByteArray bytes_;
    ::Elf *elf_ = nullptr;
    std::optional<ElfHeader> header_;
    bool segmentsWithinFile_ = false;
    QList<Segment> loaded_;
    std::optional<Segment> dynamic_;
    bool dynamicEnded_ = false;
    std::optional<quint64> symbols_;
    std::optional<quint64> strings_;
    quint64 stringsSize_ = 0;
    // The string table, inside the file; null when it is not.
    const char *stringTable_ = nullptr;
    bool hashed_ = false;
    QList<quint64> needed_;
    QList<quint64> runPath_;
};

} // namespace crv415
