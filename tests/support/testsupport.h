#pragma once

#include "editor/framework.h"
#include "recorder.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace crv415::test {

// Collects the program's message boxes while it lives, instead of showing
// them; restores the boxes afterwards.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QStringList messages;
};

// The full path of a fixture module built for the tests, by folder name.
QString FixtureModule(const QString &name);
// A module path where nothing exists.
QString MissingModule();

// The smallest box holding every pixel of colour within area of image.
QRect Footprint(const QImage &image, QRgb colour, const QRect &area);

// The record of a fixture module, loading it if needed; reset to its start
// state (no calls, no hook). The window that loads the same path later gets
// this same module instance.
FixtureRecord *FixtureRecordOf(const QString &modulePath);

// A main window constructed and created exactly as the program does it,
// loading the module at modulePath, with the messages of its start-up.
struct MainWindowFixture {
    explicit MainWindowFixture(const QString &modulePath, bool show = true);
    ~MainWindowFixture();

    TfrmCRV415 *operator->() const { return window.get(); }
    QWidget *surface() const;

    // The drawing area as it is painted now.
    QImage grabSurface() const;

    // Mouse gestures on the drawing area in its (client) coordinates.
    void press(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton);
    void move(QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void release(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                 Qt::MouseButton button = Qt::LeftButton);
    void click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton);
    // Press, release, then the toolkit's double-click press and a release.
    void doubleClick(QPoint at);

    MessageCapture capture;
    std::unique_ptr<TfrmCRV415> window;
    Qt::MouseButtons held;
};

} // namespace crv415::test
