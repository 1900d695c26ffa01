#pragma once

#include <QWidget>

class TfrmCRV415;

namespace crv415 {

// The main window's client area behind the panels: it receives the mouse
// events of the drawing area and paints the picture, both through the window.
// With the focus it takes the keys that edit the chosen point, and marks that
// point on the screen once the keyboard is used (Tab, or one of those keys), not
// after a click alone; a picture of it (TfrmCRV415::Picture) never holds the mark.
class DrawingSurface : public QWidget {
    Q_OBJECT

public:
    explicit DrawingSurface(TfrmCRV415 *window);

    // For assistive technology: the points and the chosen one.
    QString Description() const;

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
    TfrmCRV415 *window_;
    bool keyboard_ = false;
};

} // namespace crv415
