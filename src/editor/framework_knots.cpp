// The knot bar and the knot sequence served to the module.
#include "editor/framework.h"
#include "editor/knotsequence.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>

#include <optional>

namespace {

// The character a key types into the edit, or none for a key that edits,
// moves or leaves it. Qt numbers the keys that type no character (Delete,
// Backspace, arrows, Home, Tab) from Key_Escape on; some carry a control
// character as text all the same (X11 sends Delete with "\x7f"), so the key,
// not its text, tells them apart. Ctrl combinations (copy, paste, undo) are
// commands too.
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

// Only typed characters are filtered; pasted text never is.
bool TfrmCRV415::editKnotKeyPress(const QKeyEvent &key) {
    const std::optional<char32_t> typed = TypedCharacter(key);
    if (!typed) {
        return false;
    }
    switch (crv415::ClassifyKnotKey(*typed)) {
    case crv415::KnotKeyAction::Pass:
        return false;
    case crv415::KnotKeyAction::Apply:
        btnSetKnotsClick();
        return true;
    case crv415::KnotKeyAction::Discard:
        return true;
    }
    return true;
}

// The edit is single-byte text: a character beyond Latin-1 becomes '?', which
// splits and converts exactly as any other non-digit.
void TfrmCRV415::btnSetKnotsClick() {
    const QByteArray text = editKnot->text().toLatin1();
    crv415::KnotApplyResult result =
        crv415::ApplyKnotText(std::string_view(text.constData(), static_cast<size_t>(text.size())));
    knots = std::move(result.knots);
    if (result.rewritten) {
        editKnot->setText(QString::fromLatin1(result.text.data(),
                                              static_cast<qsizetype>(result.text.size())));
    }
    InvalidateSurface();
    SessionChanged();
}

void TfrmCRV415::EnsureKnots() {
    crv415::EnsureKnots(knots, GetPointCount(), sliderDegree->value());
}

const int32_t *TfrmCRV415::GetKnots() {
    EnsureKnots();
    return knots.data();
}

int32_t TfrmCRV415::GetKnotCount() {
    EnsureKnots();
    return static_cast<int32_t>(knots.size());
}
