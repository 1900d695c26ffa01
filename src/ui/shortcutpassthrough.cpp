/*
 * Catches ShortcutOverride, the event Qt sends to the focused widget before matching shortcuts,
 * and stops it when the key belongs to a listed action that is enabled and visible.
 */
#include "ui/shortcutpassthrough.h"

#include <QAction>
#include <QKeyEvent>

namespace crv415 {

ShortcutPassThrough::ShortcutPassThrough(ActionList actions, QObject *parent)
    : QObject(parent), actions_(std::move(actions)) {}

bool ShortcutPassThrough::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::ShortcutOverride) {
        return QObject::eventFilter(watched, event);
    }
    const auto *key = static_cast<QKeyEvent *>(event);
    const QKeySequence pressed(key->keyCombination());
    for (const QAction *action : actions_()) {
        // Only an action's primary shortcut is compared; a disabled or hidden action leaves its
        // key to the widget.
        if (action->isEnabled() && action->isVisible() && !action->shortcut().isEmpty() &&
            action->shortcut().matches(pressed) == QKeySequence::ExactMatch) {
            // Not accepted: the shortcut map gets the key, the widget doesn't.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace crv415
