// Windows has no counterpart of the Linux box here yet: a job object that ends what the module
// starts and caps its memory, and a restricted token, are not made. The module runs outside a
// box, as on a Linux machine without bubblewrap, and says so; its processor time is still
// capped (headless/processbudget_win.cpp).
#include "usercode/modulesandbox.h"

#include "core/privatefiles.h"
#include "usercode/modulefile.h"

namespace crv415 {

QStringList ProgramFiles() {
    return ModuleSearchFolders();
}

QStringList ModuleFiles(const QString &) {
    return {};
}

QString SandboxProgram() {
    return QString();
}

QStringList SandboxArguments(const SandboxPlan &, const QStringList &command) {
    return command;
}

QString SandboxProblem() {
    return QStringLiteral("the Windows build has no sandbox");
}

QString MakeScratch(const SandboxPlan &plan) {
    return MakeOwnPrivateFolder(plan.scratch);
}

bool EndedBySignalInBox(int, int &) {
    return false;
}

} // namespace crv415
