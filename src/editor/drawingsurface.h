#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

class QPainter;

namespace crv415 {

class PointEditor;
class PointKeys;

// The main window's client area behind the panels: it passes on the mouse events
// of the drawing area and has the window paint the picture, both by its signals.
// With the focus it takes the keys that edit the chosen point (PointKeys), and marks
// that point on the screen once the keyboard is used (Tab, or one of those keys), not
// after a click alone; a picture of it (TfrmCRV415::Picture) never holds the mark.
class DrawingSurface : public QWidget {
    Q_OBJECT

public:
    // points are the ones shown, which hovering tells about and the keys edit; drawingArea
    // gives the part of the surface the module draws in.
    DrawingSurface(PointEditor &points, std::function<QRect()> drawingArea, QWidget *parent);

    // For assistive technology: the points and the chosen one.
    QString Description() const;
    // The keys of the chosen point.
    PointKeys &Keys() const { return *keys_; }

signals:
    // In the surface's coordinates.
    void Pressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int32_t x, int32_t y);
    void Moved(Qt::KeyboardModifiers modifiers, int32_t x, int32_t y);
    void Released(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int32_t x, int32_t y);
    // The whole surface is to be painted, background included, onto painter.
    void Painting(QPainter &painter);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    const PointEditor &points_;
    PointKeys *keys_;
    bool keyboard_ = false;
};

} // namespace crv415
