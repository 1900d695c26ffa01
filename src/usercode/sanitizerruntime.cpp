#include "usercode/sanitizerruntime.h"

#include "usercode/origindependencies.h"

#include <QFile>

namespace crv415 {

namespace {

// The sanitizer reports an error and ends the process; every fault signal goes to the guard,
// which keeps the process alive; the leaks it would list at the end are the memory watch's to
// tell.
constexpr char kSanitizerOptions[] =
    "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:"
    "abort_on_error=0:detect_leaks=0:allocator_may_return_null=1:print_summary=1";

} // namespace

bool ProgramCarriesSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

QString SanitizerRuntime(const QString &modulePath) {
    QFile file(modulePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    for (const QByteArray &name : NeededLibraries(file.readAll())) {
        if (name.startsWith("libasan.so")) {
            return QString::fromLatin1(name);
        }
    }
    return {};
}

QProcessEnvironment WithSanitizerRuntime(QProcessEnvironment environment,
                                         const QString &modulePath) {
    const QString runtime = SanitizerRuntime(modulePath);
    if (runtime.isEmpty()) {
        return environment;
    }
    const QString preload = environment.value(QStringLiteral("LD_PRELOAD"));
    if (!ProgramCarriesSanitizer() && !preload.startsWith(runtime)) {
        environment.insert(QStringLiteral("LD_PRELOAD"),
                           runtime + (preload.isEmpty() ? QString() : QLatin1Char(' ') + preload));
    }
    const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
    if (!options.endsWith(QLatin1String(kSanitizerOptions))) {
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           (options.isEmpty() ? QString() : options + QLatin1Char(':')) +
                               QLatin1String(kSanitizerOptions));
    }
    return environment;
}

} // namespace crv415
