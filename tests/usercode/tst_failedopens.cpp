// The opens a module's call fails at are noted for the report of a check; the program's own,
// those a host service makes and relative paths are not.
#include "usercode/failedopens.h"
#include "usercode/moduleguard.h"

#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>

namespace {

// Each (path, writing) pair is kept once per process, so every row tries a path of its own.
using Attempt = std::function<bool(const char *path)>;

// The pairs kept so far by this process, of the limit.
int kept = 0;

bool Failed(int descriptor) {
    if (descriptor >= 0) {
        close(descriptor);
    }
    return descriptor < 0 && errno == ENOENT;
}

bool Failed(FILE *file) {
    if (file) {
        std::fclose(file);
    }
    return !file && errno == ENOENT;
}

// Runs attempt as a module's call; false when it did not fail with ENOENT, the error the
// caller must still see.
bool InModule(const std::function<bool()> &attempt) {
    bool failed = false;
    const std::function<void()> call = [&] { failed = attempt(); };
    const auto fault = crv415::CallModule(
        [](void *context) { (*static_cast<const std::function<void()> *>(context))(); },
        const_cast<std::function<void()> *>(&call));
    return !fault && failed;
}

} // namespace

Q_DECLARE_METATYPE(Attempt)

class TestFailedOpens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void moduleOpensAreNoted_data();
    void moduleOpensAreNoted();
    void otherOpensAreNotNoted();
    void pathIsKeptOnceUpToTheLimit();
};

void TestFailedOpens::initTestCase() {
    crv415::SetModuleTimeout(0);
    crv415::TakeFailedOpens();
}

void TestFailedOpens::moduleOpensAreNoted_data() {
    QTest::addColumn<Attempt>("attempt");
    QTest::addColumn<bool>("writing");
    QTest::newRow("open to read") << Attempt([](const char *path) {
        return Failed(open(path, O_RDONLY));
    }) << false;
    QTest::newRow("open64 to create")
        << Attempt([](const char *path) { return Failed(open64(path, O_WRONLY | O_CREAT, 0644)); })
        << true;
    QTest::newRow("openat, absolute")
        << Attempt([](const char *path) { return Failed(openat(AT_FDCWD, path, O_RDWR)); }) << true;
    QTest::newRow("creat") << Attempt([](const char *path) { return Failed(creat(path, 0644)); })
                           << true;
    QTest::newRow("fopen to read")
        << Attempt([](const char *path) { return Failed(std::fopen(path, "rb")); }) << false;
    QTest::newRow("fopen to append")
        << Attempt([](const char *path) { return Failed(std::fopen(path, "a,ccs=UTF-8")); })
        << true;
    QTest::newRow("freopen") << Attempt([](const char *path) {
        FILE *file = std::tmpfile();
        return file && Failed(std::freopen(path, "r+", file));
    }) << true;
    QTest::newRow("std::ifstream") << Attempt([](const char *path) {
        std::ifstream file(path);
        return !file.is_open() && errno == ENOENT;
    }) << false;
    QTest::newRow("std::ofstream") << Attempt([](const char *path) {
        std::ofstream file(path);
        return !file.is_open() && errno == ENOENT;
    }) << true;
}

void TestFailedOpens::moduleOpensAreNoted() {
    QFETCH(Attempt, attempt);
    QFETCH(bool, writing);
    const QByteArray path = QByteArray("/crv415-missing-folder/") + QTest::currentDataTag();
    QVERIFY(InModule([&] { return attempt(path.constData()); }));
    const crv415::FailedOpens noted = crv415::TakeFailedOpens();
    ++kept;
    // Kept once: the row's open is not noted again.
    QVERIFY(InModule([&] { return attempt(path.constData()); }));
    QCOMPARE(crv415::TakeFailedOpens(), crv415::FailedOpens());
    QCOMPARE(noted.paths, QStringList{QString::fromLatin1(path)});
    QCOMPARE(noted.writing, QList<bool>{writing});
    QCOMPARE(noted.errors, QList<int>{ENOENT});
    QCOMPARE(noted.more, uint64_t(0));
}

void TestFailedOpens::otherOpensAreNotNoted() {
    const char *other = "/crv415-missing-folder/other.txt";
    QVERIFY(Failed(std::fopen(other, "r")));
    QVERIFY(InModule([] { return Failed(std::fopen("crv415-missing-relative.txt", "r")); }));
    QVERIFY(InModule([&] {
        const crv415::ServiceScope service;
        return Failed(std::fopen(other, "r"));
    }));
    // A bad pointer, not a refusal.
    QVERIFY(InModule(
        [] { return open(reinterpret_cast<const char *>(8), O_RDONLY) < 0 && errno == EFAULT; }));
    QCOMPARE(crv415::TakeFailedOpens(), crv415::FailedOpens());
}

void TestFailedOpens::pathIsKeptOnceUpToTheLimit() {
    constexpr int kTried = crv415::FailedOpens::kKept + 8;
    QVERIFY(InModule([] {
        bool all = true;
        for (int round = 0; round < 2; ++round) {
            for (int number = 0; number < kTried; ++number) {
                const QByteArray path = "/crv415-missing-folder/" + QByteArray::number(number);
                all = Failed(std::fopen(path.constData(), "r")) && all;
            }
        }
        return all;
    }));
    const crv415::FailedOpens noted = crv415::TakeFailedOpens();
    const int room = crv415::FailedOpens::kKept - kept;
    QCOMPARE(noted.paths.size(), room);
    QCOMPARE(noted.paths.first(), QStringLiteral("/crv415-missing-folder/0"));
    QCOMPARE(noted.paths.last(), QStringLiteral("/crv415-missing-folder/%1").arg(room - 1));
    // The opens beyond the limit are counted each time, the kept ones not again.
    QCOMPARE(noted.more, uint64_t(2 * (kTried - room)));
}

QTEST_GUILESS_MAIN(TestFailedOpens)
#include "tst_failedopens.moc"
