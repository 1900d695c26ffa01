#pragma once

#include "compare/drawingdistance.h"
#include "core/undolimits.h"
#include "headless/checkscenes.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace crv415 {

// What the program was asked to do. The options, their ranges and their errors are described
// once, in the parser's own option descriptions (commandline.cpp), which --help prints:
//
//   crv415 [--module PATH] [--reference REF] [--module-timeout SECONDS]
//          [--sandbox] [--require-sandbox] [--undo-steps N] [--undo-memory MB] [SESSION]
//   crv415 render SESSION -o OUT [--size WxH] [--module PATH] [--module-timeout SECONDS]
//   crv415 check [--reference REF [--tolerance [NAME=]PX]... [--weight NAME=W]...] [--scenes SET]
//                [--budget SECONDS] [--json] [--module PATH] [--module-timeout SECONDS]
//   crv415 grade --reference REF -o OUT [-j N] [the check's options] SUBMISSION...
//   crv415 grade --merge -o OUT FOLDER...
//   crv415 --help | --version
//
// The toolkit's own options (-platform NAME, -style NAME, -qmljsdebugger=..., ...) are taken by
// the application object before the program's parser sees the arguments.
struct CommandLine {
    enum class Mode { Window, Render, Check, Grade, Worker, Help, Version, Error };

    Mode mode = Mode::Window;
    std::optional<QString> modulePath;
    // Unset: the default of the mode.
    std::optional<double> moduleTimeout;
    // --module-memory-notice and --module-memory-limit, in megabytes.
    std::optional<int> moduleMemoryNotice;
    std::optional<int> moduleMemoryLimit;
    QString sessionPath;
    QString outputPath;
    // render --size: the drawing area's size; unset, that of a window of 800 x 600.
    std::optional<QSize> drawingSize;
    bool json = false;
    std::optional<QString> referencePath;
    double tolerance = kMatchTolerance;
    // The window's undo history.
    UndoLimits undoLimits;
    // By routine: --tolerance NAME=PX and --weight NAME=W.
    std::map<QString, double> tolerances;
    std::map<QString, double> weights;
    SceneSelection scenes = SceneSelection::All;
    // Unset: the default of the command.
    std::optional<double> budget;
    // Mode::Grade: the submissions (or with merge, the folders to join), and how many checks
    // run at once (0: the default).
    QStringList submissions;
    int jobs = 0;
    bool merge = false;
    // Mode::Check, as grade runs it: the reference's drawings computed before, and the
    // folder for the pictures of the routines that do not match.
    std::optional<QString> referenceDrawings;
    // The window's modules run in the sandbox; a headless command runs its module there
    // whenever it can, --sandbox or not. requireSandbox: not at all without one.
    bool sandbox = false;
    bool requireSandbox = false;
    std::optional<QString> picturesFolder;
    // Mode::Worker: the job file a headless command handed over.
    QString workerJob;
    // Mode::Error: what was wrong, in one line.
    QString error;
};

// What the arguments ask for, as far as it decides how the toolkit starts: read before the
// application object exists, so that --help and --version need no display and the headless
// commands can choose the offscreen platform. ModuleProcess: the program was started as a
// module's process (moduleprocess.h), with --internal-module as its only argument. Worker: the
// worker of a headless command (--internal-worker), which makes no window either.
enum class Startup { Help, Version, Headless, Window, ModuleProcess, Worker };
Startup ScanCommandLine(const QStringList &arguments);

// arguments as the application object leaves them (its own options taken out), the program's
// name first.
CommandLine ParseCommandLine(const QStringList &arguments);

// The text of --help, built from the parser's option descriptions.
QString UsageText();

// The text of --version: the version, the copyright and the licence.
QString VersionText(const QString &version);

} // namespace crv415
