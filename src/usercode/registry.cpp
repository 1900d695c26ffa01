// Loading the user-code module and turning what it exports into the
// "&Algorithm" menu.
#include "editor/framework.h"
#include "ui/messagebox.h"
#include "usercode/moduleloader.h"

#include <QAction>
#include <QMenu>

#include <cstdio>

namespace {

const QString kModuleName = QStringLiteral(CRV415_MODULE_FILE_NAME);

// The cast cannot check the signature: Routine must match the function the module exports under
// this name.
template <typename Routine> Routine Resolve(void *module, const char *name) {
    return reinterpret_cast<Routine>(crv415::ResolveExport(module, name));
}

} // namespace

// Fills userAlgorithms with one entry per element of algorithms, in the same order, or leaves it
// empty when the module cannot be opened.
void TfrmCRV415::LoadUserCode() {
    SetStatusText(3, QStringLiteral(" DLL Version"));
    // Cleared before the attempt, so that a failed load leaves no pointers from an earlier one.
    crv415::userInit = nullptr;
    userAlgorithms.clear();
    QString reason;
    void *module = crv415::OpenUserModule(moduleLocation_, &reason);
    if (!module) {
        // The box names the file only; the loader's reason helps whoever
        // builds the module and goes to the terminal.
        if (!reason.isEmpty()) {
            std::fprintf(stderr, "crv415: %s\n", qPrintable(reason));
        }
        crv415::ShowMessage(QStringLiteral("Unable to load: ") + kModuleName);
        userCodeLoaded = false;
        return;
    }
    userCodeLoaded = true;

    crv415::userInit = Resolve<UserInitRoutine>(module, CRV415_EXPORT_USER_INIT);
    // A missing UserInit is reported, but the algorithms are still looked up.
    if (!crv415::userInit) {
        crv415::ShowMessage(QStringLiteral("Can't find UserInit in ") + kModuleName);
    }
    for (const AlgorithmInfo &algorithm : algorithms) {
        auto routine = Resolve<DrawRoutine>(module, algorithm.name);
        if (routine) {
            userAlgorithms.push_back({routine, algorithm.name, algorithm.caption});
        } else {
            crv415::ShowMessage(QStringLiteral("Can't find %1 in %2")
                                    .arg(QString::fromLatin1(algorithm.name), kModuleName));
            // Keeps the numbers of the others aligned with the menu.
            userAlgorithms.push_back({nullptr, nullptr, nullptr});
        }
    }
}

void TfrmCRV415::BuildAlgorithmMenu() {
    int found = 0;
    // Two counts run here: number is the position in userAlgorithms, found counts the routines
    // present. If entry 0 is missing, entry 1 carries data 1 but gets Ctrl+1.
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
        // The hidden item stays in algorithmItems_, so positions there keep matching this loop's;
        // it gets no shortcut.
        if (!entry.routine) {
            item->setVisible(false);
            continue;
        }
        ++found;
        // The first algorithm present is selected through the same handler as a click, after its
        // data is set and it has joined the menu.
        if (found == 1) {
            AlgorithmMenuClick(item);
        }
        item->setShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(found)));
    }
}
