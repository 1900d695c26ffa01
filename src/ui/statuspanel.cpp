#include "ui/statuspanel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace crv415 {

namespace {

// Where a label puts a line of text: on the left, centred vertically.
constexpr Qt::Alignment kAlignment = Qt::AlignLeft | Qt::AlignVCenter;

} // namespace

StatusPanel::StatusPanel(const QString &text, QWidget *parent) : QWidget(parent), text_(text) {
    // Qt fills exactly the part being repainted, so a partial repaint draws on a clean part.
    setAutoFillBackground(true);
    TakeFont();
}

StatusPanel::~StatusPanel() = default;

void StatusPanel::setText(const QString &text) {
    if (text == text_) {
        return;
    }
    const bool wasPlaced = Placed();
    const std::optional<CharacterGlyphs::Placement> before = std::move(placement_);
    const QString old = std::exchange(text_, text);
    textWidth_ = -1;
    Place();
    if (minimumSize() != maximumSize()) {
        updateGeometry();
    }
    if (!wasPlaced || !Placed()) {
        update();
        return;
    }
    // Both texts are drawn glyph by glyph, so the glyphs before the first changed character sit
    // at the same places in both; from there on, whatever either text inks must be repainted.
    const auto changed = std::mismatch(old.cbegin(), old.cend(), text_.cbegin(), text_.cend());
    const qsizetype index = changed.second - text_.cbegin();
    qreal left = std::numeric_limits<qreal>::max();
    qreal right = std::numeric_limits<qreal>::lowest();
    const CharacterGlyphs::Placement &after = *placement_;
    for (const CharacterGlyphs::Placement *placement : {&*before, &after}) {
        for (qsizetype i = index; i < placement->glyphs.size(); ++i) {
            left = std::min(left, placement->glyphs[i].inkLeft);
            right = std::max(right, placement->glyphs[i].inkRight);
        }
    }
    const int origin = contentsRect().left();
    const QRect ink(QPoint(origin + static_cast<int>(std::floor(left)), 0),
                    QPoint(origin + static_cast<int>(std::ceil(right)), height() - 1));
    update(ink & rect());
}

QSize StatusPanel::sizeHint() const {
    // Layouts ask often, and measuring the text shapes it.
    if (textWidth_ < 0) {
        textWidth_ = fontMetrics().horizontalAdvance(text_);
    }
    const QMargins margins = contentsMargins();
    return {textWidth_ + margins.left() + margins.right(),
            lineHeight_ + margins.top() + margins.bottom()};
}

QSize StatusPanel::minimumSizeHint() const { return sizeHint(); }

void StatusPanel::paintEvent(QPaintEvent *event) {
    if (text_.isEmpty()) {
        return;
    }
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    if (!Placed()) {
        // Like a label, the text's own direction decides its side and its reading order.
        const Qt::LayoutDirection direction =
            text_.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        const int flags =
            QStyle::visualAlignment(direction, kAlignment) | Qt::TextExpandTabs |
            (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
        style()->drawItemText(&painter, contentsRect(), flags, option.palette, isEnabled(), text_,
                              foregroundRole());
        return;
    }
    // Only the glyphs that reach into the part being repainted.
    const QRect contents = contentsRect();
    const QRect dirty = event->rect().translated(-contents.left(), 0);
    QList<quint32> glyphs;
    QList<QPointF> positions;
    for (const CharacterGlyphs::PlacedGlyph &glyph : placement_->glyphs) {
        if (glyph.inkRight >= dirty.left() && glyph.inkLeft <= dirty.right() + 1) {
            glyphs.append(glyph.index);
            positions.append(QPointF(glyph.start, 0));
        }
    }
    QGlyphRun run;
    run.setRawFont(glyphs_->RawFont());
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.setPen(QPen(option.palette.brush(foregroundRole()), 1));
    // A single line centred as the painter centres a line of text: half the spare height above the
    // line's ascent and descent.
    const qreal baseline =
        contents.top() + (contents.height() - (ascent_ + descent_)) / 2 + ascent_;
    painter.drawGlyphRun(QPointF(contents.left(), baseline), run);
}

// The base class repaints the panel and asks for a new layout on a change of font or state.
void StatusPanel::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange) {
        TakeFont();
    }
    QWidget::changeEvent(event);
}

bool StatusPanel::Placed() const { return placement_ && isEnabled(); }

void StatusPanel::SetChangesOften() {
    changesOften_ = true;
}

void StatusPanel::TakeFont() {
    const QFontMetricsF metrics(font());
    ascent_ = metrics.ascent();
    descent_ = metrics.descent();
    lineHeight_ = fontMetrics().height();
    textWidth_ = -1;
    glyphs_.reset();
    placement_.reset();
}

void StatusPanel::Place() {
    if (!changesOften_) {
        return;
    }
    if (!glyphs_) {
        glyphs_ = std::make_unique<CharacterGlyphs>(font());
    }
    placement_ = glyphs_->Place(text_);
}

} // namespace crv415
