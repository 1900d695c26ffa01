// The reference that the start-up goal names: the empty main window with a menu bar and a
// status bar, each holding text, as the program's window has; ended by the first paint of its
// central widget, as the empty window is.
#include "firstpaint.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QWidget>

namespace {

class FirstPaint : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { crv415::bench::StampFirstPaintAndExit(); }
};

} // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"), &application, &QApplication::quit);
    window.menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About"));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.setCentralWidget(new FirstPaint);
    window.resize(800, 600);
    window.show();
    return QApplication::exec();
}
