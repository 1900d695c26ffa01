#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace crv415 {

// What the program was asked to do. Every option, its range and its error:
//
//   crv415 [--module PATH] [--module-timeout SECONDS] [SESSION]
//   crv415 render SESSION -o OUT.png [--module PATH] [--size WxH] [--module-timeout SECONDS]
//   crv415 check [--module PATH] [--json] [--module-timeout SECONDS]
//   crv415 --help | --version
//
// --module PATH            the module's file (any name) instead of the search
// --module-timeout SECONDS how long one call into the module may run, a number >= 0 (0: no
//                          limit); default 3
// SESSION                  a session file to open (render: required)
// -o, --output OUT.png     render: the PNG file to write (required)
// --size WxH               render: the window's size, each 1..16384; default 800x600
// --json                   check: the report as JSON
//
// The toolkit's own options (-platform NAME, -style NAME, -display NAME, ...) are left to it.
struct CommandLine {
    enum class Mode { Window, Render, Check, Help, Version, Error };

    Mode mode = Mode::Window;
    std::optional<QString> modulePath;
    double moduleTimeout = 3;
    QString sessionPath;
    QString outputPath;
    QSize windowSize{800, 600};
    bool json = false;
    // Mode::Error: what was wrong, in one line.
    QString error;
};

// arguments as the program received them, its own name first.
CommandLine ParseCommandLine(const QStringList &arguments);

// The text of --help.
QString UsageText();

} // namespace crv415
