// Where the real program finds its module. Copies of the built executable run from
// temporary folders, with copies of the announcing module beside the executable, on the
// library path and in the working directory. The module that gets loaded prints its name and
// ends the process at once; when none is loaded, the program reports why on standard error and
// then waits in its "Unable to load" box, so the test stops it.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kTimeoutMs = 60000;

QString AnnouncingModule(const QString &name) {
    return QStringLiteral(CRV415_FIXTURE_DIR "/announce_%1/usercode.so").arg(name);
}

bool Place(const QString &source, const QString &folder, const QString &fileName) {
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(fileName);
    return QFile::copy(source, target) && QFile::setPermissions(target, QFile::permissions(source));
}

} // namespace

class TestSearchOrder : public QObject {
    Q_OBJECT

private slots:
    void moduleFound_data();
    void moduleFound();
};

void TestSearchOrder::moduleFound_data() {
    QTest::addColumn<bool>("beside");
    QTest::addColumn<bool>("libraryPath");
    QTest::addColumn<bool>("workingDirectory");
    QTest::addColumn<QString>("loaded");
    QTest::newRow("only in the working directory: not loaded")
        << false << false << true << QString();
    QTest::newRow("beside the executable: loaded") << true << false << false << "beside";
    QTest::newRow("beside the executable wins over the library path")
        << true << true << false << "beside";
    QTest::newRow("beside the executable wins over the working directory")
        << true << false << true << "beside";
    QTest::newRow("only on the library path: loaded") << false << true << false << "library_path";
    QTest::newRow("the library path wins over the working directory")
        << false << true << true << "library_path";
}

void TestSearchOrder::moduleFound() {
    QFETCH(bool, beside);
    QFETCH(bool, libraryPath);
    QFETCH(bool, workingDirectory);
    QFETCH(QString, loaded);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString programFolder = root.filePath(QStringLiteral("program"));
    const QString libraryFolder = root.filePath(QStringLiteral("lib"));
    const QString workingFolder = root.filePath(QStringLiteral("work"));
    const QString program = QDir(programFolder).filePath(QStringLiteral("crv415"));
    const QString module = QStringLiteral("usercode.so");
    QVERIFY(Place(QStringLiteral(CRV415_PROGRAM), programFolder, QStringLiteral("crv415")));
    QVERIFY(QDir().mkpath(libraryFolder));
    QVERIFY(QDir().mkpath(workingFolder));
    if (beside) {
        QVERIFY(Place(AnnouncingModule(QStringLiteral("beside")), programFolder, module));
    }
    if (libraryPath) {
        QVERIFY(Place(AnnouncingModule(QStringLiteral("library_path")), libraryFolder, module));
    }
    if (workingDirectory) {
        QVERIFY(
            Place(AnnouncingModule(QStringLiteral("working_directory")), workingFolder, module));
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), libraryFolder);
    // The program passes its standard output on through a process of its own, which may write
    // the last of it just after the program ended: a file keeps what comes late.
    const QString output = root.filePath(QStringLiteral("stdout.txt"));
    auto written = [&output] {
        QFile file(output);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    };
    QProcess process;
    process.setStandardOutputFile(output);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingFolder);
    process.start(program, QStringList());
    QVERIFY2(process.waitForStarted(kTimeoutMs), qPrintable(process.errorString()));

    if (!loaded.isEmpty()) {
        // The module ends the process it runs in, which is started again once; the window
        // stays with a box about it, and is ended here.
        const QString announced = QStringLiteral("loaded %1\n").arg(loaded);
        QTRY_VERIFY_WITH_TIMEOUT(written().startsWith(announced), kTimeoutMs);
        process.kill();
        process.waitForFinished(kTimeoutMs);
        QCOMPARE(written().remove(announced), QString());
        return;
    }

    // The loader's reason comes before the box that waits for a user; once it is there, no
    // module's UserInit can run any more.
    static const QRegularExpression reason(QStringLiteral("(^|\n)crv415: [^\n]*\n"));
    QByteArray errors;
    const QDeadlineTimer deadline(kTimeoutMs);
    while (!reason.match(QString::fromLocal8Bit(errors)).hasMatch()) {
        QVERIFY2(!deadline.hasExpired(), errors.constData());
        QVERIFY2(process.state() == QProcess::Running, "the program ended without a module");
        process.waitForReadyRead(100);
        errors += process.readAllStandardError();
    }
    QVERIFY2(errors.contains("usercode.so"), errors.constData());
    process.kill();
    QVERIFY(process.waitForFinished(kTimeoutMs));
    QCOMPARE(written(), QString());
}

QTEST_GUILESS_MAIN(TestSearchOrder)
#include "tst_searchorder.moc"
