// The knot bar and the knot sequence served to the module.
#include "editor/framework.h"
#include "editor/knotsequence.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>

bool TfrmCRV415::editKnotKeyPress(const QKeyEvent &key) {
    // Only typed characters are filtered. Keys without text (arrows, Delete,
    // Home), Tab (focus to the next control) and Ctrl combinations (copy,
    // paste, select all) are commands, not characters; pasted text is never
    // filtered.
    if (key.text().isEmpty() || key.modifiers().testFlag(Qt::ControlModifier) ||
        key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) {
        return false;
    }
    switch (crv415::ClassifyKnotKey(key.text().front().unicode())) {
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
