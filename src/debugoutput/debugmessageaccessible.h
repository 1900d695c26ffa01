#pragma once

#include <QAccessibleWidget>
#include <QHash>

#include <cstdint>

class DebugMessageView;

// What assistive technology sees of the Debug Output window's message area: a list with one
// item per line, in the order shown, each item's name the line's text. The items are made
// when a reader asks for them and each stays with its line as lines come and go; an item
// whose line was dropped reports itself invalid.
class DebugMessageAccessible : public QAccessibleWidget {
public:
    explicit DebugMessageAccessible(DebugMessageView *view);
    ~DebugMessageAccessible() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;
    QString text(QAccessible::Text kind) const override;

    // The factory of the view's interface and of the window's own; installed once.
    static void InstallFactory();

private:
    DebugMessageView *View() const;
    // Forgets the items of lines no longer held.
    void Prune() const;

    mutable QHash<uint64_t, QAccessible::Id> items_;
    mutable qsizetype pruneAt_ = 0;
};
