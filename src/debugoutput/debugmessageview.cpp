/*
 * Paints the rows of a line store that fall in the viewport and keeps scroll position, selection
 * and scroll bars in step with the lines. Changes take one path: LineAdded and the input handlers
 * alter firstRow_, anchorRow_ and cursorRow_ at once, note in repaintAll_, shiftRows_ and the
 * dirty range what the picture needs, and queue a Sync. Sync sets the bars and has UpdatePicture
 * move or invalidate the viewport, after which paintEvent draws through Shaped. LineAdded must be
 * called once per line, after the store took it, since it reads the new size and corrects row
 * numbers by single steps.
 */
#include "debugoutput/debugmessageview.h"

#include "debugoutput/debugmessageaccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QtMath>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

constexpr int kTextMargin = 3;
constexpr int kRowPadding = 2;
constexpr int kBarIntervalMs = 100;
// Lines kept shaped: a few screens of rows, so that scrolling back and forth reshapes little.
constexpr qsizetype kShapedLines = 1000;

} // namespace

DebugMessageView::DebugMessageView(const crv415::DebugLineStore &lines, QWidget *parent)
    : QAbstractScrollArea(parent), lines_(lines), shaped_(kShapedLines) {
    DebugMessageAccessible::InstallFactory();
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            &DebugMessageView::ScrollBarMoved);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &DebugMessageView::RepaintAll);
    barTimer_ = new QTimer(this);
    barTimer_->setSingleShot(true);
    barTimer_->setInterval(kBarIntervalMs);
    connect(barTimer_, &QTimer::timeout, this, [this] {
        barDue_ = true;
        ScheduleSync();
    });
}

// droppedRow counts rows before the drop and row counts them after both steps, so the drop is
// applied first and the insertion second. oldTopNow tracks where the former top line went; its
// distance from the new firstRow_ is how far the picture moves. Say a full store holds 1000 lines,
// 10 fit, the view follows at the bottom and a line replaces the oldest: oldTopNow goes from 990
// to 989, firstRow_ ends at 990, the shift is -1 and view row 9 becomes dirty.
void DebugMessageView::LineAdded(const crv415::DebugLineStore::Added &added) {
    const bool atTop = lines_.NewestAtTop();
    const qsizetype oldFirst = firstRow_;
    const qsizetype inView = RowsInView();
    // Where the line at the top of the view went.
    qsizetype oldTopNow = oldFirst;
    if (added.droppedRow >= 0 && added.droppedRow <= oldFirst + inView) {
        // Lines in view closed up: the picture cannot simply move.
        repaintAll_ = repaintAll_ || added.droppedRow >= oldFirst;
        oldTopNow -= added.droppedRow < oldFirst ? 1 : 0;
    }
    // When the new line is the last one, nothing moves down; without this test the first line of
    // an empty store would push firstRow_ from 0 to 1.
    const bool linesAfter = added.row < lines_.Size() - 1;
    oldTopNow += linesAfter && oldTopNow >= added.row ? 1 : 0;
    // Rows below the dropped one move up by one; a selection end on it now marks its
    // neighbour. Then rows from the new line's on move down by one.
    for (qsizetype *row : {&firstRow_, &anchorRow_, &cursorRow_}) {
        if (added.droppedRow >= 0 && *row > added.droppedRow) {
            --*row;
        }
        if (linesAfter && *row >= 0 && *row >= added.row) {
            ++*row;
        }
    }
    const qsizetype last = lines_.Size() - 1;
    // An end on a dropped last row would point past the end: in a store full at 1000 lines, newest
    // at top, row 999 stays put through the drop, becomes 1000 with the insertion and is cut back
    // to 999.
    anchorRow_ = std::min(anchorRow_, last);
    cursorRow_ = std::min(cursorRow_, last);
    if (follow_) {
        firstRow_ = atTop ? 0 : LastFirstRow();
    }
    // The picture moves with the lines in view, and only the new line is painted besides
    // what the move uncovers, which the toolkit repaints by itself.
    const qsizetype shift = oldTopNow - firstRow_;
    shiftRows_ += shift;
    // Rows still waiting to be painted move with the picture: three lines appended to a filled,
    // following view of 10 rows before one Sync leave rows 7 to 9 dirty and a shift of -3. An
    // empty range is left alone, as its first row is the largest qsizetype and adding to it could
    // overflow.
    if (dirtyFirst_ <= dirtyLast_) {
        dirtyFirst_ += shift;
        dirtyLast_ += shift;
    }
    const qsizetype newInView = added.row - firstRow_;
    // A line of a message of several lines, newest at top, goes between lines in view, which
    // then part: the picture cannot simply move.
    if (linesAfter && newInView > 0 && newInView < inView - 1) {
        repaintAll_ = true;
    }
    if (newInView >= 0 && newInView < inView) {
        dirtyFirst_ = std::min(dirtyFirst_, newInView);
        dirtyLast_ = std::max(dirtyLast_, newInView);
    }
    const QString &line = lines_.At(added.row);
    if (line.size() > longestLine_.size()) {
        longestLine_ = line;
        longestMeasured_ = false;
    }
    ScheduleSync();
}

void DebugMessageView::Reset() {
    firstRow_ = 0;
    anchorRow_ = -1;
    cursorRow_ = -1;
    follow_ = true;
    widestLine_ = 0;
    longestLine_.clear();
    longestMeasured_ = true;
    shaped_.clear();
    if (lines_.Size() > 0 && !lines_.NewestAtTop()) {
        firstRow_ = LastFirstRow();
    }
    repaintAll_ = true;
    ScheduleSync();
}

QString DebugMessageView::toPlainText() const {
    QStringList shown;
    shown.reserve(lines_.Size());
    for (qsizetype row = 0; row < lines_.Size(); ++row) {
        shown.append(lines_.At(row));
    }
    return shown.join(QLatin1Char('\n'));
}

QString DebugMessageView::SelectedText() const {
    const auto [first, last] = SelectedRows();
    QStringList selected;
    for (qsizetype row = first; row >= 0 && row <= last; ++row) {
        selected.append(lines_.At(row));
    }
    return selected.join(QLatin1Char('\n'));
}

void DebugMessageView::SelectAll() {
    if (lines_.Size() == 0) {
        return;
    }
    anchorRow_ = 0;
    cursorRow_ = lines_.Size() - 1;
    RepaintAll();
}

void DebugMessageView::Copy() {
    if (cursorRow_ >= 0) {
        QGuiApplication::clipboard()->setText(SelectedText());
    }
}

qsizetype DebugMessageView::FirstRowInView() const {
    return firstRow_;
}

std::pair<qsizetype, qsizetype> DebugMessageView::SelectedRows() const {
    if (cursorRow_ < 0 || anchorRow_ < 0) {
        return {-1, -1};
    }
    return {std::min(anchorRow_, cursorRow_), std::max(anchorRow_, cursorRow_)};
}

const crv415::DebugLineStore &DebugMessageView::Lines() const {
    return lines_;
}

qsizetype DebugMessageView::CursorRow() const {
    return cursorRow_;
}

QRect DebugMessageView::RowRect(qsizetype row) const {
    const qsizetype inView = row - firstRow_;
    if (row < 0 || row >= lines_.Size() || inView < 0 || inView >= RowsInView()) {
        return QRect();
    }
    const int height = RowHeight();
    return QRect(0, static_cast<int>(inView) * height, viewport()->width(), height);
}

qsizetype DebugMessageView::RowAtPoint(QPoint point) const {
    if (point.y() < 0) {
        return -1;
    }
    const qsizetype row = firstRow_ + point.y() / RowHeight();
    return row < lines_.Size() ? row : -1;
}

bool DebugMessageView::event(QEvent *event) {
    // Shaped lines and widths hold for the old font, so both are thrown away and Sync measures the
    // longest line anew.
    if (event->type() == QEvent::FontChange) {
        shaped_.clear();
        widestLine_ = 0;
        longestMeasured_ = longestLine_.isEmpty();
        repaintAll_ = true;
        ScheduleSync();
    }
    // Copy and Select All belong to the view while it has the focus, as in a text area.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            // An accepted override makes Qt deliver the key to keyPressEvent instead of to a
            // shortcut of the window.
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void DebugMessageView::paintEvent(QPaintEvent *event) {
    QPainter painter(viewport());
    const int height = RowHeight();
    const int left = kTextMargin - horizontalScrollBar()->value();
    const int width = viewport()->width();
    const auto [selectedFirst, selectedLast] = SelectedRows();
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    const QRect area = event->rect();
    // QRect::bottom() is the last pixel inside, hence the + 1 for the end: with firstRow_ 100 and
    // rows 20 pixels high, an area from y 40 to 59 gives begin 102 and end 103, which is one row.
    const qsizetype begin = firstRow_ + std::max(0, area.top()) / height;
    const qsizetype end = std::min(lines_.Size(), firstRow_ + area.bottom() / height + 1);
    int widest = widestLine_;
    for (qsizetype row = begin; row < end; ++row) {
        const int top = static_cast<int>(row - firstRow_) * height;
        const QStaticText &line = Shaped(row);
        const bool selected = row >= selectedFirst && row <= selectedLast;
        if (selected) {
            painter.fillRect(0, top, width, height, palette().brush(group, QPalette::Highlight));
        }
        painter.setPen(
            palette().color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter.drawStaticText(left, top + kRowPadding / 2, line);
        widest = std::max(widest, qCeil(line.size().width()));
    }
    if (widest > widestLine_) {
        widestLine_ = widest;
        ScheduleSync();
    }
}

void DebugMessageView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    if (follow_) {
        firstRow_ = lines_.NewestAtTop() ? 0 : LastFirstRow();
    }
    repaintAll_ = true;
    Sync();
}

void DebugMessageView::showEvent(QShowEvent *event) {
    QAbstractScrollArea::showEvent(event);
    repaintAll_ = true;
    Sync();
}

void DebugMessageView::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && lines_.Size() > 0) {
        MoveCursorTo(RowAt(event->position().toPoint().y()),
                     event->modifiers() & Qt::ShiftModifier);
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void DebugMessageView::mouseMoveEvent(QMouseEvent *event) {
    if ((event->buttons() & Qt::LeftButton) && cursorRow_ >= 0) {
        MoveCursorTo(RowAt(event->position().toPoint().y()), true);
        EnsureCursorInView();
    }
}

void DebugMessageView::keyPressEvent(QKeyEvent *event) {
    if (event->matches(QKeySequence::Copy)) {
        Copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    const qsizetype count = lines_.Size();
    if (count == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const qsizetype page = std::max<qsizetype>(1, RowsInView() - 1);
    const qsizetype from = cursorRow_ >= 0 ? cursorRow_ : firstRow_;
    qsizetype to = -1;
    switch (event->key()) {
    case Qt::Key_Up:
        to = from - 1;
        break;
    case Qt::Key_Down:
        to = from + 1;
        break;
    case Qt::Key_PageUp:
        to = from - page;
        break;
    case Qt::Key_PageDown:
        to = from + page;
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = count - 1;
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    MoveCursorTo(std::clamp<qsizetype>(to, 0, count - 1), event->modifiers() & Qt::ShiftModifier);
    EnsureCursorInView();
}

// exec runs an event loop of its own, so lines may arrive while the menu is open; Copy takes the
// selection as it stands when the entry is chosen.
void DebugMessageView::contextMenuEvent(QContextMenuEvent *event) {
    QMenu menu(this);
    QAction *copy = menu.addAction(QStringLiteral("&Copy"), this, [this] { Copy(); });
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(cursorRow_ >= 0);
    QAction *all = menu.addAction(QStringLiteral("Select &All"), this, [this] { SelectAll(); });
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(lines_.Size() > 0);
    menu.exec(event->globalPos());
}

int DebugMessageView::RowHeight() const {
    return fontMetrics().height() + kRowPadding;
}

// Counts whole rows: 205 pixels at 20 a row give 10, and the partly visible row is left out. The
// minimum of 1 keeps paging and scrolling meaningful in a tiny viewport.
qsizetype DebugMessageView::RowsInView() const {
    return std::max(1, viewport()->height() / RowHeight());
}

qsizetype DebugMessageView::LastFirstRow() const {
    return std::max<qsizetype>(0, lines_.Size() - RowsInView());
}

// A negative y is mapped by hand to the row above the view, since -5 / 20 is 0 in C++; that lets a
// drag past the top edge scroll upward row by row. The store must hold at least one line, or the
// clamp has no valid range.
qsizetype DebugMessageView::RowAt(int y) const {
    const qsizetype row = firstRow_ + (y < 0 ? -1 : y / RowHeight());
    return std::clamp<qsizetype>(row, 0, lines_.Size() - 1);
}

bool DebugMessageView::ShowsNewestEnd() const {
    return lines_.NewestAtTop() ? firstRow_ == 0 : firstRow_ >= LastFirstRow();
}

void DebugMessageView::ScheduleSync() {
    if (syncPending_) {
        return;
    }
    syncPending_ = true;
    QMetaObject::invokeMethod(
        this, [this] { Sync(); }, Qt::QueuedConnection);
}

void DebugMessageView::Sync() {
    syncPending_ = false;
    syncing_ = true;
    if (!longestMeasured_) {
        widestLine_ = std::max(widestLine_, fontMetrics().horizontalAdvance(longestLine_));
        longestMeasured_ = true;
    }
    horizontalScrollBar()->setRange(
        0, std::max(0, widestLine_ + 2 * kTextMargin - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    // Taken after the horizontal range is set, because that bar appearing or vanishing can change
    // the viewport's height and so the number of rows that fit.
    const qsizetype lastFirst = LastFirstRow();
    // Too few lines may be left below firstRow_ when the view grows: 100 lines with firstRow_ 88
    // and 20 rows in view are pulled back to 80. The picture then no longer matches by a known
    // shift, so it is repainted whole.
    const qsizetype clamped = std::clamp<qsizetype>(firstRow_, 0, lastFirst);
    repaintAll_ = repaintAll_ || clamped != firstRow_;
    firstRow_ = clamped;
    UpdateVerticalBar(lastFirst);
    syncing_ = false;
    UpdatePicture();
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&changed);
    }
}

void DebugMessageView::UpdateVerticalBar(qsizetype lastFirstRow) {
    QScrollBar *bar = verticalScrollBar();
    const int maximum = static_cast<int>(lastFirstRow);
    const int page = static_cast<int>(RowsInView());
    const int value = static_cast<int>(firstRow_);
    if (bar->maximum() == maximum && bar->pageStep() == page && bar->value() == value) {
        return;
    }
    // What the user did shows at once; what lines did waits for the timer.
    if (!repaintAll_ && !barDue_) {
        // A timer already running is not restarted, or a steady stream of lines would put the bar
        // off for good. When it fires, barDue_ lets the Sync it queues get past the test above.
        if (!barTimer_->isActive()) {
            barTimer_->start();
        }
        return;
    }
    barTimer_->stop();
    barDue_ = false;
    // The range goes first, since the bar cuts a value to its current range: 95 set against an old
    // maximum of 90 would end up as 90.
    bar->setRange(0, maximum);
    bar->setPageStep(page);
    bar->setValue(value);
}

void DebugMessageView::scrollContentsBy(int, int) {}

void DebugMessageView::UpdatePicture() {
    const int height = RowHeight();
    const qsizetype inView = RowsInView();
    // Once the shift reaches the number of rows in view, nothing of the old picture can be reused.
    // A hidden view has no picture to move, and showEvent repaints it whole.
    if (repaintAll_ || !isVisible() || std::abs(shiftRows_) >= inView) {
        viewport()->update();
    } else {
        // The toolkit moves what it has yet to repaint along with the picture.
        if (shiftRows_ != 0) {
            viewport()->scroll(0, static_cast<int>(shiftRows_) * height);
        }
        if (dirtyFirst_ <= dirtyLast_) {
            // Dirty rows are already counted from the new firstRow_, so they are clipped and
            // updated after the scroll. Row inView is the partly visible one at the bottom edge,
            // which a downward shift can reach.
            const qsizetype first = std::max<qsizetype>(dirtyFirst_, 0);
            const qsizetype last = std::min(dirtyLast_, inView);
            if (first <= last) {
                viewport()->update(0, static_cast<int>(first) * height, viewport()->width(),
                                   static_cast<int>(last - first + 1) * height);
            }
        }
    }
    repaintAll_ = false;
    shiftRows_ = 0;
    dirtyFirst_ = std::numeric_limits<qsizetype>::max();
    dirtyLast_ = -1;
}

// Following is decided anew from the position reached, so scrolling back to the newest end resumes
// it and leaving that end stops it.
void DebugMessageView::ScrollToRow(qsizetype firstRow) {
    firstRow_ = std::clamp<qsizetype>(firstRow, 0, LastFirstRow());
    follow_ = ShowsNewestEnd();
    repaintAll_ = true;
    ScheduleSync();
}

void DebugMessageView::MoveCursorTo(qsizetype row, bool extend) {
    cursorRow_ = row;
    if (!extend || anchorRow_ < 0) {
        anchorRow_ = row;
    }
    RepaintAll();
    // A screen reader reads the line the cursor moved to.
    if (QAccessible::isActive()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(static_cast<int>(row));
        QAccessible::updateAccessibility(&focus);
    }
}

// Scrolls by the least that brings the cursor in: with firstRow_ 50, 10 rows in view and the
// cursor on 60, the view goes to 51 and the cursor's row is the last whole one.
void DebugMessageView::EnsureCursorInView() {
    if (cursorRow_ < firstRow_) {
        ScrollToRow(cursorRow_);
    } else if (cursorRow_ >= firstRow_ + RowsInView()) {
        ScrollToRow(cursorRow_ - RowsInView() + 1);
    }
}

// Entries are keyed by line id, not by row, so they stay good while their lines move. The cache
// owns the text and may delete it on a later insertion, so a caller must be done with the
// reference before asking for another row.
const QStaticText &DebugMessageView::Shaped(qsizetype row) {
    const uint64_t id = lines_.IdAt(row);
    if (const QStaticText *shaped = shaped_.object(id)) {
        return *shaped;
    }
    auto *shaped = new QStaticText(lines_.At(row));
    // Messages are shown as typed: markup in them is text, never interpreted.
    shaped->setTextFormat(Qt::PlainText);
    shaped->prepare(QTransform(), font());
    shaped_.insert(id, shaped);
    return *shaped;
}

void DebugMessageView::ScrollBarMoved(int value) {
    // Sync is setting the bar, and firstRow_ already holds the right row; taking this for a user's
    // move would repaint everything and could change follow_.
    if (syncing_) {
        return;
    }
    firstRow_ = value;
    follow_ = ShowsNewestEnd();
    RepaintAll();
}

void DebugMessageView::RepaintAll() {
    repaintAll_ = true;
    ScheduleSync();
}
