/*
 * Turns a registry of routines into checkable menu items and reports choices through one signal.
 * Build records an item's registry number both as its data and as its place in items_, and the
 * lookups use these to get back to routines_. The group alone holds the current choice. Remove has
 * to come before a second Build, or the menu holds two sets.
 */
#include "editor/algorithmmenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace crv415 {

AlgorithmMenu::AlgorithmMenu(QMenu *menu, const std::vector<UserAlgorithmInfo> &routines,
                             QObject *parent)
    : QObject(parent), menu_(menu), group_(new QActionGroup(this)), routines_(routines) {
    connect(group_, &QActionGroup::triggered, this, &AlgorithmMenu::Clicked);
}

void AlgorithmMenu::Build() {
    // The routines go above the menu's other items.
    QAction *const below = menu_->actions().value(0);
    int found = 0;
    for (size_t number = 0; number < routines_.size(); ++number) {
        const UserAlgorithmInfo &entry = routines_[number];
        auto *item =
            new QAction(entry.caption ? QString::fromLatin1(entry.caption) : QString(), menu_);
        item->setData(static_cast<int>(number));
        item->setCheckable(true);
        item->setShortcutContext(Qt::ApplicationShortcut);
        group_->addAction(item);
        menu_->insertAction(below, item);
        items_.append(item);
        if (!entry.exported) {
            item->setVisible(false);
            continue;
        }
        // Counts exported routines only: if 0 and 2 are exported but 1 is not, items 0 and 2 get
        // Ctrl+1 and Ctrl+2.
        ++found;
        if (found == 1) {
            emit Clicked(item);
        }
        item->setShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(found)));
    }
}

void AlgorithmMenu::Remove() {
    for (QAction *item : std::as_const(items_)) {
        menu_->removeAction(item);
        // Deleting the item also takes it out of group_, so no checked item is left behind.
        delete item;
    }
    items_.clear();
}

void AlgorithmMenu::Check(int number) {
    if (number >= 0 && number < items_.size()) {
        // setChecked does not trigger the item, so Clicked is not emitted here, unlike in Select.
        items_[number]->setChecked(true);
    } else if (QAction *checked = group_->checkedAction()) {
        checked->setChecked(false);
    }
}

QString AlgorithmMenu::CurrentAlgorithmName() const {
    const QAction *checked = group_->checkedAction();
    if (!checked) {
        return {};
    }
    const auto number = static_cast<size_t>(checked->data().toInt());
    return number < routines_.size() && routines_[number].name
               ? QString::fromLatin1(routines_[number].name)
               : QString();
}

bool AlgorithmMenu::Select(const QString &name) {
    for (QAction *item : std::as_const(items_)) {
        const UserAlgorithmInfo &entry = routines_[static_cast<size_t>(item->data().toInt())];
        if (entry.exported && name == QLatin1String(entry.name)) {
            // Checks the item and emits Clicked through group_, even when it was already checked.
            item->trigger();
            return true;
        }
    }
    return false;
}

} // namespace crv415
