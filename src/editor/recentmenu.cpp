#include "editor/recentmenu.h"

#include "core/programoutput.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace crv415 {

RecentMenu::RecentMenu(QMenu *menu, QObject *parent)
    : QObject(parent), menu_(menu), recent_(RecentFiles::Load()) {
    // The entries show the file's name; the tool tip gives its folder.
    menu_->setToolTipsVisible(true);
    Rebuild();
}

void RecentMenu::Add(const QString &path) {
    recent_.Add(QFileInfo(path).absoluteFilePath());
    Changed();
}

void RecentMenu::Remove(const QString &path) {
    recent_.Remove(path);
    Changed();
}

void RecentMenu::Changed() {
    QString problem;
    if (!recent_.Store(&problem)) {
        PrintProgramLine(QStringLiteral("Open Recent is not kept for the next start: ") + problem);
    }
    Rebuild();
}

// Entries are numbered as their accelerators, so that the keyboard reaches each one.
void RecentMenu::Rebuild() {
    menu_->clear();
    int number = 0;
    for (const QString &path : recent_.Paths()) {
        ++number;
        const QString name = QFileInfo(path).fileName().replace(u'&', QLatin1String("&&"));
        QAction *entry = menu_->addAction(QStringLiteral("&%1 %2").arg(number).arg(name));
        entry->setToolTip(QDir::toNativeSeparators(path));
        connect(entry, &QAction::triggered, this, [this, path] { emit OpenWanted(path); });
    }
    menu_->addSeparator();
    QAction *clear = menu_->addAction(QStringLiteral("&Clear Menu"));
    clear->setEnabled(!recent_.Paths().isEmpty());
    connect(clear, &QAction::triggered, this, [this] {
        recent_.Clear();
        Changed();
    });
}

} // namespace crv415
