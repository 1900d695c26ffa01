/*
 * Turns the process's arguments into one kind of run and returns its exit status. main first lets
 * a box command take over, then scans the raw arguments for a Startup value, which settles which
 * application object, if any, is made. For a window, worker or headless start, the arguments that
 * object leaves are parsed into a CommandLine, and the small helpers turn that into the headless
 * commands' option structs. The mode parsed may differ from the startup scanned, so the window
 * path can still end in a headless command or a usage error.
 */
#include "app/application.h"
#include "app/commandline.h"
#include "app/toolkitthreads.h"
#include "app/windowsystem.h"
#include "core/programoutput.h"
#include "headless/check.h"
#include "headless/exitcode.h"
#include "headless/grade.h"
#include "headless/headlessoptions.h"
#include "headless/quietmessages.h"
#include "headless/render.h"
#include "headless/standardoutput.h"
#include "headless/workerjob.h"
#include "usercode/modulesandbox.h"
#include "usercode/moduleside.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <QProcessEnvironment>
#include <QStringList>

#include <cstdio>
#include <vector>

namespace {

int Exit(crv415::ExitCode code) {
    return static_cast<int>(code);
}

// Gives the raw arguments, program name first and the toolkit's options still among them, unlike
// QCoreApplication::arguments() after an application object has been made.
QStringList Arguments(int argc, char **argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}

// The error must come without a full stop, as the hint appended here begins with one.
int UsageError(const QString &error) {
    crv415::PrintProgramLine(error + QStringLiteral(". Try 'crv415 --help'"));
    return Exit(crv415::ExitCode::UsageError);
}

int NoDisplay() {
    crv415::PrintProgramLine(QStringLiteral("cannot open a window: no display (is DISPLAY set?); "
                                            "`crv415 render` and `crv415 check` need none"));
    return Exit(crv415::ExitCode::UsageError);
}

// An unset path stays unset; only an unset timeout is replaced here, by the headless default.
crv415::ModuleOptions ModuleOptionsFrom(const crv415::CommandLine &command) {
    crv415::ModuleOptions module;
    module.path = command.modulePath;
    module.timeoutSeconds = command.moduleTimeout.value_or(crv415::kHeadlessModuleTimeout);
    return module;
}

// Shared by check and grade, so the same arguments mean the same comparison in both.
crv415::CheckOptions CheckOptionsFrom(const crv415::CommandLine &command) {
    crv415::CheckOptions check;
    check.module = ModuleOptionsFrom(command);
    check.json = command.json;
    check.referencePath = command.referencePath;
    check.tolerance = command.tolerance;
    check.tolerances = command.tolerances;
    check.weights = command.weights;
    check.scenes = command.scenes;
    // Only an unset budget takes the default; one that was given is passed on as it is.
    check.budgetSeconds = command.budget.value_or(crv415::kDefaultBudgetSeconds);
    check.referenceDrawings = command.referenceDrawings;
    check.picturesFolder = command.picturesFolder;
    check.requireSandbox = command.requireSandbox;
    check.programVersion = QStringLiteral(CRV415_VERSION);
    return check;
}

// Needs the application object to exist already. Modes without a case here, such as Window, end in
// the usage error of the default branch.
int RunHeadless(const crv415::CommandLine &command) {
    using Mode = crv415::CommandLine::Mode;
    switch (command.mode) {
    case Mode::Render:
        return Exit(
            crv415::RunRender({ModuleOptionsFrom(command), command.sessionPath, command.outputPath,
                               command.drawingSize, command.requireSandbox}));
    case Mode::Check:
        return Exit(crv415::RunCheck(CheckOptionsFrom(command)));
    case Mode::Grade:
        return Exit(crv415::RunGrade({CheckOptionsFrom(command), command.outputPath,
                                      command.submissions, command.jobs, command.merge}));
    case Mode::Worker:
        // RunWorker's result is returned as the process's status directly, without going through
        // Exit.
        return crv415::RunWorker(command.workerJob);
    case Mode::Error:
        return UsageError(command.error);
    default:
        return UsageError(QStringLiteral("a command that needs no display was expected"));
    }
}

} // namespace

// The command line is scanned before the toolkit starts, so that --help and --version need no
// display and the headless commands can choose the offscreen platform; the application object
// then takes the toolkit's own options, and the program's parser reads what is left.
int main(int argc, char **argv) {
    crv415::PrepareToolkitForThreads();
    // Comes before the scan, so a box command's arguments reach neither the scan nor the parser.
    if (crv415::IsBoxCommand(Arguments(argc, argv))) {
        return crv415::RunInBox(Arguments(argc, argv));
    }
    using Startup = crv415::Startup;
    const Startup startup = crv415::ScanCommandLine(Arguments(argc, argv));
    // Must precede the writes below: with its reader gone, --help can then return NotWritten
    // instead of being ended by the signal.
    if (startup != Startup::Window) {
        crv415::TreatClosedPipesAsWriteErrors();
    }
    switch (startup) {
    case Startup::ModuleProcess: {
        // No window, fonts or widgets: the module needs none.
        QCoreApplication application(argc, argv);
        return crv415::ServeModule();
    }
    case Startup::Help:
        return crv415::WriteStandardOutput(crv415::UsageText().toLocal8Bit())
                   ? 0
                   : Exit(crv415::ExitCode::NotWritten);
    case Startup::Version:
        return crv415::WriteStandardOutput(crv415::VersionText(CRV415_VERSION).toLocal8Bit())
                   ? 0
                   : Exit(crv415::ExitCode::NotWritten);
    case Startup::Worker: {
        // The module is called and its drawing painted without a window, fonts or widgets.
        crv415::QuietToolkitMessages();
        // Has to be set before the application object is built, because Qt picks its platform in
        // that constructor; it replaces an inherited value.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication application(argc, argv);
        QGuiApplication::setApplicationName(QStringLiteral("CRV415"));
        return RunHeadless(crv415::ParseCommandLine(QCoreApplication::arguments()));
    }
    case Startup::Headless: {
        crv415::QuietToolkitMessages();
        qputenv("QT_QPA_PLATFORM", "offscreen");
        crv415::Application application(argc, argv);
        return RunHeadless(crv415::ParseCommandLine(QCoreApplication::arguments()));
    }
    case Startup::Window:
        break;
    }
    // Without a display the toolkit would abort; the arguments are still read, on the
    // offscreen platform (the last -platform wins), so that a wrong one is named first.
    const bool display = crv415::WindowSystemReachable(Arguments(argc, argv),
                                                       QProcessEnvironment::systemEnvironment());
    // Copies the pointers, not the strings. The vector, both option arrays and count are declared
    // before the application object, so they outlive it, as Qt requires of the arguments it is
    // given.
    std::vector<char *> arguments(argv, argv + argc);
    char platformOption[] = "-platform";
    char offscreen[] = "offscreen";
    if (!display) {
        crv415::QuietToolkitMessages();
        // For example, `crv415 -platform xcb` without a display becomes `crv415 -platform xcb
        // -platform offscreen`.
        arguments.insert(arguments.end(), {platformOption, offscreen});
    }
    // Taken before the null pointer is added, so that count leaves the terminator out, as argc
    // does.
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    crv415::Application application(count, arguments.data());
    const crv415::CommandLine command = crv415::ParseCommandLine(QCoreApplication::arguments());
    switch (command.mode) {
    case crv415::CommandLine::Mode::Window:
        return display ? crv415::RunProgram(command) : NoDisplay();
    case crv415::CommandLine::Mode::Error:
        return UsageError(command.error);
    default:
        // A command the scan took for a session file's place, after the toolkit's options.
        return RunHeadless(command);
    }
}
