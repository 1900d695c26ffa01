// What the PE header reader makes of a Windows DLL's bytes: the reasons a file cannot be a
// module of a 64-bit Windows program, and the exports and imports of one that can. The images
// are built here, byte by byte, so that the test runs on every platform.

#include "usercode/peimage.h"

#include <QTest>

#include <cstring>

using namespace crv415;

namespace {

constexpr quint32 kHeader = 0x80;
// The optional header follows the 4-byte signature and the 20-byte file header, hence 24.
constexpr quint32 kOptional = kHeader + 24;
// 112 fixed bytes plus 16 directory entries of 8 bytes each, which agrees with the count Image()
// writes at kOptional + 108.
constexpr quint32 kOptionalSize = 240;
constexpr quint32 kSections = kOptional + kOptionalSize;
// One section, .rdata, at address 0x1000, from file offset 0x200 on.
constexpr quint32 kSectionAddress = 0x1000;
// The headers must end before this offset: the section table starts at 0x188 and its one 40-byte
// entry ends at 0x1b0.
constexpr quint32 kSectionOffset = 0x200;
constexpr quint32 kSectionSize = 0x200;

// Copies bytes because a field may lie at an unaligned offset. Nothing checks the bounds, so at +
// sizeof(T) must stay within the image.
template <typename T>
void Put(QByteArray &image, quint32 at, T value) {
    std::memcpy(image.data() + at, &value, sizeof value);
}

// Copies the terminating zero too, so a text takes one byte more than its length: "DrawBB" at 0x70
// ends at 0x76, clear of "DrawNLI" at 0x78.
void PutText(QByteArray &image, quint32 at, const char *text) {
    std::memcpy(image.data() + at, text, std::strlen(text) + 1);
}

// Turns an offset in the section into the address the image's tables hold: 0x40 becomes 0x1040,
// whose bytes lie at file offset 0x240.
quint32 InSection(quint32 offset) {
    return kSectionAddress + offset;
}

// The fields the refusal rows vary. Those rows fill them by position, so the order of the members
// matters.
struct Shape {
    quint16 machine = 0x8664;
    quint16 characteristics = 0x2022;
    quint32 rawSize = kSectionSize;
};

// A 64-bit DLL that exports DrawBB at 0x1230 and DrawNLI at 0x1100 and imports helper.dll.
QByteArray Image(Shape shape = {}) {
    // Zero filling matters: fields not set below read as zero, and the zeros after the single
    // import descriptor end the import list.
    QByteArray image(kSectionOffset + kSectionSize, '\0');
    PutText(image, 0, "MZ");
    Put<quint32>(image, 0x3c, kHeader);
    PutText(image, kHeader, "PE");
    Put<quint16>(image, kHeader + 4, shape.machine);
    Put<quint16>(image, kHeader + 6, 1);
    Put<quint16>(image, kHeader + 20, kOptionalSize);
    Put<quint16>(image, kHeader + 22, shape.characteristics);
    Put<quint16>(image, kOptional, 0x20b);
    Put<quint32>(image, kOptional + 108, 16);
    // Directories: the exports at section offset 0, the imports at 0x100.
    Put<quint32>(image, kOptional + 112, InSection(0));
    Put<quint32>(image, kOptional + 112 + 8, InSection(0x100));
    PutText(image, kSections, ".rdata");
    Put<quint32>(image, kSections + 8, kSectionSize);
    Put<quint32>(image, kSections + 12, kSectionAddress);
    Put<quint32>(image, kSections + 16, shape.rawSize);
    Put<quint32>(image, kSections + 20, kSectionOffset);
    const quint32 exports = kSectionOffset;
    Put<quint32>(image, exports + 20, 2);
    Put<quint32>(image, exports + 24, 2);
    Put<quint32>(image, exports + 28, InSection(0x40));
    Put<quint32>(image, exports + 32, InSection(0x50));
    Put<quint32>(image, exports + 36, InSection(0x60));
    Put<quint32>(image, exports + 0x40, 0x1100);
    Put<quint32>(image, exports + 0x44, 0x1230);
    // Names in order, each with the ordinal of its address.
    Put<quint32>(image, exports + 0x50, InSection(0x70));
    Put<quint32>(image, exports + 0x54, InSection(0x78));
    // The ordinals cross over on purpose: DrawBB takes entry 1 of the address table, 0x1230, and
    // DrawNLI entry 0, 0x1100. A reader that paired names with addresses by position would get
    // them swapped.
    Put<quint16>(image, exports + 0x60, 1);
    Put<quint16>(image, exports + 0x62, 0);
    PutText(image, exports + 0x70, "DrawBB");
    PutText(image, exports + 0x78, "DrawNLI");
    Put<quint32>(image, exports + 0x100 + 12, InSection(0x180));
    PutText(image, exports + 0x180, "helper.dll");
    return image;
}

} // namespace

// Qt Test runs refusesWhatWindowsCannotLoad once for each row of the slot with the same name plus
// _data, so the two names must stay matched.
class TestPeImage : public QObject {
    Q_OBJECT

private slots:
    void readsExportsAndImports();
    void refusesWhatWindowsCannotLoad_data();
    void refusesWhatWindowsCannotLoad();
};

void TestPeImage::readsExportsAndImports() {
    const auto read = ReadPeImage(Image());
    QVERIFY(std::holds_alternative<PeImage>(read));
    const PeImage &image = std::get<PeImage>(read);
    QCOMPARE(image.exports, QStringList({QStringLiteral("DrawBB"), QStringLiteral("DrawNLI")}));
    // In the order of the names, not of the address table.
    QCOMPARE(image.exportAddresses, QList<quint32>({0x1230, 0x1100}));
    QCOMPARE(image.imports, QStringList{QStringLiteral("helper.dll")});
}

void TestPeImage::refusesWhatWindowsCannotLoad_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x7f escape.
    QTest::newRow("a Linux library") << QByteArray("\x7f"
                                                   "ELF\x02\x01\x01",
                                                   7)
                                     << "a Linux shared library, not a Windows DLL (build it "
                                        "with MinGW-w64 or Visual Studio)";
    QTest::newRow("too short") << QByteArray("MQ") << "not a Windows DLL (the file is too short)";
    QByteArray dos = Image();
    // Breaks the PE signature but keeps the leading "MZ".
    dos[kHeader] = 'N';
    QTest::newRow("an MS-DOS program") << dos << "not a Windows DLL (an MS-DOS program)";
    QTest::newRow("32-bit") << Image({0x14c, 0x2022, kSectionSize})
                            << "not a 64-bit Windows DLL (built for 32-bit x86)";
    QTest::newRow("ARM64") << Image({0xaa64, 0x2022, kSectionSize})
                           << "not a 64-bit Windows DLL (built for ARM64)";
    QTest::newRow("a program") << Image({0x8664, 0x0022, kSectionSize})
                               << "not a DLL (a program; link it with -shared)";
    // Ends the file at 0x300 while the section claims bytes up to 0x400; the headers are whole, so
    // the reason is not damage.
    QTest::newRow("cut short") << Image().left(kSectionOffset + 0x100)
                               << "incomplete: the file ends inside its code (is it still being "
                                  "written?)";
    QByteArray header = Image();
    // Cuts inside the file header, after the signature and the machine field.
    header.truncate(kHeader + 10);
    QTest::newRow("headers cut") << header << "damaged: its headers are unusable";
    QByteArray names = Image();
    // 100000 names would need a 400000-byte table in a file of 1024 bytes.
    Put<quint32>(names, kSectionOffset + 24, 100000);
    QTest::newRow("too many names") << names << "damaged: its headers are unusable";
}

void TestPeImage::refusesWhatWindowsCannotLoad() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const auto read = ReadPeImage(bytes);
    // Must precede std::get, which throws when the variant holds the other type; a failed QVERIFY
    // returns from the test.
    QVERIFY(std::holds_alternative<QString>(read));
    QCOMPARE(std::get<QString>(read), reason);
}

QTEST_GUILESS_MAIN(TestPeImage)
#include "tst_peimage.moc"
