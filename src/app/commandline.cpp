#include "app/commandline.h"
#include "usercode/moduleguard.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace crv415 {

namespace {

constexpr int kLargestSide = 16384;

// The toolkit reads these from the same command line; they are no concern of the program's.
const QStringList kToolkitOptionsWithValue{
    QStringLiteral("platform"),   QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"), QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowtitle"),
    QStringLiteral("qwindowicon"), QStringLiteral("style"),
    QStringLiteral("stylesheet"), QStringLiteral("session"),
    QStringLiteral("display"),    QStringLiteral("geometry"),
    QStringLiteral("title"),      QStringLiteral("name")};
const QStringList kToolkitFlags{QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                QStringLiteral("sync"), QStringLiteral("nograb"),
                                QStringLiteral("dograb")};

QStringList WithoutToolkitOptions(const QStringList &arguments) {
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (i == 0 || !argument.startsWith(QLatin1Char('-')) || argument == QStringLiteral("--")) {
            kept.append(argument);
            continue;
        }
        QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
        const bool inlineValue = name.contains(QLatin1Char('='));
        name = name.section(QLatin1Char('='), 0, 0);
        if (kToolkitOptionsWithValue.contains(name)) {
            if (!inlineValue) {
                ++i;
            }
        } else if (!kToolkitFlags.contains(name)) {
            kept.append(argument);
        }
    }
    return kept;
}

CommandLine Error(const QString &text) {
    CommandLine command;
    command.mode = CommandLine::Mode::Error;
    command.error = text;
    return command;
}

} // namespace

CommandLine ParseCommandLine(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption module(QStringLiteral("module"), QString(), QStringLiteral("PATH"));
    const QCommandLineOption timeout(QStringLiteral("module-timeout"), QString(), QStringLiteral("SECONDS"));
    const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")}, QString(),
                                    QStringLiteral("OUT.png"));
    const QCommandLineOption size(QStringLiteral("size"), QString(), QStringLiteral("WxH"));
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOptions({module, timeout, output, size, json, help, version});
    if (!parser.parse(WithoutToolkitOptions(arguments))) {
        return Error(parser.errorText());
    }
    if (parser.isSet(help)) {
        CommandLine command;
        command.mode = CommandLine::Mode::Help;
        return command;
    }
    if (parser.isSet(version)) {
        CommandLine command;
        command.mode = CommandLine::Mode::Version;
        return command;
    }

    CommandLine command;
    if (parser.isSet(module)) {
        const QString path = parser.value(module);
        if (path.isEmpty()) {
            return Error(QStringLiteral("--module needs the path of a module"));
        }
        command.modulePath = QFileInfo(path).absoluteFilePath();
    }
    if (parser.isSet(timeout)) {
        bool ok = false;
        command.moduleTimeout = parser.value(timeout).toDouble(&ok);
        if (!ok || !std::isfinite(command.moduleTimeout) || command.moduleTimeout < 0 ||
            command.moduleTimeout > kMaxModuleTimeoutSeconds) {
            return Error(QStringLiteral("--module-timeout needs a number of seconds from 0 to 1000000: ") +
                         parser.value(timeout));
        }
    }

    QStringList positional = parser.positionalArguments();
    const QString verb = positional.value(0);
    if (verb == QStringLiteral("render")) {
        command.mode = CommandLine::Mode::Render;
        positional.removeFirst();
    } else if (verb == QStringLiteral("check")) {
        command.mode = CommandLine::Mode::Check;
        positional.removeFirst();
    }
    const bool render = command.mode == CommandLine::Mode::Render;
    const bool check = command.mode == CommandLine::Mode::Check;

    if (!render && (parser.isSet(output) || parser.isSet(size))) {
        return Error(QStringLiteral("-o and --size belong to the render command"));
    }
    if (!check && parser.isSet(json)) {
        return Error(QStringLiteral("--json belongs to the check command"));
    }
    if (check && !positional.isEmpty()) {
        return Error(QStringLiteral("check takes no file: ") + positional.front());
    }
    if (positional.size() > 1) {
        return Error(QStringLiteral("more than one session file: ") + positional.join(u' '));
    }
    command.sessionPath = positional.value(0);
    command.json = parser.isSet(json);

    if (render) {
        if (command.sessionPath.isEmpty()) {
            return Error(QStringLiteral("render needs a session file"));
        }
        command.outputPath = parser.value(output);
        if (command.outputPath.isEmpty()) {
            return Error(QStringLiteral("render needs -o OUT.png"));
        }
        if (parser.isSet(size)) {
            static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
            const auto match = pattern.match(parser.value(size));
            const int width = match.hasMatch() ? match.captured(1).toInt() : 0;
            const int height = match.hasMatch() ? match.captured(2).toInt() : 0;
            if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide) {
                return Error(QStringLiteral("--size needs WIDTHxHEIGHT, each 1 to %1: %2")
                                 .arg(kLargestSide)
                                 .arg(parser.value(size)));
            }
            command.windowSize = QSize(width, height);
        }
    }
    return command;
}

QString UsageText() {
    return QStringLiteral(
        "Usage: crv415 [--module PATH] [--module-timeout SECONDS] [SESSION]\n"
        "       crv415 render SESSION -o OUT.png [--module PATH] [--size WxH]\n"
        "       crv415 check [--module PATH] [--json]\n"
        "\n"
        "Place control points with the mouse and see a curve module of your own draw\n"
        "through them. SESSION is a .crv415 file saved by File > Save.\n"
        "\n"
        "Options:\n"
        "  --module PATH             load the module from PATH (any file name) instead of\n"
        "                            searching for usercode.so beside the program\n"
        "  --module-timeout SECONDS  interrupt a call into the module that runs longer\n"
        "                            (default 3; 0 turns the limit off)\n"
        "  -h, --help                print this help and exit\n"
        "  -v, --version             print the version and exit\n"
        "\n"
        "Commands that need no display:\n"
        "  render SESSION -o OUT.png draw the session's drawing area into a PNG file\n"
        "    --size WxH              the window's size (default 800x600)\n"
        "                            exit 0; 2 when the module or the session's algorithm is\n"
        "                            missing; 3 when the module faults or hangs\n"
        "  check                     run every routine of the module over a fixed set of\n"
        "                            scenes and report what each did\n"
        "    --json                  the report as JSON instead of a table\n"
        "                            exit 0 when no routine faulted or hung, 1 otherwise,\n"
        "                            2 when the module cannot be loaded\n"
        "\n"
        "A wrong option or argument prints this text on standard error and exits 2.\n");
}

} // namespace crv415
