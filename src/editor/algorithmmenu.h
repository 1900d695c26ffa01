#pragma once

#include "core/algorithms.h"

#include <QList>
#include <QObject>
#include <QString>

#include <vector>

class QAction;
class QActionGroup;
class QMenu;

namespace crv415 {

// The "&Algorithm" menu's items, one per registry number, built from what the
// module exports: a routine the module lacks keeps its (hidden) item, so that
// numbers stay aligned. The checked item is the chosen algorithm; the items are one exclusive
// group, so that checking one unchecks the others, hidden ones included.
class AlgorithmMenu : public QObject {
    Q_OBJECT

public:
    // routines is the registry the items stand for; it outlives the menu.
    AlgorithmMenu(QMenu *menu, const std::vector<UserAlgorithmInfo> &routines, QObject *parent);

    // Adds the items; the first routine found is chosen (its item triggered), and
    // the found ones get Ctrl+1, Ctrl+2, ... in order.
    void Build();
    // Removes every item.
    void Remove();
    // Checks the item of that number; none for a number without an item.
    void Check(int number);
    // The export name of the checked item, empty when none is checked.
    QString CurrentAlgorithmName() const;
    // Triggers the item of that export name; false when the module does not
    // export it.
    bool Select(const QString &name);
    const QList<QAction *> &Items() const { return items_; }

signals:
    // An item was triggered, by the user or by the program.
    void Clicked(QAction *item);

private:
    QMenu *menu_;
    QActionGroup *group_;
    QList<QAction *> items_;
    const std::vector<UserAlgorithmInfo> &routines_;
};

} // namespace crv415
