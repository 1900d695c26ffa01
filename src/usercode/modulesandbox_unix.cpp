/*
 * Puts together the bwrap command line that runs a command in the box, and finds out whether bwrap
 * can make a box here at all. SandboxArguments starts with the mounts of SystemArguments, then
 * adds the plan's paths, the scratch folder, the hidden files and the environment, and ends with
 * the command. bwrap carries out its mounts in the order given and a later one covers an earlier,
 * so the order of these steps is part of the result. SandboxProblem tries the same system mounts
 * with a trivial command. MakeScratch has to run before the box starts, because the scratch folder
 * is bound from outside.
 */
#include "usercode/modulesandbox.h"

#include "core/privatefiles.h"
#include "usercode/modulefile.h"
#include "usercode/origindependencies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace crv415 {

namespace {

constexpr int kSignalBase = 128;
// Linux's signal numbers end at 64, so an exit code above 192 is the command's own.
constexpr int kLastSignal = 64;
// The longest the first SandboxProblem may block its caller.
constexpr int kProbeMilliseconds = 10000;

// What of /etc a Qt program needs: the library cache, fonts, the time zone.
const char *const kSystemFiles[] = {"/etc/ld.so.cache", "/etc/fonts", "/etc/localtime",
                                    "/etc/alternatives", "/var/cache/fontconfig"};
const char *const kTopFolders[] = {"/lib", "/lib64", "/lib32", "/libx32", "/bin", "/sbin"};
// Passed into the box from the command's environment; every other variable is dropped.
const char *const kKeptVariables[] = {"LANG",         "LC_ALL",          "LC_CTYPE",
                                      "TZ",           "LD_LIBRARY_PATH", "QT_PLUGIN_PATH",
                                      "ASAN_OPTIONS", "UBSAN_OPTIONS",   "LSAN_OPTIONS"};

QStringList SystemArguments() {
    // The new session takes the box off the caller's terminal, and it dies with the process that
    // started it instead of running on alone.
    QStringList arguments{QStringLiteral("--unshare-all"), QStringLiteral("--die-with-parent"),
                          QStringLiteral("--new-session"), QStringLiteral("--ro-bind"),
                          QStringLiteral("/usr"),          QStringLiteral("/usr")};
    for (const char *folder : kTopFolders) {
        const QFileInfo info(QString::fromLatin1(folder));
        // Where /lib is a link into /usr, the same link is made in the box and leads into the /usr
        // bound above. A folder that is missing is left out, since --ro-bind fails without its
        // source.
        if (info.isSymLink()) {
            arguments << QStringLiteral("--symlink") << info.symLinkTarget() << info.filePath();
        } else if (info.exists()) {
            arguments << QStringLiteral("--ro-bind") << info.filePath() << info.filePath();
        }
    }
    for (const char *file : kSystemFiles) {
        // The -try form passes over a file this system lacks, where --ro-bind would fail the whole
        // box.
        arguments << QStringLiteral("--ro-bind-try") << QString::fromLatin1(file)
                  << QString::fromLatin1(file);
    }
    // The empty /tmp has to come before the plan's paths: a module or scratch folder under /tmp is
    // then mounted on top of it, where the other order would cover it.
    arguments << QStringLiteral("--proc") << QStringLiteral("/proc") << QStringLiteral("--dev")
              << QStringLiteral("/dev") << QStringLiteral("--tmpfs") << QStringLiteral("/tmp");
    return arguments;
}

QString Home(const SandboxPlan &plan) {
    return QDir(plan.scratch).filePath(QStringLiteral("home"));
}

QString Runtime(const SandboxPlan &plan) {
    return QDir(plan.scratch).filePath(QStringLiteral("run"));
}

// Expects path absolute and cleaned. The added slash keeps /a/lib from holding /a/lib64, and a
// path does not count as within itself.
bool WithinAnother(const QStringList &paths, const QString &path) {
    return std::any_of(paths.begin(), paths.end(), [&](const QString &other) {
        const QString folder = QDir::cleanPath(QFileInfo(other).absoluteFilePath());
        return path.startsWith(folder + QLatin1Char('/'));
    });
}

} // namespace

QStringList ProgramFiles() {
    return ModuleSearchFolders();
}

QStringList ModuleFiles(const QString &modulePath) {
    const QFileInfo module(modulePath);
    QStringList files{module.absolutePath()};
    QFile file(module.absoluteFilePath());
    // A module that cannot be read still gets its folder.
    if (!file.open(QIODevice::ReadOnly)) {
        return files;
    }
    for (const OriginDependency &dependency :
         FindOriginDependencies(file.readAll(), module.absolutePath())) {
        // Only libraries reached through a leading ../ are added; the others come with the
        // module's folder.
        if (dependency.relativePath.startsWith(QStringLiteral("../"))) {
            files.append(dependency.file);
        }
    }
    return files;
}

QString SandboxProgram() {
    return QStandardPaths::findExecutable(QStringLiteral("bwrap"));
}

QStringList SandboxArguments(const SandboxPlan &plan, const QStringList &command) {
    QStringList arguments = SystemArguments();
    // A module that does not exist is reported by the worker, as without the box. What lies
    // in /usr is there already, and a path through a link is bound where the link leads too.
    for (const QString &path : plan.readOnly) {
        const QString real = QFileInfo(path).canonicalFilePath();
        if (real.isEmpty() || real == QStringLiteral("/usr") ||
            real.startsWith(QStringLiteral("/usr/"))) {
            continue;
        }
        arguments << QStringLiteral("--ro-bind") << real << real;
        const QString given = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        if (given == real) {
            continue;
        }
        // A library's name is often a link to the file of its version; a link in a folder
        // bound already is there, and none can be made in it.
        if (QFileInfo(given).isSymLink()) {
            if (!WithinAnother(plan.readOnly, given)) {
                arguments << QStringLiteral("--symlink") << real << given;
            }
        } else {
            // Here the link is a folder further up: with /home/link leading to /data,
            // /home/link/mod is bound from /data/mod at both paths.
            arguments << QStringLiteral("--ro-bind-try") << real << given;
        }
    }
    // Bound after the read-only paths, so that it stays writable even inside one of them.
    arguments << QStringLiteral("--bind") << plan.scratch << plan.scratch;
    // Has to follow the binds above, which would bring the file back into sight. A file that does
    // not exist is passed over, as there is nothing to cover.
    for (const QString &path : plan.hidden) {
        if (QFileInfo(path).isFile()) {
            arguments << QStringLiteral("--ro-bind") << QStringLiteral("/dev/null") << path;
        }
    }
    // A later --setenv wins over an earlier one: the plan's variables override the kept ones, and
    // the fixed ones below override both.
    arguments << QStringLiteral("--clearenv");
    for (const char *name : kKeptVariables) {
        if (qEnvironmentVariableIsSet(name)) {
            arguments << QStringLiteral("--setenv") << QString::fromLatin1(name)
                      << qEnvironmentVariable(name);
        }
    }
    for (const QString &name : plan.variables.keys()) {
        arguments << QStringLiteral("--setenv") << name << plan.variables.value(name);
    }
    // The root is made read-only last, because mount points can no longer be made in it
    // afterwards. The remount does not reach the mounts below it, so scratch and /tmp stay
    // writable. The closing -- keeps bwrap from reading the command's own options.
    arguments << QStringLiteral("--setenv") << QStringLiteral("PATH")
              << QStringLiteral("/usr/bin:/bin") << QStringLiteral("--setenv")
              << QStringLiteral("HOME") << Home(plan) << QStringLiteral("--setenv")
              << QStringLiteral("XDG_RUNTIME_DIR") << Runtime(plan) << QStringLiteral("--setenv")
              << QStringLiteral("TMPDIR") << QStringLiteral("/tmp") << QStringLiteral("--setenv")
              << QStringLiteral("QT_QPA_PLATFORM") << QStringLiteral("offscreen")
              << QStringLiteral("--remount-ro") << QStringLiteral("/") << QStringLiteral("--chdir")
              << plan.scratch << QStringLiteral("--");
    return arguments + command;
}

QString SandboxProblem() {
    // The static keeps the first answer, so a bwrap installed later is seen only by a new process.
    static const QString problem = [] {
        const QString program = SandboxProgram();
        if (program.isEmpty()) {
            return QStringLiteral("bwrap is not installed (Debian's package bubblewrap)");
        }
        QProcess probe;
        // bwrap gives its reason on standard error; merged, it is in what readAll returns.
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(program, SystemArguments()
                                 << QStringLiteral("--") << QStringLiteral("/usr/bin/true"));
        if (!probe.waitForFinished(kProbeMilliseconds) ||
            probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
            // Matters when the wait ran out; a process that has already ended is not affected.
            probe.kill();
            const QString said = QString::fromLocal8Bit(probe.readAll()).trimmed();
            return QStringLiteral("bwrap cannot make a box here: ") +
                   (said.isEmpty() ? QStringLiteral("it failed") : said);
        }
        return QString();
    }();
    return problem;
}

QString MakeScratch(const SandboxPlan &plan) {
    // The scratch folder comes first, as the other two lie in it; the first failure ends the loop.
    for (const QString &folder : {plan.scratch, Home(plan), Runtime(plan)}) {
        const QString problem = MakeOwnPrivateFolder(folder);
        if (!problem.isEmpty()) {
            return problem;
        }
    }
    return QString();
}

QString SandboxShortfall() {
    return QString();
}

bool IsBoxCommand(const QStringList &) {
    return false;
}

int RunInBox(const QStringList &) {
    return 2;
}

bool EndedBySignalInBox(int exitCode, int &signal) {
    // 139 gives signal 11, while 128 and 193 give none and leave signal untouched. A command that
    // itself exits with 139 looks the same.
    if (exitCode > kSignalBase && exitCode <= kSignalBase + kLastSignal) {
        signal = exitCode - kSignalBase;
        return true;
    }
    return false;
}

} // namespace crv415
