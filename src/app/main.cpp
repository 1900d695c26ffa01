#include "app/application.h"
#include "app/commandline.h"

#include <QStringList>

#include <cstdio>

namespace {

QStringList Arguments(int argc, char **argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}

} // namespace

// The command line is read before the toolkit starts, so that --help, --version and a wrong
// option need no display; the headless commands choose the offscreen platform themselves.
int main(int argc, char **argv) {
    using Mode = crv415::CommandLine::Mode;
    const crv415::CommandLine command = crv415::ParseCommandLine(Arguments(argc, argv));
    switch (command.mode) {
    case Mode::Help:
        std::fputs(qPrintable(crv415::UsageText()), stdout);
        return 0;
    case Mode::Version:
        std::printf("crv415 %s\n", CRV415_VERSION);
        return 0;
    case Mode::Error:
        std::fprintf(stderr, "crv415: %s\n\n%s", qPrintable(command.error),
                     qPrintable(crv415::UsageText()));
        return 2;
    case Mode::Render:
    case Mode::Check:
        std::fprintf(stderr, "crv415: not yet\n");
        return 2;
    case Mode::Window:
        break;
    }
    crv415::Application application(argc, argv);
    return crv415::RunProgram(command);
}
