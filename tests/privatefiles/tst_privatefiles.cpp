// The program's private files (the copies of modules, the files of its workers) live in a folder
// no other user can reach, and what a program that ended left behind is removed without ever
// following a link: a folder another user planted, and what a link in it points to, stay.
#include "core/privatefiles.h"
#include "core/runfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Touch(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("kept") == 4;
}

bool SetMode(const QString &path, mode_t mode) {
    return chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool Link(const QString &target, const QString &link) {
    return symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

// A run folder whose program ended without removing it, in parent; its name, or empty.
QString AbandonedRunFolder(const QString &parent) {
    QProcess killed;
    killed.start(QStringLiteral(CRV415_ABANDONRUNFOLDER), {parent});
    if (!killed.waitForFinished(30000) || killed.exitCode() != 0) {
        return QString();
    }
    return QDir(QString::fromLocal8Bit(killed.readAllStandardOutput().trimmed())).dirName();
}

QStringList Entries(const QString &folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                               QDir::System | QDir::Hidden);
    names.sort();
    return names;
}

} // namespace

class TestPrivateFiles : public QObject {
    Q_OBJECT

private slots:
    void privateFolderIsCheckedBeforeUse_data();
    void privateFolderIsCheckedBeforeUse();
    void abandonedRunFoldersGoAndNothingElse();
    void removalNeverFollowsALink();
    void plantedUserFolderIsLeftAlone_data();
    void plantedUserFolderIsLeftAlone();
    void runtimeFolderComesFirst();
};

void TestPrivateFiles::privateFolderIsCheckedBeforeUse_data() {
    QTest::addColumn<QString>("plant");
    QTest::addColumn<QString>("problem");
    QTest::newRow("missing: made for this user alone") << "none"
                                                       << "";
    QTest::newRow("a private folder of this user") << "private"
                                                   << "";
    QTest::newRow("readable by others") << "0755"
                                        << "can be reached by other users (mode 0755)";
    QTest::newRow("writable by everyone") << "0777"
                                          << "can be reached by other users (mode 0777)";
    QTest::newRow("a link to a private folder") << "link"
                                                << "is a link, not a folder";
    QTest::newRow("a file") << "file"
                            << "is not a folder";
}

void TestPrivateFiles::privateFolderIsCheckedBeforeUse() {
    QFETCH(QString, plant);
    QFETCH(QString, problem);
    QTemporaryDir parent;
    QVERIFY(parent.isValid());
    const QString path = parent.filePath(QStringLiteral("crv415"));
    const QString elsewhere = parent.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkdir(elsewhere) && SetMode(elsewhere, 0700));
    if (plant == QLatin1String("private") || plant.startsWith(QLatin1Char('0'))) {
        QVERIFY(QDir().mkdir(path));
        QVERIFY(SetMode(path, plant == QLatin1String("private") ? 0700 : plant.toUInt(nullptr, 8)));
    } else if (plant == QLatin1String("link")) {
        QVERIFY(Link(elsewhere, path));
    } else if (plant == QLatin1String("file")) {
        QVERIFY(Touch(path));
    }
    const QString made = crv415::MakeOwnPrivateFolder(path);
    if (problem.isEmpty()) {
        QVERIFY2(made.isEmpty(), qPrintable(made));
        QVERIFY(crv415::IsOwnPrivateFolder(path));
    } else {
        QCOMPARE(made, QDir::toNativeSeparators(path) + QLatin1Char(' ') + problem);
        QVERIFY(!crv415::IsOwnPrivateFolder(path));
    }
}

// A program killed while it runs leaves its run folder behind; the next one removes it, and
// leaves alone the folders of programs still running, folders without an owner's lock, and
// folders with an ended owner's lock that this user did not make for itself.
void TestPrivateFiles::abandonedRunFoldersGoAndNothingElse() {
    QTemporaryDir parent;
    QVERIFY(parent.isValid());
    const QString abandoned = AbandonedRunFolder(parent.path());
    QVERIFY(!abandoned.isEmpty());
    QCOMPARE(Entries(parent.path()), QStringList{abandoned});

    // The same lock in folders that are not private, or reached through a link.
    const QString dead = parent.filePath(abandoned + QStringLiteral("/owner.lock"));
    QStringList planted;
    for (const QString &name : {QStringLiteral("open-to-all"), QStringLiteral("readable")}) {
        QVERIFY(QDir(parent.path()).mkdir(name));
        QVERIFY(QFile::copy(dead, parent.filePath(name + QStringLiteral("/owner.lock"))));
        QVERIFY(Touch(parent.filePath(name + QStringLiteral("/data"))));
        planted << name;
    }
    QVERIFY(SetMode(parent.filePath(QStringLiteral("open-to-all")), 0777));
    QVERIFY(SetMode(parent.filePath(QStringLiteral("readable")), 0755));
    QTemporaryDir target;
    QVERIFY(target.isValid());
    QVERIFY(QFile::copy(dead, target.filePath(QStringLiteral("owner.lock"))));
    QVERIFY(Touch(target.filePath(QStringLiteral("data"))));
    QVERIFY(Link(target.path(), parent.filePath(QStringLiteral("copies-link"))));
    planted << QStringLiteral("copies-link");
    QVERIFY(QDir(parent.path()).mkdir(QStringLiteral("no-lock")));
    QVERIFY(SetMode(parent.filePath(QStringLiteral("no-lock")), 0700));
    planted << QStringLiteral("no-lock");

    const crv415::RunFolder running(QStringLiteral("copies"), parent.path());
    QVERIFY2(running.IsValid(), qPrintable(running.ErrorString()));
    const crv415::RunFolder next(QStringLiteral("work"), parent.path());
    QVERIFY2(next.IsValid(), qPrintable(next.ErrorString()));
    QStringList expected = planted;
    expected << QDir(running.Path()).dirName() << QDir(next.Path()).dirName();
    expected.sort();
    QCOMPARE(Entries(parent.path()), expected);
    QCOMPARE(Entries(target.path()), (QStringList{"data", "owner.lock"}));
    for (const QString &name : {QStringLiteral("open-to-all"), QStringLiteral("readable")}) {
        QCOMPARE(Entries(parent.filePath(name)), (QStringList{"data", "owner.lock"}));
    }
}

// Inside a folder of this user's, links to files and folders elsewhere are removed as links;
// what they point to stays, and so does a folder that was not private to begin with.
void TestPrivateFiles::removalNeverFollowsALink() {
    QTemporaryDir parent;
    QTemporaryDir outside;
    QVERIFY(parent.isValid() && outside.isValid());
    QVERIFY(Touch(outside.filePath(QStringLiteral("precious"))));
    QVERIFY(QDir(outside.path()).mkdir(QStringLiteral("inner")));
    QVERIFY(Touch(outside.filePath(QStringLiteral("inner/precious"))));

    const QString folder = parent.filePath(QStringLiteral("run"));
    QVERIFY(crv415::MakeOwnPrivateFolder(folder).isEmpty());
    QVERIFY(QDir(folder).mkpath(QStringLiteral("a/b/c")));
    QVERIFY(Touch(folder + QStringLiteral("/a/b/c/copy.so")));
    QVERIFY(Link(outside.path(), folder + QStringLiteral("/a/to-folder")));
    QVERIFY(Link(outside.filePath(QStringLiteral("precious")),
                 folder + QStringLiteral("/a/b/to-file")));
    QVERIFY(Link(outside.filePath(QStringLiteral("inner")),
                 folder + QStringLiteral("/a/b/c/to-inner")));

    QVERIFY(crv415::RemoveOwnPrivateFolder(folder));
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(Entries(outside.path()), (QStringList{"inner", "precious"}));
    QCOMPARE(Entries(outside.filePath(QStringLiteral("inner"))), QStringList{"precious"});

    // Not private: left whole.
    QVERIFY(QDir(parent.path()).mkdir(QStringLiteral("shared")));
    QVERIFY(SetMode(parent.filePath(QStringLiteral("shared")), 0755));
    QVERIFY(Touch(parent.filePath(QStringLiteral("shared/data"))));
    QVERIFY(!crv415::RemoveOwnPrivateFolder(parent.filePath(QStringLiteral("shared"))));
    QCOMPARE(Entries(parent.filePath(QStringLiteral("shared"))), QStringList{"data"});
    // A link to a private folder: neither the link nor the folder goes.
    QVERIFY(Link(outside.path(), parent.filePath(QStringLiteral("link"))));
    QVERIFY(!crv415::RemoveOwnPrivateFolder(parent.filePath(QStringLiteral("link"))));
    QCOMPARE(Entries(outside.path()), (QStringList{"inner", "precious"}));
}

void TestPrivateFiles::plantedUserFolderIsLeftAlone_data() {
    QTest::addColumn<QString>("plant");
    QTest::newRow("open to everyone") << "0777";
    QTest::newRow("a link") << "link";
}

// Where the folder of the user's name in the temporary folder cannot be used, a run still gets a
// folder of its own, for this user alone, and the planted one is not touched.
void TestPrivateFiles::plantedUserFolderIsLeftAlone() {
    QFETCH(QString, plant);
    QTemporaryDir temp;
    QTemporaryDir target;
    QVERIFY(temp.isValid() && target.isValid());
    QVERIFY(Touch(target.filePath(QStringLiteral("precious"))));
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    qunsetenv("XDG_RUNTIME_DIR");
    const QString userFolder = crv415::UserPrivateFolderLocation();
    QCOMPARE(userFolder, temp.filePath(QStringLiteral("crv415-%1").arg(geteuid())));
    if (plant == QLatin1String("link")) {
        QVERIFY(Link(target.path(), userFolder));
    } else {
        QVERIFY(QDir().mkdir(userFolder) && SetMode(userFolder, 0777));
        QVERIFY(Touch(userFolder + QStringLiteral("/planted")));
    }
    {
        const crv415::RunFolder run(QStringLiteral("copies"));
        QVERIFY2(run.IsValid(), qPrintable(run.ErrorString()));
        QVERIFY(!run.Path().startsWith(userFolder));
        QVERIFY(run.Path().startsWith(temp.path()));
        QVERIFY(crv415::IsOwnPrivateFolder(run.Path()));
    }
    QCOMPARE(Entries(target.path()), QStringList{"precious"});
    const QStringList left = Entries(temp.path());
    QCOMPARE(left, QStringList{QDir(userFolder).dirName()});
    if (plant != QLatin1String("link")) {
        QCOMPARE(Entries(userFolder), QStringList{"planted"});
    }
    qunsetenv("TMPDIR");
}

void TestPrivateFiles::runtimeFolderComesFirst() {
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QCOMPARE(crv415::UserPrivateFolderLocation(), runtime.filePath(QStringLiteral("crv415")));
    QString inside;
    {
        const crv415::RunFolder run(QStringLiteral("work"));
        QVERIFY2(run.IsValid(), qPrintable(run.ErrorString()));
        inside = run.Path();
        QCOMPARE(QFileInfo(inside).path(), runtime.filePath(QStringLiteral("crv415")));
        QVERIFY(crv415::IsOwnPrivateFolder(runtime.filePath(QStringLiteral("crv415"))));
    }
    QVERIFY(!QFileInfo::exists(inside));
    qunsetenv("XDG_RUNTIME_DIR");
}

QTEST_MAIN(TestPrivateFiles)
#include "tst_privatefiles.moc"
