#include "editor/knotbar.h"

#include "core/knotsequence.h"
#include "ui/frmcrv415layout.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace crv415 {

namespace {

// The character a key types into the edit, or none for a key that edits, moves
// or leaves it. Qt numbers the keys that type no character (Delete, Backspace,
// arrows, Home, Tab) from Key_Escape on; some carry a control character as text
// all the same (X11 sends Delete with
// "\x7f"), so the key, not its text, tells them apart. Ctrl combinations (copy,
// paste, undo) are commands too.
std::optional<char32_t> TypedCharacter(const QKeyEvent &key) {
    if (key.modifiers().testFlag(Qt::ControlModifier)) {
        return std::nullopt;
    }
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
        return U'\r';
    }
    if (key.text().isEmpty() || (key.key() >= Qt::Key_Escape && key.key() != Qt::Key_unknown)) {
        return std::nullopt;
    }
    return key.text().front().unicode();
}

} // namespace

KnotBar::KnotBar(const KnotControls &controls, QObject *parent)
    : QObject(parent), controls_(controls) {
    connect(controls_.btnSetKnots, &QPushButton::clicked, this, &KnotBar::btnSetKnotsClick);
    controls_.editKnot->installEventFilter(this);
}

void KnotBar::SetVisible(bool visible) {
    controls_.pnlKnots->setVisible(visible);
}

QRect KnotBar::ShownArea() const {
    return controls_.pnlKnots->isVisible() ? controls_.pnlKnots->geometry() : QRect();
}

QString KnotBar::Text() const {
    return controls_.editKnot->text();
}

void KnotBar::Apply(const QString &text) {
    controls_.editKnot->setText(text);
    btnSetKnotsClick();
}

void KnotBar::SetLocked(bool locked) {
    controls_.editKnot->setEnabled(!locked);
    controls_.btnSetKnots->setEnabled(!locked);
    controls_.lblKnot->setEnabled(!locked);
}

bool KnotBar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == controls_.editKnot && event->type() == QEvent::KeyPress) {
        return editKnotKeyPress(*static_cast<QKeyEvent *>(event));
    }
    return QObject::eventFilter(watched, event);
}

// Only typed characters are filtered; pasted text never is.
bool KnotBar::editKnotKeyPress(const QKeyEvent &key) {
    const std::optional<char32_t> typed = TypedCharacter(key);
    if (!typed) {
        return false;
    }
    switch (ClassifyKnotKey(*typed)) {
    case KnotKeyAction::Pass:
        return false;
    case KnotKeyAction::Apply:
        btnSetKnotsClick();
        return true;
    case KnotKeyAction::Discard:
        return true;
    }
    return true;
}

// The edit is single-byte text: a character beyond Latin-1 becomes '?', which
// splits and converts exactly as any other non-digit.
void KnotBar::btnSetKnotsClick() {
    const QByteArray text = controls_.editKnot->text().toLatin1();
    KnotApplyResult result =
        ApplyKnotText(std::string_view(text.constData(), static_cast<size_t>(text.size())));
    knots = std::move(result.knots);
    if (result.rewritten) {
        controls_.editKnot->setText(
            QString::fromLatin1(result.text.data(), static_cast<qsizetype>(result.text.size())));
    }
    appliedText_ = controls_.editKnot->text();
    emit Applied();
}

void KnotBar::EnsureKnots(int32_t pointCount, int32_t degree) {
    crv415::EnsureKnots(knots, pointCount, degree);
}

} // namespace crv415
