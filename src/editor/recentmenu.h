#pragma once

#include "core/recentfiles.h"

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;

namespace crv415 {

// File › Open Recent: the sessions opened or saved last, newest first, and Clear Menu. The list
// is read from the user's settings when made and written back on every change.
class RecentMenu : public QObject {
    Q_OBJECT

public:
    RecentMenu(QMenu *menu, QObject *parent);

    // A session was opened from or saved to path.
    void Add(const QString &path);
    // path is gone: its entry goes.
    void Remove(const QString &path);
    const QStringList &Paths() const { return recent_.Paths(); }

signals:
    // An entry was chosen.
    void OpenWanted(const QString &path);

private:
    void Changed();
    // Shows the list in the items.
    void Show();

    QMenu *menu_;
    RecentFiles recent_;
    QList<QAction *> entries_;
    QAction *clear_ = nullptr;
};

} // namespace crv415
