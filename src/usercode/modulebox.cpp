/*
 * Starts a module's process either plainly or inside a sandbox, by one program-wide switch that
 * Use sets and Start reads at each launch. A boxed start makes a scratch folder, plans the
 * readable paths, variables and memory limit, and runs the sandbox program with the real program
 * as its argument. The scratch path kept from that start tells HowEnded how to read the exit code
 * and the destructor what to remove.
 */
#include "usercode/modulebox.h"

#include "core/privatefiles.h"
#include "core/runfolder.h"
#include "usercode/moduleprocess.h"
#include "usercode/modulesandbox.h"

#include <QFileInfo>

namespace crv415 {

namespace {

bool &Boxed() {
    static bool boxed = false;
    return boxed;
}

// The scratch folders of this program's boxes, one each.
const RunFolder &Scratches() {
    static const RunFolder folder(QStringLiteral("boxes"));
    return folder;
}

// What environment sets that this process's own environment does not have so.
QProcessEnvironment Added(const QProcessEnvironment &environment) {
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment added;
    for (const QString &name : environment.keys()) {
        // A variable this process has with another value counts as added too; one missing from
        // environment is not reported.
        if (!own.contains(name) || own.value(name) != environment.value(name)) {
            added.insert(name, environment.value(name));
        }
    }
    return added;
}

} // namespace

QString ModuleBox::Use(bool on) {
    Boxed() = on && SandboxProblem().isEmpty();
    return on ? ConfinementProblem() : QString();
}

bool ModuleBox::On() {
    return Boxed();
}

ModuleBox::~ModuleBox() {
    if (!scratch_.isEmpty()) {
        RemoveOwnPrivateFolder(scratch_);
    }
}

bool ModuleBox::Start(QProcess &process, const QString &program, const QStringList &arguments,
                      const QString &modulePath, QString *reason) {
    if (!Boxed()) {
        process.start(program, arguments);
        return true;
    }
    static int boxes = 0;
    if (!Scratches().IsValid()) {
        *reason = QStringLiteral("cannot make the sandbox's scratch folder: ") +
                  Scratches().ErrorString();
        return false;
    }
    SandboxPlan plan;
    // The count rises even when the start then fails, so folder names do not repeat within a run:
    // 1, then 2.
    plan.scratch = Scratches().FilePath(QString::number(++boxes));
    plan.readOnly = ProgramFiles();
    plan.readOnly << QFileInfo(program).absolutePath() << ModuleFiles(modulePath);
    plan.readOnly.removeDuplicates();
    plan.variables = Added(process.processEnvironment());
    plan.memoryBytes = ModuleProcess::MemoryLimit();
    const QString problem = MakeScratch(plan);
    if (!problem.isEmpty()) {
        *reason = QStringLiteral("cannot make the sandbox's scratch folder: ") + problem;
        return false;
    }
    // Set only once the folder is made, so a start that failed leaves the destructor nothing to
    // remove.
    scratch_ = plan.scratch;
    process.start(SandboxProgram(), SandboxArguments(plan, QStringList{program} + arguments));
    return true;
}

void ModuleBox::HowEnded(const QProcess &process, int &signal, int &code) const {
    signal = 0;
    code = 0;
    if (process.exitStatus() == QProcess::CrashExit) {
        signal = process.exitCode();
        return;
    }
    code = process.exitCode();
    // A process started without the box keeps its exit code as it is, even one that would read as
    // a signal in the box.
    if (!scratch_.isEmpty() && EndedBySignalInBox(code, signal)) {
        code = 0;
    }
}

} // namespace crv415
