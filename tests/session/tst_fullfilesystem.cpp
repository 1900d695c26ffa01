// Every writer of the program on a full file system: the file it replaces stays exactly as it
// was, nothing is left beside it, and the error is the system's.
//
// The file system is a real one, a small tmpfs that the test mounts, so that the writes fail
// the way they do on a full disk (ENOSPC, possibly after part of the data went in). A limit on
// the file size (RLIMIT_FSIZE) needs no privileges but fails differently (EFBIG, and a signal
// unless it is ignored) and only per file. Mounting needs root, as CI runs; elsewhere the test
// is skipped.
#include "debugoutput/debuglinestore.h"
#include "debugoutput/savedebuglines.h"
#include "debugoutput/tfrmdebugmain.h"
#include "editor/framework.h"
#include "session/picturefile.h"
#include "session/recoverystore.h"
#include "session/sessionfile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include <sys/mount.h>

using namespace crv415;

namespace {

constexpr qint64 kFileSystemSize = 512 * 1024;

QByteArray Contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// What each writer writes comes in two sizes: small, as most files are, which Qt's write
// buffer takes whole, so that only the final flush can fail; and larger than the room the
// rows that leave some leave, so that part of it goes in before the disk is full.
SessionState NewSession(bool large) {
    SessionState state;
    state.points = {{1, 2}, {3, 4}};
    state.knotText = large ? QString(64 * 1024, QLatin1Char('7')) : QStringLiteral("0 1 2");
    return state;
}

QImage NoisePicture(bool large) {
    const int side = large ? 160 : 8;
    QImage picture(side, side, QImage::Format_RGB32);
    QRandomGenerator random(415);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            picture.setPixel(x, y, random.generate());
        }
    }
    return picture;
}

// One writer: prepares its old file at path and replaces it; returns the writer's error.
struct Writer {
    std::function<void(const QString &path)> writeOld;
    std::function<QString(const QString &path)> replace;
};

Writer SessionWriter(bool large) {
    return {[](const QString &path) { QVERIFY(WriteSessionFile(path, SessionState{}).isEmpty()); },
            [large](const QString &path) { return WriteSessionFile(path, NewSession(large)); }};
}

Writer PictureWriter(bool large) {
    return {[](const QString &path) {
                QImage old(20, 20, QImage::Format_RGB32);
                old.fill(Qt::white);
                QVERIFY(WritePicture(path, old).isEmpty());
            },
            [large](const QString &path) { return WritePicture(path, NoisePicture(large)); }};
}

Writer DebugLinesWriter(bool large) {
    return {[](const QString &path) {
                DebugLineStore lines(10);
                lines.Add(QStringLiteral("the old line"));
                QVERIFY(SaveDebugLines(path, lines).isEmpty());
            },
            [large](const QString &path) {
                const int count = large ? 4000 : 3;
                DebugLineStore lines(count);
                for (int i = 0; i < count; ++i) {
                    lines.Add(QStringLiteral("line %1 of the module's messages").arg(i));
                }
                return SaveDebugLines(path, lines);
            }};
}

// The store names its file itself; the path the test is given is ignored.
Writer RecoveryWriterOf(std::shared_ptr<RecoveryStore> store, bool large) {
    return {[store](const QString &) { QVERIFY(store->Write(SessionState{}).isEmpty()); },
            [store, large](const QString &) { return store->Write(NewSession(large)); }};
}

} // namespace

class TestFullFileSystem : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void oldFileStaysAndTheReasonIsGiven_data();
    void oldFileStaysAndTheReasonIsGiven();
    void theWindowSaysWhileRecoveryCannotBeWritten();

private:
    // Fills the file system but for room bytes.
    void Fill(qint64 room);

    std::unique_ptr<QTemporaryDir> mountPoint_;
    bool mounted_ = false;
};

void TestFullFileSystem::init() {
    mountPoint_ = std::make_unique<QTemporaryDir>();
    QVERIFY(mountPoint_->isValid());
    const QByteArray options = "size=" + QByteArray::number(kFileSystemSize);
    if (::mount("tmpfs", QFile::encodeName(mountPoint_->path()).constData(), "tmpfs", 0,
                options.constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QSKIP(qPrintable(QStringLiteral("a small tmpfs cannot be mounted here (%1); mounting "
                                        "needs root")
                             .arg(reason)));
    }
    mounted_ = true;
}

void TestFullFileSystem::cleanup() {
    if (mounted_) {
        QCOMPARE(::umount2(QFile::encodeName(mountPoint_->path()).constData(), MNT_DETACH), 0);
        mounted_ = false;
    }
    mountPoint_.reset();
}

void TestFullFileSystem::Fill(qint64 room) {
    QFile filler(QDir(mountPoint_->path()).filePath("filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(64 * 1024, 'f');
    while (filler.write(block) == block.size()) {
    }
    QVERIFY(filler.resize(filler.size() - room));
}

void TestFullFileSystem::oldFileStaysAndTheReasonIsGiven_data() {
    QTest::addColumn<QString>("writer");
    QTest::addColumn<bool>("large");
    QTest::addColumn<qint64>("room");
    for (const char *writer : {"session", "picture", "debug lines", "recovery"}) {
        QTest::addRow("%s, small, no room at all", writer)
            << QString::fromLatin1(writer) << false << qint64(0);
        QTest::addRow("%s, large, room for part of it", writer)
            << QString::fromLatin1(writer) << true << qint64(16 * 1024);
    }
}

void TestFullFileSystem::oldFileStaysAndTheReasonIsGiven() {
    QFETCH(QString, writer);
    QFETCH(bool, large);
    QFETCH(qint64, room);
    const QString folder = QDir(mountPoint_->path()).filePath("files");
    QVERIFY(QDir().mkpath(folder));
    auto store = std::make_shared<RecoveryStore>(folder);
    const Writer write = writer == "session"       ? SessionWriter(large)
                         : writer == "picture"     ? PictureWriter(large)
                         : writer == "debug lines" ? DebugLinesWriter(large)
                                                   : RecoveryWriterOf(store, large);
    QString path = QDir(folder).filePath("old");
    write.writeOld(path);
    if (writer == "recovery") {
        path = store->FilePath();
    }
    const QByteArray old = Contents(path);
    QVERIFY(!old.isEmpty());
    const QStringList files = QDir(folder).entryList(QDir::Files);

    Fill(room);
    const QString error = write.replace(path);
    QVERIFY2(error.contains("No space left on device"), qPrintable(error));
    if (writer == "session") {
        QVERIFY2(error.contains(path), qPrintable(error));
    }
    QCOMPARE(Contents(path), old);
    QCOMPARE(QDir(folder).entryList(QDir::Files), files);

    // With room again, the same write goes through: the disk was all that stood in its way.
    QVERIFY(QFile::remove(QDir(mountPoint_->path()).filePath("filler")));
    QCOMPARE(write.replace(path), QString());
    QVERIFY(Contents(path) != old);
}

// The notice and the Debug Output line come with the change that cannot be written, and go with
// the first write that works again, without a box.
void TestFullFileSystem::theWindowSaysWhileRecoveryCannotBeWritten() {
    using Kind = DrawingNotices::Kind;
    const QString folder = QDir(mountPoint_->path()).filePath("recovery");
    test::MainWindowFixture w(test::FixtureModule(QStringLiteral("all")));
    TfrmDebugMain debugWindow;
    w->StartRecovery(folder);
    w.click({300, 300});
    QVERIFY(w->Notices().Text(Kind::Recovery).isEmpty());

    Fill(0);
    w.click({350, 300});
    const QString notice =
        QStringLiteral("your work is not being kept for recovery: No space left on device");
    QVERIFY2(w->Notices().Text(Kind::Recovery).startsWith(notice),
             qPrintable(w->Notices().Text(Kind::Recovery)));
    QVERIFY(debugWindow.mmoMessages->toPlainText().contains(notice));
    QVERIFY(w.capture.messages.isEmpty());
    w.click({400, 300});
    QCOMPARE(debugWindow.mmoMessages->toPlainText().count(notice), 1);
    // Shown in the window, never in its picture.
    const QRect area = w->DrawingArea();
    const QImage picture = w->Picture().copy(area);
    QVERIFY(w.grabSurface().copy(area) != picture);

    // Room again: the next try writes, without waiting for another change.
    QVERIFY(QFile::remove(QDir(mountPoint_->path()).filePath("filler")));
    QTRY_VERIFY_WITH_TIMEOUT(w->Notices().Text(Kind::Recovery).isEmpty(), 10000);
    QVERIFY(debugWindow.mmoMessages->toPlainText().contains(
        QStringLiteral("your work is being kept for recovery again")));
    QCOMPARE(std::get<SessionState>(ReadSessionFile(QDir(folder).filePath(
                 QDir(folder).entryList({QStringLiteral("*.crv415")}).value(0)))),
             w->CaptureSession());
    QVERIFY(w.capture.messages.isEmpty());
    QCOMPARE(w.grabSurface().copy(area), picture);
}

QTEST_MAIN(TestFullFileSystem)
#include "tst_fullfilesystem.moc"
