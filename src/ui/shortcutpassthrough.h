#pragma once

#include <QObject>

#include <functional>

class QAction;

namespace crv415 {

// Line edits and text areas claim keys such as Ctrl+Del (delete word) before
// shortcuts are matched. Installed on the application, this filter refuses
// that claim for the keys of the given actions, so those act from every
// widget of every window and the key never also edits.
class ShortcutPassThrough : public QObject {
    Q_OBJECT

public:
    using ActionList = std::function<QList<QAction *>()>;

    ShortcutPassThrough(ActionList actions, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ActionList actions_;
};

} // namespace crv415
