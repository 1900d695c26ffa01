// What keeping a session for recovery costs per click: RecoveryStore::Write of the benchmark
// scene's session, and its parts beside it (the session as JSON; the same bytes replacing a
// file atomically without a sync to the disk; fdatasync alone). The folder is the one given,
// so that the figures are those of the disk the data folder lives on.
//
//   crv415_recovery_bench [--writes=N] [--folder=PATH]
#include "benchmarks.h"
#include "scene.h"
#include "session/recoverystore.h"
#include "session/sessionfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Both values are in microseconds.
struct Figures {
    double median;
    double p90;
};

// Runs the subject back to back and times each call separately on the steady clock, which clock
// adjustments don't move. It needs at least one run, since the picks below index into the samples;
// main refuses fewer than 10.
Figures Time(int runs, const std::function<void()> &subject) {
    std::vector<double> micros;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        subject();
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    // Sorting lets both figures be read by position, without interpolation: of 200 samples, the
    // median is the one at index 100 and p90 the one at index 180.
    std::sort(micros.begin(), micros.end());
    return {micros[micros.size() / 2], micros[micros.size() * 9 / 10]};
}

// The same replacement as the program's, by hand, with or without the sync.
void Replace(const QString &path, const QByteArray &bytes, bool sync) {
    const QByteArray name = QFile::encodeName(path);
    // The temporary file lies beside its target, so the rename stays within one file system and
    // can replace the old file in one step.
    const QByteArray temporary = name + ".new";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The chain stops at the first step that fails, and a short write counts as a failure. The
    // sync comes before the rename, so the final name never points to data that is still waiting
    // to reach the disk.
    if (fd < 0 ||
        ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size() ||
        (sync && ::fdatasync(fd) != 0) || ::close(fd) != 0 ||
        ::rename(temporary.constData(), name.constData()) != 0) {
        std::perror("replace");
    }
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    int writes = 200;
    QString folder;
    for (const QString &argument : application.arguments().mid(1)) {
        if (argument.startsWith(QLatin1String("--writes="))) {
            // Both option prefixes are nine characters long. Text that is no number gives 0, which
            // the minimum of 10 below turns into the usage message.
            writes = argument.mid(9).toInt();
        } else if (argument.startsWith(QLatin1String("--folder="))) {
            folder = argument.mid(9);
        }
    }
    // The directory gets a unique name in place of the X's and is removed with its contents when
    // main returns.
    QTemporaryDir scratch(folder.isEmpty() ? QDir::tempPath() + QStringLiteral("/recovery-XXXXXX")
                                           : QDir(folder).filePath(QStringLiteral("bench-XXXXXX")));
    if (!scratch.isValid() || writes < 10) {
        std::fprintf(stderr, "usage: crv415_recovery_bench [--writes=N>=10] [--folder=PATH]\n");
        return 2;
    }
    crv415::SessionState state;
    state.points = crv415::bench::ScenePoints(crv415::bench::kScenePoints);
    state.algorithm = QStringLiteral("DrawBSpline");
    // Serialized once, so both replace rows write identical bytes whatever the first row does to
    // the state.
    const QByteArray bytes = crv415::SessionToJson(state);

    crv415::RecoveryStore store(scratch.path());
    const QString plain = scratch.filePath(QStringLiteral("plain.crv415"));
    // Kept open across the runs, so the last row pays for no open or rename.
    const int fd = ::open(QFile::encodeName(scratch.filePath(QStringLiteral("sync"))).constData(),
                          O_WRONLY | O_CREAT, 0644);
    const std::pair<const char *, std::function<void()>> rows[] = {
        {"RecoveryStore::Write (the program's write)",
         [&] {
             // Flips the lowest bit, so each write gets a session unlike the one before: an X of
             // 300 becomes 301, then 300 again.
             state.points.front().X ^= 1;
             if (!store.Write(state).isEmpty()) {
                 std::perror("write");
             }
         }},
        {"SessionToJson alone", [&] { (void)crv415::SessionToJson(state); }},
        {"replace by rename, no sync", [&] { Replace(plain, bytes, false); }},
        {"replace by rename, fdatasync", [&] { Replace(plain, bytes, true); }},
        {"fdatasync of one changed byte",
         [&] {
             if (::pwrite(fd, "x", 1, 0) != 1 || ::fdatasync(fd) != 0) {
                 std::perror("fdatasync");
             }
         }},
    };
    std::printf("session of %d points, %lld bytes, %d writes each, folder %s\n",
                crv415::bench::kScenePoints, static_cast<long long>(bytes.size()), writes,
                qPrintable(scratch.path()));
    std::printf("%-45s %12s %12s\n", "", "median µs", "p90 µs");
    for (const auto &[name, subject] : rows) {
        const Figures figures = Time(writes, subject);
        std::printf("%-45s %12.1f %12.1f\n", name, figures.median, figures.p90);
    }
    ::close(fd);
    return 0;
}
