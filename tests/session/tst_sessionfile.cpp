// Session files as plain logic: every field through JSON and back, every state
// the window can be in accepted, and the file operations' own failures.
#include "core/parameterranges.h"
#include "session/sessionfile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <cstring>
#include <limits>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace crv415;

namespace {

// Both ends of the 32-bit range serve as coordinates. JSON numbers are commonly read as doubles,
// which hold every 32-bit integer exactly, so neither end may come back rounded.
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

// Every field away from its start-up value.
SessionState Sample() {
    SessionState state;
    // The last two points are equal on purpose: a reader or writer that merged duplicates or
    // reordered points would fail the round trip.
    state.points = {{kIntMin, kIntMax}, {-5, 40}, {300, 200}, {300, 200}};
    // Outer spaces, an empty entry between two commas, quotation marks and a letter outside ASCII:
    // trimming, tidying, poor escaping or a wrong encoding would each change this text.
    state.knotText = QStringLiteral("  0, 0 ,1,,\"2\", 3 é");
    state.tValues = 19;
    // The largest shell that goes with 19 T values. Lowering tValues without lowering this makes
    // the sample a session that ParseSession rejects.
    state.shell = 18;
    state.levels = 10;
    state.degree = 1;
    state.displayShells = false;
    state.endpointContinuity = true;
    state.displayPolyline = false;
    state.algorithm = QStringLiteral("DrawBSpline");
    state.compareWithReference = true;
    return state;
}

// For text that must be accepted: a rejection ends the whole test program through qFatal, with the
// reason printed. Tests that expect a problem call ParseSession themselves and look at the QString
// side of the variant.
SessionState Parsed(const QByteArray &json) {
    std::variant<SessionState, QString> result = ParseSession(json);
    if (const QString *problem = std::get_if<QString>(&result)) {
        qFatal("rejected: %s", qPrintable(*problem));
    }
    return std::get<SessionState>(result);
}

} // namespace

// ParseSession and ReadSessionFile return either a session or a problem text, and WriteSessionFile
// returns an empty text on success, so the tests check which side came back and then its content.
// Qt Test runs a slot once for each row of the slot with the same name and _data, and a failed
// check leaves the slot at once.
class TestSessionFile : public QObject {
    Q_OBJECT

private slots:
    void everyFieldRoundTrips();
    void keysAreReadable();
    void comparisonKeyIsOptional();
    void acceptsEveryReachableState_data();
    void acceptsEveryReachableState();
    void cutFilesAreRejectedAsTruncated();
    void changedBytesGiveAProblemOrAValidSession();
    void fileRoundTrip();
    void readFailuresNameTheFile_data();
    void readFailuresNameTheFile();
    void writeFailuresNameTheFile();
    void suffixAddedOnlyWhenMissing_data();
    void suffixAddedOnlyWhenMissing();
};

void TestSessionFile::everyFieldRoundTrips() {
    QCOMPARE(Parsed(SessionToJson(Sample())), Sample());
    QCOMPARE(Parsed(SessionToJson(SessionState{})), SessionState{});
    // The comparison itself sees each field.
    SessionState other = Sample();
    // Raises one coordinate from 200 to 201. If the comparison overlooked it, the two round trips
    // above could pass with damaged points.
    other.points[3].Y += 1;
    QVERIFY(!(other == Sample()));
}

void TestSessionFile::keysAreReadable() {
    // Read with Qt's own parser instead of ParseSession. A key renamed in writer and reader alike
    // would still round-trip, but would make existing files unreadable, and that shows here.
    const QJsonObject object = QJsonDocument::fromJson(SessionToJson(Sample())).object();
    QCOMPARE(object.value("format").toString(), QStringLiteral("crv415-session"));
    QCOMPARE(object.value("version").toInt(), 1);
    QCOMPARE(object.value("tValues").toInt(), 19);
    QCOMPARE(object.value("displayedShell").toInt(), 18);
    QCOMPARE(object.value("approximationLevels").toInt(), 10);
    QCOMPARE(object.value("algorithm").toString(), QStringLiteral("DrawBSpline"));
    QCOMPARE(object.value("points")[1].toObject(), (QJsonObject{{"x", -5}, {"y", 40}}));
}

// Files written before the comparison existed have no key for it and keep version 1.
void TestSessionFile::comparisonKeyIsOptional() {
    QJsonObject object = QJsonDocument::fromJson(SessionToJson(Sample())).object();
    QCOMPARE(object.value("compareWithReference").toBool(), true);
    QCOMPARE(object.value("version").toInt(), 1);
    // A missing key has to read as false. The sample has true, so the expected session is reset by
    // hand.
    object.remove("compareWithReference");
    SessionState older = Sample();
    older.compareWithReference = false;
    QCOMPARE(Parsed(QJsonDocument(object).toJson()), older);

    // Absent is allowed, but a value of the wrong type is not: the number 1 must be refused and
    // not taken as true.
    object.insert("compareWithReference", 1);
    const std::variant<SessionState, QString> wrong = ParseSession(QJsonDocument(object).toJson());
    QCOMPARE(std::get<QString>(wrong),
             QStringLiteral("compareWithReference should be true or false, not a number"));

    // The file type is told by its format name within the first 512 bytes.
    SessionState longest = Sample();
    longest.algorithm = QStringLiteral("DrawPolynomial");
    // The 16 is the length of the name with its two quotation marks, 14 + 2, so the name has to
    // end within the 512 bytes and not just begin there.
    QVERIFY(SessionToJson(longest).indexOf("\"crv415-session\"") + 16 <= 512);
}

void TestSessionFile::acceptsEveryReachableState_data() {
    QTest::addColumn<int>("tValues");
    QTest::addColumn<int>("shell");
    QTest::addColumn<int>("pointCount");
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<int>("knotLength");
    QTest::newRow("T 1, shell 0, no points, no algorithm") << 1 << 0 << 0 << "" << 0;
    // This row and the next sit on either side of a step: 19 T values allow shells up to 18, while
    // 20 allow 20.
    QTest::newRow("T 19, shell at its maximum 18") << 19 << 18 << 1 << "DrawNLI" << 10;
    QTest::newRow("T 20, shell at its maximum 20") << 20 << 20 << 2 << "DrawBB" << 1;
    // 65 points is the most a session may hold. The knot text is made of quotation marks, which
    // JSON writes as two bytes each, so 100000 characters take about 200000 bytes, far below the
    // size limit.
    QTest::newRow("T 100, shell 100, 65 points, a long pasted knot text")
        << 100 << 100 << 65 << "DrawMidpoint" << 100000;
    // With the rows above, these make six algorithm names besides the empty one. The name is
    // passed through "%s" because addRow expects a format string.
    for (const char *name : {"DrawPolynomial", "DrawSpline", "DrawBSpline"}) {
        QTest::addRow("%s", name) << 50 << 0 << 3 << name << 3;
    }
}

void TestSessionFile::acceptsEveryReachableState() {
    QFETCH(int, tValues);
    QFETCH(int, shell);
    QFETCH(int, pointCount);
    QFETCH(QString, algorithm);
    QFETCH(int, knotLength);
    SessionState state;
    state.tValues = tValues;
    state.shell = shell;
    for (int i = 0; i < pointCount; ++i) {
        // Even indexes get the smallest x and odd ones the largest, while y runs 0, -1, -2 and so
        // on, so a swapped or lost point shows.
        state.points.push_back({i % 2 ? kIntMax : kIntMin, -i});
    }
    state.algorithm = algorithm;
    state.knotText = QString(knotLength, QLatin1Char('"'));
    // Each row runs twice, with the lowest level paired with the highest degree and then the
    // reverse, so both ends of both ranges are covered.
    for (const int32_t level : {kLevelsRange.minimum, kLevelsRange.maximum}) {
        state.levels = level;
        state.degree = level == kLevelsRange.minimum ? kDegreeRange.maximum : kDegreeRange.minimum;
        QCOMPARE(Parsed(SessionToJson(state)), state);
    }
}

void TestSessionFile::cutFilesAreRejectedAsTruncated() {
    const QByteArray valid = SessionToJson(Sample());
    QStringList other;
    // Starts at one byte because an empty file has its own message. Stops short of the trimmed
    // length because a cut that loses nothing but trailing white space still leaves a complete
    // object.
    for (qsizetype cut = 1; cut < valid.trimmed().size(); ++cut) {
        std::variant<SessionState, QString> result = ParseSession(valid.left(cut));
        QVERIFY2(std::holds_alternative<QString>(result), valid.left(cut).constData());
        // Cuts with another message are gathered and reported together, each with its last 12
        // bytes, so one run shows every place where the wording is off.
        if (!std::get<QString>(result).contains(QStringLiteral("it looks truncated"))) {
            other << QString::fromUtf8(valid.left(cut).right(12)) + " -> " +
                         std::get<QString>(result);
        }
    }
    QVERIFY2(other.isEmpty(), qPrintable(other.join('\n')));
}

// Whatever a damaged file holds, what passes is a session the window can be in.
void TestSessionFile::changedBytesGiveAProblemOrAValidSession() {
    const QByteArray valid = SessionToJson(Sample());
    // A fixed seed gives the same damage on each run, so a failing round can be repeated.
    QRandomGenerator random(415);
    int accepted = 0;
    for (int round = 0; round < 5000; ++round) {
        QByteArray damaged = valid;
        // The upper bound is exclusive, so one to three bytes change. A position can be drawn
        // twice and a new byte can equal the old one, which is why some rounds stay valid.
        for (int changes = random.bounded(1, 4); changes > 0; --changes) {
            damaged[random.bounded(damaged.size())] = static_cast<char>(random.bounded(256));
        }
        std::variant<SessionState, QString> result = ParseSession(damaged);
        if (const SessionState *state = std::get_if<SessionState>(&result)) {
            ++accepted;
            QVERIFY(state->points.size() <= 65);
            // The shell limit depends on tValues, so a changed digit in either number can break
            // the pair while each is still in its own range.
            QVERIFY(state->shell >= 0 && state->shell <= ShellMaximum(state->tValues));
            QCOMPARE(Parsed(SessionToJson(*state)), *state);
        } else {
            QVERIFY(!std::get<QString>(result).isEmpty());
        }
    }
    // Without this, a parser that refused everything would pass, since the checks on accepted
    // sessions would not run.
    QVERIFY(accepted > 0);
}

void TestSessionFile::fileRoundTrip() {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.crv415");
    QVERIFY(WriteSessionFile(path, SessionState{}).isEmpty());
    // Saving again replaces the file as a whole, leaving nothing beside it.
    QVERIFY(WriteSessionFile(path, Sample()).isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.crv415"});
    std::variant<SessionState, QString> read = ReadSessionFile(path);
    QVERIFY(std::holds_alternative<SessionState>(read));
    QCOMPARE(std::get<SessionState>(read), Sample());
}

// A name is taken inside the test's folder unless it is absolute. Empty content means that no
// ordinary file is written, and problem is a part of the expected message.
void TestSessionFile::readFailuresNameTheFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem");
    QTest::newRow("missing") << "none.crv415" << QByteArray() << "No such file";
    QTest::newRow("a folder") << "folder" << QByteArray() << "it is a folder";
    // One byte over the limit, 16777217 spaces, so the size alone decides.
    QTest::newRow("larger than any session")
        << "big.crv415" << QByteArray(kMaxSessionFileSize + 1, ' ') << "larger than 16777216";
    // Opened for reading with no writer, a named pipe would wait for one for ever.
    QTest::newRow("a named pipe with no writer")
        << "fifo" << QByteArray() << "it is a named pipe (FIFO), not a file";
    QTest::newRow("a device") << "/dev/null" << QByteArray() << "it is a device, not a file";
    QTest::newRow("a socket") << "socket" << QByteArray() << "it is a socket, not a file";
}

void TestSessionFile::readFailuresNameTheFile() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = QDir::isAbsolutePath(name) ? name : dir.filePath(name);
    const QByteArray encoded = QFile::encodeName(path);
    int socketDescriptor = -1;
    // Failed checks return early, so the guard does the closing. It captures by reference because
    // the descriptor is still -1 here and is set later.
    const auto closeSocket = qScopeGuard([&socketDescriptor] {
        if (socketDescriptor >= 0) {
            ::close(socketDescriptor);
        }
    });
    if (name == "folder") {
        QVERIFY(QDir(dir.path()).mkdir(name));
    } else if (name == "fifo") {
        QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
    } else if (name == "socket") {
        socketDescriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path must be shorter than the fixed array so that a zero byte remains after it. The
        // braces above cleared the array, and the copy below brings no terminator.
        QVERIFY(size_t(encoded.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
        // Binding is what creates the socket's entry in the folder; nothing has to listen on it.
        QCOMPARE(
            ::bind(socketDescriptor, reinterpret_cast<const sockaddr *>(&address), sizeof(address)),
            0);
    } else if (!content.isEmpty()) {
        // The file object ends with this branch, which flushes and closes it before
        // ReadSessionFile looks at its size.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    std::variant<SessionState, QString> read = ReadSessionFile(path);
    QVERIFY(std::holds_alternative<QString>(read));
    const QString message = std::get<QString>(read);
    QVERIFY2(message.contains("\"" + path + "\"") && message.contains(problem),
             qPrintable(message));
}

void TestSessionFile::writeFailuresNameTheFile() {
    QTemporaryDir dir;
    // A file whose folder cannot exist cannot be written.
    const QString blocked = dir.filePath("plain/x.crv415");
    QFile plain(dir.filePath("plain"));
    // Opening creates the plain file on disk, and it then stands where the path above needs a
    // folder.
    QVERIFY(plain.open(QIODevice::WriteOnly));
    const QString failure = WriteSessionFile(blocked, Sample());
    QVERIFY2(failure.startsWith("Cannot save the session file \"" + blocked + "\": "),
             qPrintable(failure));

    // A session too large to be opened again is not written at all.
    SessionState huge = Sample();
    // The knot text alone fills the 16777216 bytes, so the keys and other values around it push
    // the session over the limit.
    huge.knotText = QString(kMaxSessionFileSize, QLatin1Char('7'));
    const QString path = dir.filePath("huge.crv415");
    const QString refused = WriteSessionFile(path, huge);
    QVERIFY2(refused.startsWith("Cannot save the session file \"" + path +
                                "\": it would be larger "
                                "than 16777216 bytes"),
             qPrintable(refused));
    QVERIFY(!QFile::exists(path));
}

// A suffix the user typed is respected even when it is another one, and a dot counts only in the
// file name. A cancelled dialog gives an empty text, which must stay empty and not become a file
// called ".crv415".
void TestSessionFile::suffixAddedOnlyWhenMissing_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("none") << "/tmp/curve"
                          << "/tmp/curve.crv415";
    QTest::newRow("its own") << "/tmp/curve.crv415"
                             << "/tmp/curve.crv415";
    QTest::newRow("another") << "/tmp/curve.json"
                             << "/tmp/curve.json";
    QTest::newRow("a dot in the folder only") << "/tmp/a.b/curve"
                                              << "/tmp/a.b/curve.crv415";
    QTest::newRow("cancelled") << ""
                               << "";
}

void TestSessionFile::suffixAddedOnlyWhenMissing() {
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QCOMPARE(WithSuffix(typed, QStringLiteral("crv415")), saved);
}

// Nothing here needs widgets, so the test runs without a GUI application or a display.
QTEST_GUILESS_MAIN(TestSessionFile)
#include "tst_sessionfile.moc"
