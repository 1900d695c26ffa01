#pragma once

#include "debugoutput/debuglinestore.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QStaticText>

#include <limits>

// The message area of the Debug Output window: one row of equal height per line of the store,
// of which only the rows in view are ever measured or painted, so that a line costs the same
// whether the store holds ten lines or its full capacity. Lines can be selected with the mouse
// and the keyboard and copied; nothing in it can be edited.
//
// While the view shows the end where the newest line went, it follows the new lines; once the
// user scrolls away, the lines in view stay in view as lines come and go elsewhere.
class QTimer;

class DebugMessageView : public QAbstractScrollArea {
    Q_OBJECT

public:
    DebugMessageView(const crv415::DebugLineStore &lines, QWidget *parent);

    // Tells the view what the store did when it took a line.
    void LineAdded(const crv415::DebugLineStore::Added &added);
    // After the store was emptied or changed otherwise: no selection, the newest end in view.
    void Reset();

    // Every line as shown, top to bottom, one per line.
    QString toPlainText() const;
    // The selected lines as shown, one per line; empty without a selection.
    QString SelectedText() const;
    void SelectAll();
    // Puts the selected lines on the clipboard; without a selection the clipboard is left.
    void Copy();

    // The first row in view and the rows selected (first, last), for the tests; -1 for none.
    qsizetype FirstRowInView() const;
    std::pair<qsizetype, qsizetype> SelectedRows() const;

    // For the accessible interface: the lines, the row of the keyboard cursor (-1 for none),
    // where a row is in the viewport (empty when out of view), the row at a point of the
    // viewport (-1 below the last line).
    const crv415::DebugLineStore &Lines() const;
    qsizetype CursorRow() const;
    QRect RowRect(qsizetype row) const;
    qsizetype RowAtPoint(QPoint point) const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // The view moves its own picture (Sync): a moved scroll bar alone repaints nothing.
    void scrollContentsBy(int dx, int dy) override;

private:
    int RowHeight() const;
    qsizetype RowsInView() const;
    qsizetype LastFirstRow() const;
    qsizetype RowAt(int y) const;
    bool ShowsNewestEnd() const;
    // The view's own state is kept exact line by line; the scroll bars and the picture catch
    // up once the event loop runs, however many lines came in between.
    void ScheduleSync();
    void Sync();
    // Moves the picture by the rows the lines in view moved and repaints the rows that
    // changed, or repaints it all when that is simpler.
    void UpdatePicture();
    void RepaintAll();
    void UpdateVerticalBar(qsizetype lastFirstRow);
    void ScrollToRow(qsizetype firstRow);
    void MoveCursorTo(qsizetype row, bool extend);
    void EnsureCursorInView();
    void ScrollBarMoved(int value);
    // The line on the row, shaped once: a repaint after one new line shapes only that line.
    const QStaticText &Shaped(qsizetype row);

    const crv415::DebugLineStore &lines_;
    qsizetype firstRow_ = 0;
    qsizetype anchorRow_ = -1;
    qsizetype cursorRow_ = -1;
    bool follow_ = true;
    bool syncPending_ = false;
    bool syncing_ = false;
    // What the next sync does to the picture: repaint it all, or move it by shiftRows_ rows
    // and repaint the rows dirtyFirst_ to dirtyLast_ of the view (none when first > last).
    bool repaintAll_ = true;
    // Under a flood the thumb moves by a fraction of a pixel per line, and repainting the
    // scroll bar would cost more than the line: the bar follows the lines a tenth of a second
    // later, at most ten times a second; what the user does shows at once.
    QTimer *barTimer_ = nullptr;
    bool barDue_ = false;
    qsizetype shiftRows_ = 0;
    qsizetype dirtyFirst_ = std::numeric_limits<qsizetype>::max();
    qsizetype dirtyLast_ = -1;
    // The widest line measured so far, for the horizontal scroll bar: every line painted, and
    // the longest by characters, which the next sync measures.
    int widestLine_ = 0;
    QString longestLine_;
    bool longestMeasured_ = true;
    QCache<uint64_t, QStaticText> shaped_;
};
