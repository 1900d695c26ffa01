#include "app/application.h"

#include "app/commandline.h"
#include "core/programoutput.h"
#include "core/prompts.h"
#include "debugoutput/moduleoutput.h"
#include "debugoutput/tfrmdebugmain.h"
#include "editor/edithistory.h"
#include "editor/framework.h"
#include "editor/referencecomparison.h"
#include "editor/sessiondocument.h"
#include "headless/exitcode.h"
#include "headless/headlessoptions.h"
#include "ui/dialogprompts.h"
#include "ui/programicon.h"
#include "usercode/modulebox.h"
#include "usercode/moduleguard.h"
#include "usercode/modulehost.h"
#include "usercode/moduleprocess.h"

#include <QTimer>

#include <exception>
#include <memory>

namespace crv415 {

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("CRV415"));
    // The desktop entry (data/crv415.desktop) the desktop matches the windows with.
    setDesktopFileName(QStringLiteral("crv415"));
}

bool Application::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        ShowErrorMessage(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowErrorMessage(QString());
    }
    return false;
}

int RunProgram(const CommandLine &command) {
    // Said once, before any module runs; the Debug Output window shows it when it is made.
    const QString boxProblem = ModuleBox::Use(command.sandbox);
    if (!boxProblem.isEmpty()) {
        if (command.requireSandbox) {
            PrintProgramLine(QStringLiteral("not run: --require-sandbox, and ") + boxProblem);
            return static_cast<int>(ExitCode::NoSandbox);
        }
        PostDebugMessage(QStringLiteral("the module runs outside a sandbox: ") + boxProblem);
    }
    DialogPrompts dialogs;
    SetPrompts(&dialogs);
    CaptureModuleOutput();
    if (command.moduleTimeout) {
        SetModuleTimeout(*command.moduleTimeout);
    }
    constexpr qint64 kMegabyte = qint64(1) << 20;
    if (command.moduleMemoryNotice) {
        ModuleProcess::SetMemoryNotice(*command.moduleMemoryNotice * kMegabyte);
    }
    if (command.moduleMemoryLimit) {
        ModuleProcess::SetMemoryLimit(*command.moduleMemoryLimit * kMegabyte);
    }
    // The module's process starts up while the window is made; it inherits the capture of
    // what the module prints. The icon (a millisecond for the SVG's plug-in) is read meanwhile.
    const ModuleProcess::StartedAhead moduleAhead(
        FindModuleFile(ModuleLocation{command.modulePath}));
    QApplication::setWindowIcon(ProgramIcon());
    try {
        auto mainWindow = std::make_unique<TfrmCRV415>(nullptr, ModuleLocation{command.modulePath});
        // A student who started the program from a menu sees no standard error.
        mainWindow->Host().ReportFaultsTo(PostDebugMessage);
        mainWindow->History().SetLimits(command.undoLimits);
        if (command.referencePath) {
            mainWindow->Comparison().Locate(ModuleLocation{command.referencePath});
        }
        mainWindow->FormCreate();
        const bool restored =
            mainWindow->StartRecovery(RecoveryStore::DefaultFolder(), command.sessionPath);
        // The window stores itself in frmDebugMain.
        auto debugWindow = std::make_unique<TfrmDebugMain>();
        const QString path = command.sessionPath;
        if (restored && !path.isEmpty()) {
            // The question about saving the restored session comes with the window shown.
            SessionDocument &document = mainWindow->Document();
            QTimer::singleShot(0, &document,
                               [&document, path] { document.OpenAfterQuestion(path); });
        } else if (!path.isEmpty()) {
            mainWindow->Document().Open(path);
        }
        mainWindow->show();
        QApplication::exec();
    } catch (const std::exception &error) {
        ShowErrorMessage(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowErrorMessage(QString());
    }
    SetPrompts(nullptr);
    return 0;
}

} // namespace crv415
