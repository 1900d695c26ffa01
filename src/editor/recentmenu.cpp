#include "editor/recentmenu.h"

#include "core/programoutput.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace crv415 {

// The items are made once and only relabelled: an item that opened a session or cleared the
// menu must still exist when its own triggered signal returns.
RecentMenu::RecentMenu(QMenu *menu, QObject *parent)
    : QObject(parent), menu_(menu), recent_(RecentFiles::Load()) {
    // The entries show the file's name; the tool tip gives its folder.
    menu_->setToolTipsVisible(true);
    for (int i = 0; i < RecentFiles::kMaxEntries; ++i) {
        QAction *entry = menu_->addAction(QString());
        connect(entry, &QAction::triggered, this, [this, i] {
            if (i < recent_.Paths().size()) {
                emit OpenWanted(recent_.Paths().at(i));
            }
        });
        entries_.append(entry);
    }
    menu_->addSeparator();
    clear_ = menu_->addAction(QStringLiteral("&Clear Menu"));
    connect(clear_, &QAction::triggered, this, [this] {
        recent_.Clear();
        Changed();
    });
    Show();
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
    Show();
}

// Entries are numbered as their accelerators, so that the keyboard reaches each one.
void RecentMenu::Show() {
    const QStringList &paths = recent_.Paths();
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        QAction *entry = entries_.at(i);
        entry->setVisible(i < paths.size());
        if (i < paths.size()) {
            const QString name =
                QFileInfo(paths.at(i)).fileName().replace(u'&', QLatin1String("&&"));
            entry->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
            entry->setToolTip(QDir::toNativeSeparators(paths.at(i)));
        }
    }
    clear_->setEnabled(!paths.isEmpty());
}

} // namespace crv415
