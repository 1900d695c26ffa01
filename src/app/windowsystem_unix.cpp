/*
 * Decides from the arguments and environment alone, without connecting to anything, whether a
 * display is named for a platform the toolkit may start on. Arguments go before environment
 * variables, and one usable platform in a list is enough.
 */
#include "app/windowsystem.h"

#include <csignal>

namespace crv415 {

namespace {

// "-platform NAME" (or "--platform"), the last one given, as the toolkit takes it.
QString PlatformArgument(const QStringList &arguments, QString *display) {
    QString platform;
    // The bound drops an option that comes last without its value, and the extra ++i keeps a value
    // from being read as an option.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QStringLiteral("--")) {
            break;
        }
        if (argument == QStringLiteral("-platform") || argument == QStringLiteral("--platform")) {
            platform = arguments[++i];
        } else if (argument == QStringLiteral("-display") ||
                   argument == QStringLiteral("--display")) {
            *display = arguments[++i];
        }
    }
    return platform;
}

bool Reachable(const QString &platform, const QString &x11Display, const QString &wayland) {
    // "xcb:option=value": the plug-in's name comes before its options.
    const QString name = platform.section(QLatin1Char(':'), 0, 0).trimmed();
    // No platform was named, so either kind of display will do.
    if (name.isEmpty()) {
        return !x11Display.isEmpty() || !wayland.isEmpty();
    }
    if (name == QStringLiteral("xcb")) {
        return !x11Display.isEmpty();
    }
    if (name.startsWith(QStringLiteral("wayland"))) {
        return !wayland.isEmpty();
    }
    return true;
}

} // namespace

bool WindowSystemReachable(const QStringList &arguments, const QProcessEnvironment &environment) {
    QString x11Display = environment.value(QStringLiteral("DISPLAY"));
    const QString wayland = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    // May overwrite x11Display, so a -display argument counts even when DISPLAY is unset.
    QString platforms = PlatformArgument(arguments, &x11Display);
    if (platforms.isEmpty()) {
        platforms = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    }
    // The toolkit tries the platforms of a list in turn.
    for (const QString &platform : platforms.split(QLatin1Char(';'))) {
        // With "wayland;xcb" and only DISPLAY set, the first fails and the second succeeds. An
        // empty list still splits into one empty name.
        if (Reachable(platform, x11Display, wayland)) {
            return true;
        }
    }
    return false;
}

void TreatClosedPipesAsWriteErrors() {
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace crv415
