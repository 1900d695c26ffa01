/*
 * Answers assistive technology's questions about the message list by asking the view and its line
 * store at the moment of the call. Factory hands Qt a DebugMessageAccessible for a view; child()
 * then turns a row into the store's line id and gives out one DebugLineItem per id, registered
 * with Qt and remembered in items_. An item holds neither row nor text and looks its row up from
 * the id when asked. The items have no QObject behind them, so the list itself deletes them, in
 * Prune and in the destructor.
 */
#include "debugoutput/debugmessageaccessible.h"

#include "debugoutput/debugmessageview.h"

#include <QPointer>

#include <algorithm>

namespace {

// Items made before the list looks for dropped lines among them again.
constexpr qsizetype kItemsBeforePrune = 1000;

// One line of the message area, known by the store's id of the line.
class DebugLineItem : public QAccessibleInterface {
public:
    DebugLineItem(DebugMessageView *view, uint64_t id) : view_(view), id_(id) {}

    // An item may outlive both its line and the view: the QPointer turns null with the view, and
    // Row() is negative once the store no longer holds the id.
    bool isValid() const override { return view_ && Row() >= 0; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override {
        return view_ ? QAccessible::queryAccessibleInterface(view_) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        const qsizetype row = Row();
        if (row < 0 || (kind != QAccessible::Name && kind != QAccessible::Value)) {
            return QString();
        }
        return view_->Lines().At(row);
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override {
        const qsizetype row = Row();
        if (row < 0) {
            return QRect();
        }
        // RowRect answers in viewport coordinates and is empty for a row out of view, while Qt
        // expects screen coordinates here, hence mapToGlobal.
        const QRect inView = view_->RowRect(row);
        if (inView.isEmpty()) {
            return QRect();
        }
        return QRect(view_->viewport()->mapToGlobal(inView.topLeft()), inView.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        const qsizetype row = Row();
        if (row < 0) {
            state.invalid = true;
            return state;
        }
        state.readOnly = true;
        state.selectable = true;
        state.focusable = true;
        const auto [first, last] = view_->SelectedRows();
        state.selected = row >= first && row <= last && first >= 0;
        state.focused = row == view_->CursorRow() && view_->hasFocus();
        state.offscreen = view_->RowRect(row).isEmpty();
        state.invisible = state.offscreen;
        return state;
    }

    qsizetype Row() const { return view_ ? view_->Lines().RowOfId(id_) : -1; }

private:
    QPointer<DebugMessageView> view_;
    uint64_t id_;
};

// Qt asks with the class name of the object and then of its base classes; a null result lets it go
// on looking. The name test is what makes the static_cast hold.
QAccessibleInterface *Factory(const QString &className, QObject *object) {
    if (className == QLatin1String("DebugMessageView") && object && object->isWidgetType()) {
        return new DebugMessageAccessible(static_cast<DebugMessageView *>(object));
    }
    // A window of its own, not a part of another: a frame to assistive technology.
    if (className == QLatin1String("TfrmDebugMain") && object && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    }
    return nullptr;
}

} // namespace

DebugMessageAccessible::DebugMessageAccessible(DebugMessageView *view)
    : QAccessibleWidget(view, QAccessible::List) {}

DebugMessageAccessible::~DebugMessageAccessible() {
    for (const QAccessible::Id id : std::as_const(items_)) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

DebugMessageView *DebugMessageAccessible::View() const {
    return static_cast<DebugMessageView *>(widget());
}

int DebugMessageAccessible::childCount() const {
    return static_cast<int>(View()->Lines().Size());
}

// Asking twice for the same line gives the same interface, even if its row changed in between,
// because items_ is keyed by id. An index outside the store yields null. pruneAt_ starts at 0, so
// the first item made prunes an empty hash and thereby sets the real limit.
QAccessibleInterface *DebugMessageAccessible::child(int index) const {
    const crv415::DebugLineStore &lines = View()->Lines();
    if (index < 0 || index >= lines.Size()) {
        return nullptr;
    }
    const uint64_t id = lines.IdAt(index);
    if (const auto found = items_.constFind(id); found != items_.constEnd()) {
        return QAccessible::accessibleInterface(*found);
    }
    if (items_.size() >= pruneAt_) {
        Prune();
    }
    auto *item = new DebugLineItem(View(), id);
    items_.insert(id, QAccessible::registerAccessibleInterface(item));
    return item;
}

// The next limit counts from the survivors, so a walk over the hash comes after 1000 further
// items: with 400 left after pruning, the next one is due at 1400.
void DebugMessageAccessible::Prune() const {
    const crv415::DebugLineStore &lines = View()->Lines();
    for (auto it = items_.begin(); it != items_.end();) {
        if (lines.RowOfId(it.key()) < 0) {
            QAccessible::deleteAccessibleInterface(it.value());
            it = items_.erase(it);
        } else {
            ++it;
        }
    }
    pruneAt_ = items_.size() + kItemsBeforePrune;
}

// A null or foreign interface fails the dynamic_cast and an item of another view fails the parent
// test; both give -1, as does Row() for a dropped line.
int DebugMessageAccessible::indexOfChild(const QAccessibleInterface *child) const {
    const auto *item = dynamic_cast<const DebugLineItem *>(child);
    return item && item->parent() == this ? static_cast<int>(item->Row()) : -1;
}

QAccessibleInterface *DebugMessageAccessible::childAt(int x, int y) const {
    const QPoint inView = View()->viewport()->mapFromGlobal(QPoint(x, y));
    // RowAtPoint looks at y alone and knows no lower edge, so points beside or below the viewport
    // must be turned away here.
    if (!View()->viewport()->rect().contains(inView)) {
        return nullptr;
    }
    const qsizetype row = View()->RowAtPoint(inView);
    return row >= 0 ? child(static_cast<int>(row)) : nullptr;
}

QAccessibleInterface *DebugMessageAccessible::focusChild() const {
    const qsizetype row = View()->CursorRow();
    return row >= 0 && View()->hasFocus() ? child(static_cast<int>(row)) : nullptr;
}

QString DebugMessageAccessible::text(QAccessible::Text kind) const {
    QString text = QAccessibleWidget::text(kind);
    if (text.isEmpty() && kind == QAccessible::Name) {
        text = QStringLiteral("Messages");
    }
    return text;
}

void DebugMessageAccessible::InstallFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    Q_UNUSED(installed);
}
