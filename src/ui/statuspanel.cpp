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
    Place();
    if (minimumSize() != maximumSize()) {
        updateGeometry();
    }
    if (!wasPlaced || !Placed()) {
        update();
        return;
    }
    // Both texts are drawn glyph by glyph, so the characters they share up to the first change sit
    // at the same places in both; the changed character may be kerned differently.
    const auto changed = std::mismatch(old.cbegin(), old.cend(), text_.cbegin(), text_.cend());
    const qsizetype index = changed.second - text_.cbegin();
    const qreal from = std::min(before->StartOf(index), placement_->StartOf(index));
    const qreal to = std::max(before->StartOf(old.size()), placement_->StartOf(text_.size()));
    const int origin = contentsRect().left();
    const int left = origin + static_cast<int>(std::floor(from)) - overhang_;
    const int right = origin + static_cast<int>(std::ceil(to)) + overhang_;
    update(QRect(QPoint(left, 0), QPoint(right, height() - 1)) & rect());
}

QSize StatusPanel::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = contentsMargins();
    return {metrics.horizontalAdvance(text_) + margins.left() + margins.right(),
            metrics.height() + margins.top() + margins.bottom()};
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
    glyphs.reserve(placement_->glyphs.size());
    positions.reserve(placement_->glyphs.size());
    for (qsizetype i = 0; i < placement_->glyphs.size(); ++i) {
        const qreal start = placement_->starts[i];
        const qreal end = placement_->ends[i];
        if (end + overhang_ >= dirty.left() && start - overhang_ <= dirty.right() + 1) {
            glyphs.append(placement_->glyphs[i]);
            positions.append(QPointF(start, 0));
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

void StatusPanel::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange) {
        TakeFont();
        update();
    } else if (event->type() == QEvent::EnabledChange) {
        update();
    }
    QWidget::changeEvent(event);
}

bool StatusPanel::Placed() const { return placement_ && isEnabled(); }

void StatusPanel::TakeFont() {
    const QFontMetricsF metrics(font());
    ascent_ = metrics.ascent();
    descent_ = metrics.descent();
    overhang_ = static_cast<int>(std::ceil(
                    std::max({0.0, -metrics.minLeftBearing(), -metrics.minRightBearing()}))) +
                1;
    glyphs_ = std::make_unique<CharacterGlyphs>(font());
    Place();
}

void StatusPanel::Place() { placement_ = glyphs_->Place(text_); }

} // namespace crv415
