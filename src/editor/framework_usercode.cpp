// The user-code module as the window sees it: loading and reloading it, the "&Algorithm"
// menu built from what it exports, and the guarded calls of its routines.
#include "debugoutput/tfrmdebugmain.h"
#include "editor/colorconversion.h"
#include "editor/drawingsurface.h"
#include "editor/framework.h"
#include "ui/messagebox.h"
#include "usercode/hostservices.h"
#include "usercode/moduleguard.h"
#include "usercode/modulewatcher.h"
#include "usercode/usermodule.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include <cstdio>

namespace {

const QString kModuleName = QStringLiteral(CRV415_MODULE_FILE_NAME);
constexpr int32_t kDefaultRadius = 3;

void PrintError(const QString &text) {
    std::fprintf(stderr, "crv415: %s\n", qPrintable(text));
    std::fflush(stderr);
}

// A reload speaks in the Debug Output window, whose lines are echoed on standard error,
// never in a box.
void ReportReload(const QString &text) {
    PostDebugMessage(text);
}

// path is the module's file as FindModuleFile gives it.
std::unique_ptr<crv415::UserModule> OpenModule(const QString &path,
                                               const crv415::ModuleLocation &location,
                                               QString *reason) {
    // Without this test an empty path would reach the loader, and the reason would not tell where
    // the module was looked for.
    if (path.isEmpty()) {
        *reason = crv415::NotFoundReason(location);
        return nullptr;
    }
    // Load writes its own reason on failure. The path is then put in front of it, so reason has to
    // be non-null and is read back before it is overwritten.
    auto module = crv415::UserModule::Load(path, reason);
    if (!module) {
        *reason = path + QStringLiteral(": ") + *reason;
    }
    return module;
}

} // namespace

// First load of the module. A failure is shown in a box and leaves module_ null and userCodeLoaded
// false, but the window goes on. The watch is set on both paths, so a failed load still leaves a
// file being watched.
void TfrmCRV415::LoadUserCode() {
    SetStatusText(3, QStringLiteral(" DLL Version"));
    // Both hold addresses inside the module, so they are emptied before the assignment to module_
    // releases a module held until then.
    crv415::userInit = nullptr;
    userAlgorithms.clear();
    QString reason;
    module_ = OpenModule(crv415::FindModuleFile(moduleLocation_), moduleLocation_, &reason);
    if (!module_) {
        PrintError(QStringLiteral("unable to load ") + kModuleName + QStringLiteral(": ") + reason);
        crv415::ShowMessage(QStringLiteral("Unable to load: ") + kModuleName, reason);
        userCodeLoaded = false;
        WatchModule();
        return;
    }
    userCodeLoaded = true;
    ResolveRoutines(*module_, [](const QString &text) { crv415::ShowMessage(text); }, kModuleName);
    WatchModule();
}

// Fills userInit and gives userAlgorithms one entry for each row of algorithms, in the same order.
// A missing export is passed to report and does not stop the others from being resolved, so a
// module with only some of the routines is still usable.
void TfrmCRV415::ResolveRoutines(const crv415::UserModule &module,
                                 const std::function<void(const QString &)> &report,
                                 const QString &moduleName) {
    crv415::userInit = reinterpret_cast<UserInitRoutine>(module.Resolve(CRV415_EXPORT_USER_INIT));
    if (!crv415::userInit) {
        report(QStringLiteral("Can't find UserInit in ") + moduleName);
    }
    userAlgorithms.clear();
    for (const AlgorithmInfo &algorithm : algorithms) {
        auto routine = reinterpret_cast<DrawRoutine>(module.Resolve(algorithm.name));
        if (routine) {
            userAlgorithms.push_back({routine, algorithm.name, algorithm.caption});
        } else {
            report(QStringLiteral("Can't find %1 in %2")
                       .arg(QString::fromLatin1(algorithm.name), moduleName));
            // Keeps the numbers of the others aligned with the menu.
            userAlgorithms.push_back({nullptr, nullptr, nullptr});
        }
    }
}

// Makes one item for each entry, carrying the entry's index as its data, and hides those without a
// routine. Shortcuts count only the routines found: with entries 0 and 2 present and 1 missing,
// the items carry 0, 1 and 2, while Ctrl+1 runs entry 0 and Ctrl+2 runs entry 2. Items are
// appended, so an earlier menu must be removed first.
void TfrmCRV415::BuildAlgorithmMenu() {
    int found = 0;
    for (size_t number = 0; number < userAlgorithms.size(); ++number) {
        const UserAlgorithmInfo &entry = userAlgorithms[number];
        auto *item = new QAction(entry.caption ? QString::fromLatin1(entry.caption) : QString(),
                                 mnuAlgorithm);
        item->setData(static_cast<int>(number));
        item->setCheckable(true);
        item->setShortcutContext(Qt::ApplicationShortcut);
        connect(item, &QAction::triggered, this, [this, item] { AlgorithmMenuClick(item); });
        mnuAlgorithm->addAction(item);
        algorithmItems_.append(item);
        if (!entry.routine) {
            item->setVisible(false);
            continue;
        }
        ++found;
        // The first routine found is handled as if its item had been clicked, so a new menu starts
        // with a selection.
        if (found == 1) {
            AlgorithmMenuClick(item);
        }
        item->setShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(found)));
    }
}

// currentDraw goes first because it may point into the module about to be released. The items are
// deleted at once, so this must not run from within the triggered signal of one of them.
void TfrmCRV415::RemoveAlgorithmMenu() {
    currentDraw = nullptr;
    for (QAction *item : std::as_const(algorithmItems_)) {
        mnuAlgorithm->removeAction(item);
        delete item;
    }
    algorithmItems_.clear();
}

// The checked item is the selected algorithm.
QString TfrmCRV415::CurrentAlgorithmName() const {
    for (const QAction *item : algorithmItems_) {
        // The index is checked because the table can be emptied while the items still exist.
        // Placeholder entries have a null name and are passed over.
        const auto number = static_cast<size_t>(item->data().toInt());
        if (item->isChecked() && number < userAlgorithms.size() && userAlgorithms[number].name) {
            return QString::fromLatin1(userAlgorithms[number].name);
        }
    }
    return {};
}

// Triggers the item, which takes the same path as a user's click. Items and table must come from
// the same build, as the index is used unchecked. When false is returned the selection is left as
// it was.
bool TfrmCRV415::SelectAlgorithm(const QString &name) {
    for (QAction *item : std::as_const(algorithmItems_)) {
        const UserAlgorithmInfo &entry = userAlgorithms[static_cast<size_t>(item->data().toInt())];
        if (entry.routine && name == QLatin1String(entry.name)) {
            item->trigger();
            return true;
        }
    }
    return false;
}

// True also when there is no module or no UserInit to call; false means that the call faulted and
// the user has been told.
bool TfrmCRV415::CallUserInit() {
    if (!userCodeLoaded || !crv415::userInit) {
        return true;
    }
    // A lambda without captures converts to a plain function pointer, so the routine itself has to
    // travel as the void pointer argument.
    const auto fault = crv415::CallModule(
        [](void *init) { reinterpret_cast<UserInitRoutine>(init)(&crv415::HostServices); },
        reinterpret_cast<void *>(crv415::userInit));
    if (!fault) {
        return true;
    }
    const QString text = crv415::DescribeModuleFault(QStringLiteral("UserInit"), *fault);
    // Keeps the earliest fault; later ones are still printed and shown but do not replace it.
    if (firstModuleFault_.isEmpty()) {
        firstModuleFault_ = text;
    }
    PrintError(text);
    crv415::ShowErrorMessage(text);
    return false;
}

// Opens the new module before touching the old one, so a failed open returns false with the old
// module, its menu and its state intact. True means the new module is in place, even if its
// UserInit then faulted.
bool TfrmCRV415::ReloadUserCode() {
    const QString path = crv415::FindModuleFile(moduleLocation_);
    const QString shownName = QFileInfo(path.isEmpty() ? kModuleName : path).fileName();
    QString reason;
    auto next = OpenModule(path, moduleLocation_, &reason);
    if (!next) {
        ReportReload(QStringLiteral("Unable to reload %1: %2; the module loaded before goes on "
                                    "running")
                         .arg(shownName, reason));
        return false;
    }
    // Read before the menu goes, since the name is found through the checked item and the old
    // table. A name is kept rather than an index so that the choice is looked up afresh among the
    // new module's routines.
    const QString chosen = CurrentAlgorithmName();
    // Nothing may point into the old module once it goes.
    RemoveAlgorithmMenu();
    crv415::userInit = nullptr;
    userAlgorithms.clear();
    // Releases the old module; from here on its addresses are invalid.
    module_ = std::move(next);
    userCodeLoaded = true;
    suspension_.clear();
    // Comes before UserInit is called, so that the defaults do not overwrite what the new module
    // sets up there.
    ResetModuleState();
    ResolveRoutines(*module_, ReportReload, shownName);
    BuildAlgorithmMenu();
    // If the new module lacks the chosen routine, the first one found, selected while the menu was
    // built, stays selected.
    SelectAlgorithm(chosen);
    CallUserInit();
    // Placeholders have a null routine and are not counted: three entries with one missing are
    // reported as "2 routines".
    const auto found = std::count_if(userAlgorithms.begin(), userAlgorithms.end(),
                                     [](const UserAlgorithmInfo &entry) { return entry.routine; });
    ReportReload(QStringLiteral("Reloaded %1 (%2 %3)")
                     .arg(shownName)
                     .arg(found)
                     .arg(found == 1 ? QStringLiteral("routine") : QStringLiteral("routines")));
    // The search may have found the new module at another path than the old one, so the watch is
    // set again.
    WatchModule();
    InvalidateSurface();
    return true;
}

// Puts back the values the window started with, so a new module does not inherit what the previous
// one left behind.
void TfrmCRV415::ResetModuleState() {
    palette.SetDefaults(crv415::ToTColor(startColor_));
    SetColor(startColor_);
    pointRadius = kDefaultRadius;
    hitRadius = kDefaultRadius;
    setWindowTitle(startCaption_);
    SetShellRange(startShellLow_, startShellHigh_);
    SetDisplayPolyline(startDisplayPolyline_);
}

// A loaded module is watched at its own source path; without one, the location decides which file
// to watch.
void TfrmCRV415::WatchModule() {
    moduleWatcher_->Watch(module_ ? module_->SourcePath()
                                  : crv415::WatchedModuleFile(moduleLocation_));
}

// Records the fault as the suspension text, which DrawSuspensionNotice puts on the surface, and
// asks for a repaint.
void TfrmCRV415::RoutineFaulted(const QString &routine, const crv415::ModuleFault &fault) {
    const QString text = crv415::DescribeModuleFault(routine, fault);
    suspension_ = text;
    suspendedByTimeout_ = fault.timedOut;
    if (firstModuleFault_.isEmpty()) {
        firstModuleFault_ = text;
    }
    PrintError(text);
    // Not from inside the repaint: a modal box there would run the event loop mid-paint.
    QTimer::singleShot(0, this, [text] { crv415::ShowErrorMessage(text); });
    InvalidateSurface();
}

void TfrmCRV415::DrawSuspensionNotice(QPainter &painter) const {
    const QString text =
        suspension_ + QStringLiteral(". Choose an algorithm from the Algorithm menu to run it "
                                     "again, or rebuild the module.");
    constexpr int kLeft = 208;
    constexpr int kTop = 8;
    // On a surface 1000 wide the box is 1000 - 208 - 8 = 784 wide; a narrow surface still gets a
    // width of 1.
    const QRect box(kLeft, kTop, std::max(1, surface_->width() - kLeft - kTop),
                    surface_->height() - 2 * kTop);
    painter.setPen(color_.lightness() < 128 ? Qt::white : Qt::black);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
}
