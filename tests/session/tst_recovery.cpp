// The recovery store and its writer: an instance that ends abnormally leaves its session for the
// next start, running instances never take each other's files, and nothing breaks on a damaged
// file. The abnormal end is real: a child process that writes its session and is killed.
#include "session/recoverystore.h"
#include "session/recoverywriter.h"
#include "session/sessionfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>

using namespace crv415;

namespace {

// main() takes the child branch only when this is the first of exactly two arguments; the second
// is the folder.
const char kChildOption[] = "--recovery-child";

// Parent and child each build this state for themselves, so the tests compare what came back from
// disk with a value that never left the process. The third point pairs a negative coordinate with
// the largest 32-bit signed value, to show that both survive the round trip.
SessionState ChildSession() {
    SessionState state;
    state.points = {{250, 120}, {400, 300}, {-7, 2147483647}};
    state.knotText = QStringLiteral("0,0,1");
    state.tValues = 7;
    state.shell = 6;
    state.algorithm = QStringLiteral("DrawSpline");
    return state;
}

// The child: writes its session into the folder, says so, and runs until it is killed.
int RunChild(const QString &folder) {
    RecoveryStore store(folder);
    const QString error = store.Write(ChildSession());
    // The parent compares this line with "ready", so a failed write shows its error text in the
    // test's output.
    std::printf("%s\n", error.isEmpty() ? "ready" : qPrintable(error));
    // Standard output is a pipe here and therefore buffered: without the flush the line would stay
    // in this process while it sleeps, and the parent's wait would time out.
    std::fflush(stdout);
    // Never returning keeps the store alive, so only the kill ends it and its destructor gets no
    // chance to tidy the folder.
    for (;;) {
        QThread::sleep(60);
    }
}

// Subfolders are not entered, so files under "kept" don't count. Sorting by name lets two listings
// be compared directly.
QStringList FilesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// A failed QVERIFY in here leaves only this helper: the failure is recorded, but the calling test
// runs on.
void WriteFile(const QString &path, const QByteArray &content, const QDateTime &modified) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Written out first, or closing the file would stamp it again.
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// A process id that nothing runs under any more.
qint64 DeadProcessId() {
    QProcess process;
    process.start(QStringLiteral("true"), {});
    process.waitForStarted();
    // The id has to be read between start and finish, as QProcess reports 0 once the process is no
    // longer running.
    const qint64 pid = process.processId();
    // Waiting also reaps the child; until then it would still count as an existing process.
    process.waitForFinished();
    return pid;
}

// A lock file as QLockFile writes it, of a process that has ended.
QByteArray DeadOwnersLock() {
    // For process 1234 the lines are "1234", "tst_recovery" and an empty one in place of the host
    // name.
    return QByteArray::number(DeadProcessId()) + "\ntst_recovery\n\n";
}

// The callback holds a reference, so the list must outlive it. Lines are appended: a list passed
// to several adoptions gathers the reports of all of them.
std::function<void(const QString &)> Collect(QStringList &lines) {
    return [&lines](const QString &line) { lines << line; };
}

} // namespace

// Several stores on one folder within this process stand for several running instances; leaving a
// scope stands for a normal end. Each test that touches files has a temporary folder of its own.
class TestRecovery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void killedInstanceLeavesItsSession();
    void runningInstancesKeepTheirFiles();
    void unreadableFilesAreKeptAside_data();
    void unreadableFilesAreKeptAside();
    void newestOrphanFirst();
    void strayLocksOfEndedInstancesGo();
    void normalEndRemovesTheFile();
    void folderOthersCanChangeIsLeftAlone();
    void writerCoalescesChanges();
};

void TestRecovery::initTestCase() {
    // Has to come before the folder is asked for: test mode moves the standard locations away from
    // the user's real data, and the ".qttest" check confirms it took effect.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(RecoveryStore::DefaultFolder().contains(QStringLiteral(".qttest")));
    QVERIFY(RecoveryStore::DefaultFolder().endsWith(QStringLiteral("/recovery")));
}

void TestRecovery::killedInstanceLeavesItsSession() {
    QTemporaryDir dir;
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {kChildOption, dir.path()});
    // The child speaks only after its write has returned, so its files can be counted from here
    // on.
    QVERIFY(child.waitForReadyRead(10000));
    QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
    // The session file and its lock.
    QCOMPARE(FilesIn(dir.path()).size(), 2);

    QStringList report;
    RecoveryStore whileItRuns(dir.path());
    QVERIFY(!whileItRuns.AdoptOrphan(Collect(report)));

    child.kill();
    // The process must be gone before the next store looks, or its lock would still have a living
    // owner.
    QVERIFY(child.waitForFinished(10000));
    RecoveryStore next(dir.path());
    const std::optional<SessionState> orphan = next.AdoptOrphan(Collect(report));
    QVERIFY(orphan);
    QCOMPARE(*orphan, ChildSession());
    QVERIFY(report.isEmpty());
    // Adopted, it is the new instance's own: no third one takes it, and it goes with it.
    QVERIFY(QFile::exists(next.FilePath()));
    // The file is still in place, but "next" is alive and holds it.
    RecoveryStore third(dir.path());
    QVERIFY(!third.AdoptOrphan(Collect(report)));
    next.Remove();
    QVERIFY(FilesIn(dir.path()).isEmpty());
}

void TestRecovery::runningInstancesKeepTheirFiles() {
    QTemporaryDir dir;
    RecoveryStore first(dir.path());
    RecoveryStore second(dir.path());
    QVERIFY(first.Write(ChildSession()).isEmpty());
    QVERIFY(second.Write(SessionState{}).isEmpty());
    QVERIFY(first.FilePath() != second.FilePath());
    // An instance that has run for hours is as alive as a new one.
    for (const QString &name : FilesIn(dir.path())) {
        QFile file(QDir(dir.path()).filePath(name));
        // ReadWrite leaves the content alone, where WriteOnly would truncate it. The listing
        // includes the locks, so they are aged as well.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3 * 3600),
                                 QFileDevice::FileModificationTime));
    }
    QStringList report;
    RecoveryStore third(dir.path());
    QVERIFY(!third.AdoptOrphan(Collect(report)));
    // Two sessions with their locks; the third store has added nothing.
    QCOMPARE(FilesIn(dir.path()).size(), 4);
    QVERIFY(report.isEmpty());
}

void TestRecovery::unreadableFilesAreKeptAside_data() {
    // "why" is the word expected in the kept file's name, "problem" a part of the reported line.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("problem");
    const QByteArray whole = SessionToJson(ChildSession());
    QTest::newRow("cut short") << whole.left(40) << "damaged"
                               << "truncated";
    QTest::newRow("empty") << QByteArray() << "damaged"
                           << "the file is empty";
    QTest::newRow("not a session") << QByteArray(R"({"format": "other"})") << "damaged"
                                   << "not a CRV415 session file";
    QByteArray newer = whole;
    // Relies on the exact spacing SessionToJson writes. Without a match the content would stay a
    // valid session and be adopted, failing the row.
    newer.replace("\"version\": 1", "\"version\": 2");
    QTest::newRow("written by a newer version") << newer << "newer-version"
                                                << "newer version";
}

// Never deleted, nor read again at the next start; the search goes on to the next file.
void TestRecovery::unreadableFilesAreKeptAside() {
    QFETCH(QByteArray, content);
    QFETCH(QString, why);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QDateTime now = QDateTime::currentDateTime();
    const QString unreadable = dir.filePath("session-unreadable.crv415");
    // The unreadable file is the newer by 60 seconds, so it is tried first and the good one is
    // reached only if the search goes on.
    WriteFile(unreadable, content, now);
    WriteFile(dir.filePath("session-unreadable.lock"), DeadOwnersLock(), now);
    WriteFile(dir.filePath("session-good.crv415"), SessionToJson(ChildSession()), now.addSecs(-60));

    QStringList report;
    RecoveryStore store(dir.path());
    const std::optional<SessionState> orphan = store.AdoptOrphan(Collect(report));
    QVERIFY(orphan);
    QCOMPARE(*orphan, ChildSession());
    // The adopted file keeps its name and gains a lock, though it had none before; the unreadable
    // one's lock is gone.
    QCOMPARE(FilesIn(dir.path()), (QStringList{"session-good.crv415", "session-good.lock"}));

    const QStringList kept = FilesIn(dir.filePath("kept"));
    QCOMPARE(kept.size(), 1);
    // For example "session-unreadable-damaged-", then a part that is not checked, then ".crv415".
    QVERIFY2(kept[0].startsWith("session-unreadable-" + why + "-") && kept[0].endsWith(".crv415"),
             qPrintable(kept[0]));
    QFile keptFile(dir.filePath("kept/" + kept[0]));
    QVERIFY(keptFile.open(QIODevice::ReadOnly));
    QCOMPARE(keptFile.readAll(), content);

    QCOMPARE(report.size(), 1);
    QVERIFY2(report[0].contains("kept as \"" + keptFile.fileName() + "\"") &&
                 report[0].contains(unreadable) && report[0].contains(problem),
             qPrintable(report[0]));

    // "store" still holds the good session, so nothing is left to adopt. The shared report staying
    // at one line shows that the kept file was not looked at again.
    RecoveryStore next(dir.path());
    QVERIFY(!next.AdoptOrphan(Collect(report)));
    QCOMPARE(report.size(), 1);
    QCOMPARE(FilesIn(dir.filePath("kept")), kept);
}

void TestRecovery::newestOrphanFirst() {
    QTemporaryDir dir;
    const QDateTime now = QDateTime::currentDateTime();
    SessionState older;
    older.points = {{1, 1}};
    // Neither file has a lock, which does not stop them from being adopted.
    WriteFile(dir.filePath("session-old.crv415"), SessionToJson(older), now.addSecs(-600));
    WriteFile(dir.filePath("session-new.crv415"), SessionToJson(ChildSession()), now);

    QStringList report;
    RecoveryStore first(dir.path());
    QCOMPARE(*first.AdoptOrphan(Collect(report)), ChildSession());
    // The older one waits for the next start.
    RecoveryStore second(dir.path());
    QCOMPARE(*second.AdoptOrphan(Collect(report)), older);
}

void TestRecovery::strayLocksOfEndedInstancesGo() {
    QTemporaryDir dir;
    RecoveryStore living(dir.path());
    QVERIFY(living.Write(SessionState{}).isEmpty());
    // Leaves a lock without a session whose owner still runs, next to one whose owner has ended.
    // Only the second may go.
    QVERIFY(QFile::remove(living.FilePath()));
    WriteFile(dir.filePath("session-ended.lock"), DeadOwnersLock(), QDateTime::currentDateTime());

    QStringList report;
    RecoveryStore store(dir.path());
    QVERIFY(!store.AdoptOrphan(Collect(report)));
    const QStringList left = FilesIn(dir.path());
    QCOMPARE(left.size(), 1);
    // Chopping 6 characters takes "crv415" and leaves the dot: "session-x.crv415" becomes
    // "session-x.", which "session-x.lock" starts with.
    QVERIFY(QDir(dir.path()).filePath(left[0]).startsWith(living.FilePath().chopped(6)));
}

void TestRecovery::normalEndRemovesTheFile() {
    QTemporaryDir dir;
    {
        RecoveryStore store(dir.path());
        // There is no path until something has been written.
        QVERIFY(store.FilePath().isEmpty());
        QVERIFY(store.Write(ChildSession()).isEmpty());
        std::variant<SessionState, QString> read = ReadSessionFile(store.FilePath());
        QCOMPARE(std::get<SessionState>(read), ChildSession());
    }
    // The destructor has removed both the session and its lock.
    QVERIFY(FilesIn(dir.path()).isEmpty());
}

// Another user who can write the folder could have put any file there: none is read, moved or
// removed, and no recovery is written into it. A new folder is made for this user alone.
void TestRecovery::folderOthersCanChangeIsLeftAlone() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("recovery"));
    {
        RecoveryStore made(folder);
        QVERIFY(made.Claim().isEmpty());
        // Qt keeps owner, user, group and others in one hex digit each. The mask 0x7077 drops the
        // user digit, so equality means full access for the owner and none for group or others.
        QCOMPARE(QFileInfo(folder).permissions() & 0x7077,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QDateTime now = QDateTime::currentDateTime();
    // In a private folder these would be handled: the first set aside as unreadable, the stray
    // lock removed. An unchanged listing therefore shows they were left alone.
    WriteFile(QDir(folder).filePath("session-planted.crv415"), "not a session", now);
    WriteFile(QDir(folder).filePath("session-planted.lock"), DeadOwnersLock(), now);
    WriteFile(QDir(folder).filePath("session-stray.lock"), DeadOwnersLock(), now);
    QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));
    const QStringList planted = FilesIn(folder);

    QStringList report;
    RecoveryStore store(folder);
    QVERIFY(!store.AdoptOrphan(Collect(report)));
    QVERIFY(report.isEmpty());
    // Adoption passes over the folder silently; the reason comes from Claim().
    QCOMPARE(store.Claim(),
             QStringLiteral("the folder \"%1\" can be changed by other users").arg(folder));
    QCOMPARE(FilesIn(folder), planted);
    QVERIFY(!QDir(folder).exists(QStringLiteral("kept")));
}

void TestRecovery::writerCoalescesChanges() {
    QTemporaryDir dir;
    RecoveryStore store(dir.path());
    int captures = 0;
    SessionState state;
    // The state is captured by reference and read when the writer calls back, so a write holds the
    // values of that moment, not those at Schedule().
    RecoveryWriter writer(store, [&] {
        ++captures;
        return state;
    });
    state.points = {{1, 2}};
    writer.Schedule();
    state.points.push_back({3, 4});
    writer.Schedule();
    writer.Schedule();
    // No event loop has run since the first Schedule(), so nothing can have been written yet.
    QCOMPARE(captures, 0);
    // The macro runs the event loop while it waits. One capture covers three calls, and the file
    // holds the second point too, which was added after the first of them.
    QTRY_COMPARE_WITH_TIMEOUT(captures, 1, 5000);
    QCOMPARE(std::get<SessionState>(ReadSessionFile(store.FilePath())), state);
    // Long enough for a leftover scheduled write to show up as another capture.
    QTest::qWait(RecoveryWriter::kPace * 2);
    QCOMPARE(captures, 1);

    state.tValues = 3;
    state.shell = 2;
    writer.Schedule();
    // Writes the pending change now, without waiting for the event loop.
    writer.Flush();
    QCOMPARE(captures, 2);
    QCOMPARE(std::get<SessionState>(ReadSessionFile(store.FilePath())), state);

    // A complete change is written at once, and takes a scheduled one with it.
    state.degree = 5;
    writer.Schedule();
    writer.Write();
    QCOMPARE(captures, 3);
    QCOMPARE(std::get<SessionState>(ReadSessionFile(store.FilePath())), state);
    QTest::qWait(RecoveryWriter::kPace * 2);
    QCOMPARE(captures, 3);
}

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    // Checked before Qt Test sees the arguments, as it would try to parse the option itself.
    if (argc == 3 && qstrcmp(argv[1], kChildOption) == 0) {
        return RunChild(QString::fromLocal8Bit(argv[2]));
    }
    TestRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recovery.moc"
