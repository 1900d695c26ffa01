// Loading the user-code module and the "&Algorithm" menu built from what it
// exports: the start-up messages, the items with their tags, captions and
// shortcuts, the routine selected, and choosing another one.
#include "debugoutput/keptmessages.h"
#include "debugoutput/tfrmdebugmain.h"
#include "testsupport.h"
#include "usercode/exporthint.h"
#include "usercode/hostservices.h"
#include "usercode/modulefile.h"
#include "usercode/origindependencies.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QMenu>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <link.h>

#include <cstddef>
#include <cstring>

using crv415::test::FixtureModule;
using crv415::test::FixtureRecordOf;
using crv415::test::MainWindowFixture;
using crv415::test::MissingModule;
using crv415::test::TotalDraws;

namespace {

// The position in this list is the routine's index, which startUp compares with the item's tag and
// with userAlgorithms, so the order has to match the menu's. A hidden item has an empty text
// instead of its caption.
const QStringList kCaptions{"&NLI-Form",   "&BB-Form",      "&Midpoint Subdivision",
                            "&Polynomial", "&Cubic Spline", "&B-Spline"};
// The whole text of the message box, whatever the cause of the failure. The particular cause is
// looked for in capture.details.
const QString kUnableToLoad = QStringLiteral("Unable to load: usercode.so");

QString CantFind(const char *name) {
    return QStringLiteral("Can't find %1 in usercode.so").arg(QLatin1String(name));
}

// A copy of the fixture with all six routines, to be spoiled by the caller.
QByteArray LibraryBytes() {
    // Read afresh on every call, so one test's changes to the bytes can't reach another. A failure
    // ends the run through qFatal, because QVERIFY returns without a value and so can't be used in
    // a function that returns one.
    QFile library(FixtureModule(QStringLiteral("all")));
    if (!library.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(library.fileName()));
    }
    return library.readAll();
}

// True if the file opened and took the full length; an empty array passes because zero bytes are
// written and zero expected. The file closes on return, so its contents are in place before a
// window loads the path.
bool WriteFile(const QString &path, const QByteArray &contents) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// e_machine: a 16-bit field at offset 18, in the file's byte order
// (little-endian on every platform the tests build for).
constexpr int kMachineOffset = 18;

// The casts to uchar keep a byte of 0x80 or more from turning negative where char is signed: the
// bytes B7 00 give 0xB7, not a value with its upper bits set. The shift binds tighter than the or.
// The array must hold at least 20 bytes.
int MachineOf(const QByteArray &elf) {
    return static_cast<uchar>(elf[kMachineOffset]) | static_cast<uchar>(elf[kMachineOffset + 1])
                                                         << 8;
}

// The ways notALibrary spoils the path it loads. ForeignMachine also uses the row's machine number
// and Truncated its length; the other kinds ignore both columns.
enum class Unloadable {
    Empty,
    Text,
    Directory,
    ForeignMachine,
    Truncated,
    ZeroedDynamicSection,
    ZeroedSymbolTable
};

// The library with the contents of its section of that type overwritten by zeros, as a copy
// that failed half-way leaves it.
QByteArray ZeroSection(QByteArray elf, quint32 type) {
    // Header and section entries are copied out with memcpy because an offset in a byte array need
    // not be aligned for the struct. ElfW picks the 32-bit or 64-bit layout of the platform the
    // test is built for.
    ElfW(Ehdr) header;
    std::memcpy(&header, elf.constData(), sizeof header);
    for (int i = 0; i < header.e_shnum; ++i) {
        ElfW(Shdr) section;
        std::memcpy(&section, elf.constData() + header.e_shoff + i * sizeof section,
                    sizeof section);
        if (section.sh_type == type) {
            // Replaced by as many zeros as the section had bytes, so the file keeps its size and
            // the offsets in its headers still hold. Just the first section of the type is
            // overwritten.
            elf.replace(qsizetype(section.sh_offset), qsizetype(section.sh_size),
                        QByteArray(qsizetype(section.sh_size), '\0'));
            return elf;
        }
    }
    // qFatal does not return, so no result is needed after it. Without this stop, a fixture
    // lacking the section would be tested undamaged.
    qFatal("the fixture has no section of type %u", type);
}

} // namespace

// Lets Qt Test keep the enum in a data column and fetch it again. The macro specialises a Qt
// template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Unloadable)

class TestRegistry : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls the private slots itself: one whose name ends in _data fills the table, and
    // the slot without that ending runs once per row.
    void startUp_data();
    void startUp();
    void notALibrary_data();
    void notALibrary();
    void spoiledHeaders_data();
    void spoiledHeaders();
    void cutAndGarbledFilesAreReadSafely();
    void choosing_data();
    void choosing();
    void unresolvedSymbolIsNamed();
    void exportOfADependencyIsNotTheModules();
    void slips_data();
    void slips();
    void misspeltExportsGetOneHintEach();
};

void TestRegistry::startUp_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("messages");
    // One per menu item; an empty shortcut marks a hidden item.
    QTest::addColumn<QStringList>("shortcuts");
    // The index of the routine chosen at start-up, counted over all six items including hidden
    // ones; -1 means none.
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("userInitCalls");

    const QStringList all{"Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+4", "Ctrl+5", "Ctrl+6"};
    const QStringList none{"", "", "", "", "", ""};
    // In the order of the routines, which is also the order the messages are expected in, since
    // startUp compares the lists as they stand.
    const QStringList sixMissing{CantFind("DrawNLI"),      CantFind("DrawBB"),
                                 CantFind("DrawMidpoint"), CantFind("DrawPolynomial"),
                                 CantFind("DrawSpline"),   CantFind("DrawBSpline")};
    // The design text stays in panel 0 when nothing is selected.
    const QString designMethod = QStringLiteral(" Method: NLI");

    // An empty fixture name makes startUp use the path of a module that does not exist.
    QTest::newRow("missing module: one message, empty menu, nothing selected")
        << QString() << QStringList{kUnableToLoad} << QStringList{} << -1 << designMethod << 0;
    QTest::newRow("all seven exports: no message, Ctrl+1..6, NLI selected")
        << "all" << QStringList{} << all << 0 << " Method: NLI" << 1;
    // Shortcuts number the routines that were found, not their places: Cubic Spline keeps index 4
    // but gets Ctrl+1.
    QTest::newRow("only DrawSpline: five messages in order, Cubic Spline alone with Ctrl+1")
        << "spline_only"
        << QStringList{CantFind("DrawNLI"), CantFind("DrawBB"), CantFind("DrawMidpoint"),
                       CantFind("DrawPolynomial"), CantFind("DrawBSpline")}
        << QStringList{"", "", "", "", "Ctrl+1", ""} << 4 << " Method: Cubic Spline" << 1;
    QTest::newRow("no UserInit: one message, routines still registered")
        << "no_userinit" << QStringList{QStringLiteral("Can't find UserInit in usercode.so")} << all
        << 0 << " Method: NLI" << 0;
    // With index 0 missing, the first routine found is selected, here index 1, and the later
    // shortcuts move down by one.
    QTest::newRow("no DrawNLI: BB-Form selected with Ctrl+1, B-Spline has Ctrl+5")
        << "no_nli" << QStringList{CantFind("DrawNLI")}
        << QStringList{"", "Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+4", "Ctrl+5"} << 1 << " Method: BB"
        << 1;
    // UserInit is still called once although there is no routine to draw with.
    QTest::newRow("only UserInit: six messages, six hidden items, nothing selected")
        << "userinit_only" << sixMissing << none << -1 << designMethod << 1;
    // The message for UserInit comes before the six for the routines, so it is put in front of the
    // list.
    QTest::newRow("names in another letter case count as missing: seven messages")
        << "wrong_case"
        << QStringList{QStringLiteral("Can't find UserInit in usercode.so")} + sixMissing << none
        << -1 << designMethod << 0;
}

void TestRegistry::startUp() {
    QFETCH(QString, fixture);
    QFETCH(QStringList, shortcuts);
    QFETCH(int, selected);
    QFETCH(int, userInitCalls);
    const QString path = fixture.isEmpty() ? MissingModule() : FixtureModule(fixture);
    // Stays null when there is no module to record anything; the checks of the record further down
    // are then left out.
    FixtureRecord *record = fixture.isEmpty() ? nullptr : FixtureRecordOf(path);
    MainWindowFixture w(path);

    // QTEST compares with the named column of the current row, which is why messages and method
    // are not fetched above.
    QTEST(w.capture.messages, "messages");
    QCOMPARE(w->StatusText(3), QStringLiteral(" DLL Version"));
    QCOMPARE(w->Host().userCodeLoaded, !fixture.isEmpty());
    QTEST(w->StatusText(0), "method");

    const QList<QAction *> items = w->Algorithms().Items();
    // The routines, then the separator and Compare with Reference.
    QCOMPARE(w.controls.mnuAlgorithm->actions().mid(0, items.size()), items);
    QCOMPARE(w.controls.mnuAlgorithm->actions().size(), items.size() + 2);
    // A missing routine keeps its item and its entry, hidden and marked as not exported. Indexes
    // therefore mean the same in the menu, in userAlgorithms and in the fixture's record.
    QCOMPARE(items.size(), shortcuts.size());
    QCOMPARE(w->Host().userAlgorithms.size(), static_cast<size_t>(shortcuts.size()));
    for (int i = 0; i < items.size(); ++i) {
        const bool found = !shortcuts[i].isEmpty();
        QCOMPARE(items[i]->data().toInt(), i);
        QCOMPARE(items[i]->isVisible(), found);
        QCOMPARE(items[i]->text(), found ? kCaptions[i] : QString());
        QCOMPARE(items[i]->shortcut().toString(QKeySequence::PortableText), shortcuts[i]);
        // With selected at -1 this holds for no index, so the row demands that no item is checked.
        QCOMPARE(items[i]->isChecked(), i == selected);
        QCOMPARE(w->Host().userAlgorithms[static_cast<size_t>(i)].exported, found);
    }

    if (selected < 0) {
        QVERIFY(!w->Host().ChosenRoutine());
        // These panels belong to particular methods, so none may show while no method is chosen.
        // The polyline panel checked below must show either way.
        for (QFrame *panel : {w.controls.parameters.pnlTSlices, w.controls.parameters.pnlTShell,
                              w.controls.parameters.pnlKCount, w.controls.parameters.pnlBSpline,
                              w.controls.knots.pnlKnots}) {
            QVERIFY2(!panel->isVisible(), qPrintable(panel->objectName()));
        }
    } else {
        QCOMPARE(w->Host().ChosenRoutine(), std::optional<size_t>(selected));
    }
    QVERIFY(w.controls.parameters.pnlPolyline->isVisible());

    QCOMPARE(w->Host().userInitExported, userInitCalls > 0);
    if (!record) {
        return;
    }
    QCOMPARE(record->userInitCalls, userInitCalls);
    // The table lives in the module's process, so only whether it came can be seen here.
    QCOMPARE(record->services != nullptr, userInitCalls > 0);
    // Unlike update, repaint draws before it returns, so the counters can be read straight after
    // it.
    w.surface()->repaint();
    if (selected < 0) {
        QCOMPARE(TotalDraws(*record), 0);
    } else {
        // Every repaint so far went to the selected routine and no other.
        QCOMPARE(record->lastRoutine, selected);
        // How often the window was painted while it came up is not fixed, so the count must merely
        // be above zero; the next line then shows that no other routine has a share in the total.
        QVERIFY(record->drawCalls[selected] > 0);
        QCOMPARE(TotalDraws(*record), record->drawCalls[selected]);
    }
}

void TestRegistry::notALibrary_data() {
    QTest::addColumn<Unloadable>("kind");
    QTest::addColumn<int>("machine");
    // The bytes a truncated copy keeps; the loader maps whole pages of 4096.
    QTest::addColumn<int>("length");
    // How the box's detail begins after the file's path.
    QTest::addColumn<QString>("reason");
    const QString incomplete =
        QStringLiteral("incomplete: the file ends inside its code (is it still being written?)");
    QTest::newRow("empty file") << Unloadable::Empty << 0 << 0
                                << "not a shared library (the file is too short)";
    QTest::newRow("text file") << Unloadable::Text << 0 << 0 << "not a shared library";
    QTest::newRow("directory named usercode.so") << Unloadable::Directory << 0 << 0 << "not a file";
    // The reason stops after "runs " because what follows names the machine the test runs on. The
    // test compares just the beginning of the detail, so the row holds on any host.
    QTest::newRow("library for ARM")
        << Unloadable::ForeignMachine << 0x28 << 0 << "built for 32-bit ARM; this program runs ";
    QTest::newRow("library for AArch64")
        << Unloadable::ForeignMachine << 0xB7 << 0 << "built for AArch64; this program runs ";
    QTest::newRow("library cut inside its first page")
        << Unloadable::Truncated << 0 << 1024 << incomplete;
    // 4096 + 256 = 4352 bytes: the first page is whole and the second breaks off after 256 bytes.
    QTest::newRow("library cut inside its second page")
        << Unloadable::Truncated << 0 << 4096 + 256 << incomplete;
    // In 64-bit ELF the file header takes 64 bytes and a program header 56. Where the table
    // follows the header directly, 100 bytes hold the file header and 36 bytes of the first entry.
    QTest::newRow("library cut inside its program headers")
        << Unloadable::Truncated << 0 << 100 << incomplete;
    QTest::newRow("library with its dynamic section zeroed")
        << Unloadable::ZeroedDynamicSection << 0 << 0 << "damaged: its dynamic section is unusable";
    QTest::newRow("library with its symbol table zeroed")
        << Unloadable::ZeroedSymbolTable << 0 << 0 << "damaged: its symbol table is unusable";
}

// Each is refused with the one message and the program goes on, without
// crashing inside the loader.
void TestRegistry::notALibrary() {
    QFETCH(Unloadable, kind);
    QFETCH(int, machine);
    QFETCH(int, length);
    // The directory and what is in it are removed when this object goes out of scope, so it must
    // outlive the window that loads from it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("usercode.so"));
    switch (kind) {
    case Unloadable::Empty:
        QVERIFY(WriteFile(path, QByteArray()));
        break;
    case Unloadable::Text:
        QVERIFY(WriteFile(path, "void DrawNLI(void) {}\n"));
        break;
    case Unloadable::Directory:
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("usercode.so")));
        break;
    case Unloadable::ForeignMachine: {
        QByteArray library = LibraryBytes();
        // Writing the machine number the library already has would leave it loadable, and the
        // checks below would then fail for no fault of the program.
        if (MachineOf(library) == machine) {
            QSKIP("the tests run on that architecture");
        }
        // Low byte first, the reverse of MachineOf: 0xB7 is stored as B7 00.
        library[kMachineOffset] = static_cast<char>(machine & 0xFF);
        library[kMachineOffset + 1] = static_cast<char>(machine >> 8);
        QVERIFY(WriteFile(path, library));
        break;
    }
    case Unloadable::Truncated:
        QVERIFY(WriteFile(path, LibraryBytes().left(length)));
        break;
    case Unloadable::ZeroedDynamicSection:
        // The ELF header and the section table stay intact, so the damage shows only in the
        // contents of the dynamic section.
        QVERIFY(WriteFile(path, ZeroSection(LibraryBytes(), SHT_DYNAMIC)));
        break;
    case Unloadable::ZeroedSymbolTable:
        // SHT_DYNSYM is the table the dynamic loader resolves names from, not the full SHT_SYMTAB,
        // which a stripped library lacks.
        QVERIFY(WriteFile(path, ZeroSection(LibraryBytes(), SHT_DYNSYM)));
        break;
    }

    MainWindowFixture w(path);
    QCOMPARE(w.capture.messages, QStringList{kUnableToLoad});
    QFETCH(QString, reason);
    // value(0) gives an empty string when there is no detail, so the check fails with a message
    // instead of reading past the end of the list.
    QVERIFY2(w.capture.details.value(0).startsWith(path + QStringLiteral(": ") + reason),
             qPrintable(w.capture.details.value(0)));
    QVERIFY(!w->Host().userCodeLoaded);
    QVERIFY(w->Algorithms().Items().isEmpty());
    // Just the separator and Compare with Reference remain.
    QCOMPARE(w.controls.mnuAlgorithm->actions().size(), 2);
    QVERIFY(w->Host().userAlgorithms.empty());
    QVERIFY(!w->Host().ChosenRoutine());
    QVERIFY(!w->Host().userInitExported);
    QCOMPARE(w->StatusText(3), QStringLiteral(" DLL Version"));
    // Painting with nothing loaded has to get through; there is no result to compare.
    w.surface()->repaint();
}

void TestRegistry::spoiledHeaders_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("reason");
    const QString unusable = QStringLiteral("damaged: its ELF header is unusable");
    // e_type is a 16-bit field stored low byte first here, and the ELF file types used below fit
    // in one byte, so replacing the first byte changes the type: a shared library's 3 becomes 2
    // for a program.
    const int type = offsetof(ElfW(Ehdr), e_type);
    // The EI_ constants index e_ident, which starts the file, so they serve directly as file
    // offsets.
    QTest::newRow("unknown class") << int(EI_CLASS) << 7 << unusable;
    QTest::newRow("unknown byte order") << int(EI_DATA) << 0 << unusable;
    QTest::newRow("unknown ELF version") << int(EI_VERSION) << 9 << unusable;
    QTest::newRow("big-endian") << int(EI_DATA) << int(ELFDATA2MSB)
                                << "built for a machine of the other byte order";
    QTest::newRow("a program") << type << int(ET_EXEC)
                               << "not a shared library (a program; build it with -shared)";
    QTest::newRow("an object file")
        << type << int(ET_REL) << "not a shared library (an object file; link it with -shared)";
    QTest::newRow("a core file") << type << int(ET_CORE)
                                 << "not a shared library (ELF file type 4)";
    // An entry of a 64-bit program header table has 56 bytes, so 32 disagrees with the struct. The
    // expected answer is the one for a file cut short, not the one for an unusable header.
    QTest::newRow("program headers of another size")
        << int(offsetof(ElfW(Ehdr), e_phentsize)) << 32
        << "incomplete: the file ends inside its code (is it still being written?)";
    // 0x7F is the first byte of the ELF magic, so this writes back what was there. The row shows
    // that the untouched library gets an empty reason.
    QTest::newRow("unspoiled") << 0 << 0x7F << QString();
}

// The reason the file check gives for a header spoiled in one byte, without the loader.
void TestRegistry::spoiledHeaders() {
    QFETCH(int, offset);
    QFETCH(int, value);
    QByteArray library = LibraryBytes();
    library[offset] = static_cast<char>(value);
    QTEST(crv415::InspectModuleBytes(library), "reason");
    // Reason and names exclude each other: a refused file yields no names, and the accepted one
    // must yield some.
    QCOMPARE(crv415::ExportedNames(library).isEmpty(),
             !crv415::InspectModuleBytes(library).isEmpty());
}

// Files cut at every length and garbled at random are read without a crash or a read past
// their end (the sanitizer run shows that), and a file the check accepts reads as the whole
// one does.
void TestRegistry::cutAndGarbledFilesAreReadSafely() {
    const QByteArray whole = LibraryBytes();
    const QStringList exports = crv415::ExportedNames(whole);
    QVERIFY(exports.contains(QStringLiteral("DrawNLI")));
    QFile originModule(FixtureModule(QStringLiteral("origin")));
    QVERIFY(originModule.open(QIODevice::ReadOnly));
    const QByteArray origin = originModule.readAll();
    // Establishes that the whole file names the helper library once and that one dependency is
    // found beside it. Otherwise the loops below could pass on readers that find nothing.
    QCOMPARE(crv415::NeededLibraries(origin).count("libhelper.so"), 1);
    const QString folder = QFileInfo(originModule.fileName()).path();
    QCOMPARE(crv415::FindOriginDependencies(origin, folder).size(), 1);

    // A cut file is too short for its header, then ends inside its code, until the cut lies
    // past everything the loader maps; from there on it reads as the whole file.
    const QString tooShort = QStringLiteral("not a shared library (the file is too short)");
    const QString incomplete =
        QStringLiteral("incomplete: the file ends inside its code (is it still being written?)");
    // The first length the check accepts, or -1 while none has been accepted.
    qsizetype complete = -1;
    // Seven shares no factor with the field sizes 2, 4 and 8, so the cuts fall inside fields as
    // well as between them.
    for (qsizetype length = 0; length <= whole.size(); length += 7) {
        const QByteArray cut = whole.left(length);
        const QString reason = crv415::InspectModuleBytes(cut);
        if (complete < 0 && reason.isEmpty()) {
            complete = length;
        }
        // complete is set before this line, so the first accepted length already expects an empty
        // reason, and a refusal at a greater length fails the test. With a 64-byte header, lengths
        // 0 to 63 are too short and 70 is the first expected to be incomplete.
        const QString expected = length < qsizetype(sizeof(ElfW(Ehdr))) ? tooShort
                                 : complete < 0                         ? incomplete
                                                                        : QString();
        QVERIFY2(reason == expected,
                 qPrintable(QStringLiteral("%1 bytes: %2").arg(length).arg(reason)));
        QCOMPARE(crv415::ExportedNames(cut), complete < 0 ? QStringList() : exports);
        // The lengths come from the other fixture; left returns the whole array when asked for
        // more than there is. A cut file must give either no list or the full one, never a part of
        // it.
        const QList<QByteArray> needed = crv415::NeededLibraries(origin.left(length));
        QVERIFY(needed.isEmpty() || needed == crv415::NeededLibraries(origin));
        // The result is not looked at: the call has to come back without reading outside the
        // bytes.
        crv415::FindOriginDependencies(origin.left(length), folder);
    }
    // Also fails if no length was accepted, as complete is then still -1.
    QVERIFY(complete > 4096);

    // The fixed seed gives the same sequence on each run, so a failing round can be repeated.
    QRandomGenerator random(415);
    for (int round = 0; round < 400; ++round) {
        // Changing this copy detaches it from the original, so damage does not add up from round
        // to round.
        QByteArray garbled = round % 2 ? whole : origin;
        // Most of what the readers look at lies in the first pages: the headers, the dynamic
        // section and its tables.
        const auto span = static_cast<int>(qMin<qsizetype>(garbled.size(), 8192));
        // One to 16 changes: round 0 makes 1, round 15 makes 16 and round 16 starts again at 1. A
        // position may be hit twice or receive the value it had.
        for (int change = 0; change < 1 + round % 16; ++change) {
            garbled[random.bounded(span)] = static_cast<char>(random.bounded(256));
        }
        const QString reason = crv415::InspectModuleBytes(garbled);
        const QStringList names = crv415::ExportedNames(garbled);
        // Weaker than the check in spoiledHeaders: garbling may leave a file acceptable and still
        // without readable names, so an empty list is allowed with an empty reason.
        QVERIFY(reason.isEmpty() || names.isEmpty());
        crv415::NeededLibraries(garbled);
        crv415::FindOriginDependencies(garbled, folder);
    }
}

void TestRegistry::choosing_data() {
    QTest::addColumn<QString>("fixture");
    // The item triggered, or -1 to press Ctrl+key on the window instead.
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("routine");
    QTest::addColumn<QString>("method");

    QTest::newRow("trigger B-Spline") << "all" << 5 << 0 << 5 << " Method: B-Spline";
    QTest::newRow("trigger Polynomial") << "all" << 3 << 0 << 3 << " Method: Polynomial";
    QTest::newRow("trigger NLI again keeps it checked") << "all" << 0 << 0 << 0 << " Method: NLI";
    QTest::newRow("Ctrl+3 chooses Midpoint Subdivision")
        << "all" << -1 << 3 << 2 << " Method: Midpoint Subdivision";
    QTest::newRow("Ctrl+6 chooses B-Spline") << "all" << -1 << 6 << 5 << " Method: B-Spline";
    QTest::newRow("Ctrl+2 chooses BB-Form") << "all" << -1 << 2 << 1 << " Method: BB";
    QTest::newRow("without NLI Ctrl+5 chooses B-Spline")
        << "no_nli" << -1 << 5 << 5 << " Method: B-Spline";
    QTest::newRow("without NLI Ctrl+4 chooses Cubic Spline")
        << "no_nli" << -1 << 4 << 4 << " Method: Cubic Spline";
    // Five routines are found, so the shortcuts end at Ctrl+5. The expected routine is the one
    // selected at start-up, BB-Form at index 1.
    QTest::newRow("without NLI Ctrl+6 belongs to no item")
        << "no_nli" << -1 << 6 << 1 << " Method: BB";
    // Triggering a checkable action can switch it off; the chosen item must stay checked when it
    // is chosen again.
    QTest::newRow("Ctrl+1 on the selected Cubic Spline keeps it checked")
        << "spline_only" << -1 << 1 << 4 << " Method: Cubic Spline";
    QTest::newRow("Ctrl+2 with one routine belongs to no item")
        << "spline_only" << -1 << 2 << 4 << " Method: Cubic Spline";
}

void TestRegistry::choosing() {
    QFETCH(QString, fixture);
    QFETCH(int, item);
    QFETCH(int, key);
    QFETCH(int, routine);
    const QString path = FixtureModule(fixture);
    FixtureRecord *record = FixtureRecordOf(path);
    MainWindowFixture w(path);
    // Qt delivers a shortcut to the active window, so the key press below would be lost if it came
    // earlier.
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));

    if (item >= 0) {
        // Hidden items count here, so the row's number is the routine's index and not the position
        // seen in the menu.
        w->Algorithms().Items()[item]->trigger();
    } else {
        // The digit keys have consecutive codes, so 3 gives Key_3.
        QTest::keyClick(w.window.get(), static_cast<Qt::Key>(Qt::Key_0 + key), Qt::ControlModifier);
    }

    QCOMPARE(w->Host().ChosenRoutine(), std::optional<size_t>(routine));
    QTEST(w->StatusText(0), "method");
    const QList<QAction *> items = w->Algorithms().Items();
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(items[i]->isChecked(), i == routine);
    }
    // Overwrites what earlier repaints recorded, so the last check can only be met by a call made
    // during the repaint below.
    record->lastRoutine = -1;
    w.surface()->repaint();
    QCOMPARE(record->lastRoutine, routine);
}

void TestRegistry::unresolvedSymbolIsNamed() {
    const QString path = FixtureModule(QStringLiteral("unresolved"));
    MainWindowFixture w(path);
    QCOMPARE(w.capture.messages, QStringList{kUnableToLoad});
    // Compared in full, unlike in notALibrary: the detail has to be the path and the name of the
    // symbol, with nothing after it.
    QCOMPARE(w.capture.details,
             QStringList{path + QStringLiteral(": unresolved symbol: Fixture_NowhereDefined")});
    QVERIFY(!w->Host().userCodeLoaded);
}

// The library the module links exports a DrawBB; the module itself does not.
void TestRegistry::exportOfADependencyIsNotTheModules() {
    // A dlsym lookup on a module's handle also searches the libraries it depends on, so finding a
    // name that way does not prove that the module exports it. The dependency's DrawBB must still
    // be reported as missing.
    MainWindowFixture w(FixtureModule(QStringLiteral("no_bb_with_dependency")));
    QCOMPARE(w.capture.messages, QStringList{CantFind("DrawBB")});
    QVERIFY(!w->Host().userAlgorithms[1].exported);
    QVERIFY(!w->Algorithms().Items()[1]->isVisible());
    // A routine the module does export is found, so the missing DrawBB is not the result of a
    // failed load.
    QVERIFY(w->Host().userAlgorithms[0].exported);
}

void TestRegistry::slips_data() {
    QTest::addColumn<QStringList>("exported");
    QTest::addColumn<QStringList>("hints");

    const auto hint = [](const char *name, const char *routine) {
        return QStringLiteral("usercode.so exports %1: did you mean %2?")
            .arg(QLatin1String(name), QLatin1String(routine));
    };
    QTest::newRow("letter case only")
        << QStringList{"DrawBb"} << QStringList{hint("DrawBb", "DrawBB")};
    QTest::newRow("all in lower case")
        << QStringList{"userinit"} << QStringList{hint("userinit", "UserInit")};
    QTest::newRow("one character substituted")
        << QStringList{"DrawSplime"} << QStringList{hint("DrawSplime", "DrawSpline")};
    QTest::newRow("one character inserted")
        << QStringList{"DrawMidpoints"} << QStringList{hint("DrawMidpoints", "DrawMidpoint")};
    QTest::newRow("one character deleted")
        << QStringList{"DrawPolynomal"} << QStringList{hint("DrawPolynomal", "DrawPolynomial")};
    // Two edits from DrawSpline: y in place of i, and a 2 added at the end.
    QTest::newRow("two characters off: no hint") << QStringList{"DrawSplyne2"} << QStringList{};
    QTest::newRow("an unrelated export: no hint")
        << QStringList{"Helper", "g_table"} << QStringList{};
    QTest::newRow("the exact name: no hint") << QStringList{"DrawBB", "DrawNLI"} << QStringList{};
    // Once the exact name is exported nothing is missing, so the near match beside it is not
    // mentioned.
    QTest::newRow("a slip beside the exact name: no hint")
        << QStringList{"DrawBB", "DrawBb"} << QStringList{};
    // DrawSpline is DrawBSpline without its B, but a routine of its own.
    QTest::newRow("another routine's exact name is no slip")
        << QStringList{"DrawSpline"} << QStringList{};
}

void TestRegistry::slips() {
    QFETCH(QStringList, exported);
    // Works on a plain list of names, so these rows need neither a module nor a window.
    QTEST(crv415::MisspeltExportHints(exported, QStringLiteral("usercode.so")), "hints");
}

// The boxes and lines that say what is missing stay as they are (startUp); one line more for
// each slip, in Debug Output (and so on standard error), never a box.
void TestRegistry::misspeltExportsGetOneHintEach() {
    // Called for its effect alone, before the window is made: the counts at the end would be wrong
    // if lines kept from earlier tests were among them.
    crv415::TakeKeptDebugMessages();
    const QString path = FixtureModule(QStringLiteral("wrong_case"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList exported = crv415::ExportedNames(file.readAll());
    // Confirms that the fixture really exports the misspelt names, so that a missing hint below
    // points to the program and not to the fixture.
    for (const char *name : {"userinit", "drawnli", "DrawBb", "DrawBspline"}) {
        QVERIFY2(exported.contains(QLatin1String(name)), qPrintable(exported.join(' ')));
    }
    QVERIFY(!exported.contains(QStringLiteral("Draw")));

    MainWindowFixture w(path);
    // Seven boxes, one for UserInit and six for the routines; a hint shown as a box would raise
    // the number.
    QCOMPARE(w.capture.messages.size(), 7);
    // Built after the module was loaded, and read with no event loop in between, so the lines kept
    // until now must be in the memo as soon as the constructor is done.
    TfrmDebugMain debugWindow;
    const QString lines = debugWindow.mmoMessages->toPlainText();
    // With letter case ignored, DrawBspline equals DrawBSpline and is one letter away from
    // DrawSpline. The expected line requires the closer name.
    for (const char *expected : {"usercode.so exports userinit: did you mean UserInit?",
                                 "usercode.so exports DrawBb: did you mean DrawBB?",
                                 "usercode.so exports DrawBspline: did you mean DrawBSpline?"}) {
        QCOMPARE(lines.count(QLatin1String(expected)), 1);
    }
    // One hint for each of the seven missing names, so no slip is reported against two routines.
    QCOMPARE(lines.count(QStringLiteral("did you mean")), 7);
}

// Provides main with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestRegistry)
#include "tst_registry.moc"
