#pragma once

#include <QApplication>

namespace crv415 {

struct CommandLine;

// The application object: an exception that escapes an event handler is
// shown in the error box and the event loop goes on.
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// Start-up: creates the main window with the module the command line names (or the one
// the search finds), then the hidden Debug Output window, opens the session file if one is
// given, and runs the event loop until the main window closes. Returns 0, or ExitCode::NoSandbox
// when
// --require-sandbox asked for a sandbox that cannot be made here.
int RunProgram(const CommandLine &command);

} // namespace crv415
