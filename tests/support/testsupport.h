#pragma once

#include "core/prompts.h"
#include "editor/algorithmmenu.h"
#include "editor/framework.h"
#include "editor/knotbar.h"
#include "editor/modulecanvas.h"
#include "editor/parameterpanel.h"
#include "recorder.h"
#include "ui/frmcrv415layout.h"
#include "usercode/modulehost.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

namespace crv415::test {

// The colours the host's default palette and the fixtures draw with.
inline constexpr QRgb kBlack = qRgb(0, 0, 0);
inline constexpr QRgb kRed = qRgb(255, 0, 0);
inline constexpr QRgb kBlue = qRgb(0, 0, 255);

// Answers every question the program asks in the tests through the hooks a test
// sets. Without a hook a message is dropped, a question answered No (changes
// discarded) and a file dialog cancelled.
class ScriptedPrompts final : public Prompts {
public:
    std::function<void(const QString &text, const QString &detail)> message;
    std::function<bool(const QString &text)> question;
    std::function<SaveChoice(const QString &text)> saveQuestion;
    std::function<QString(FileDialogKind kind, QWidget *parent, const QString &suggested)> fileName;

    void Message(const QString &text, const QString &detail, bool error) override;
    bool Question(const QString &text) override;
    SaveChoice SaveQuestion(const QString &text) override;
    QString FileName(FileDialogKind kind, QWidget *parent, const QString &suggested) override;
};

// The tests' prompts, set as the program's on first use.
ScriptedPrompts &Answers();

// Answers the file dialogs with the paths given, in turn (cancelling them once none is left),
// and records what was asked, while it lives.
struct DialogAnswers {
    explicit DialogAnswers(QStringList paths);
    ~DialogAnswers();
    DialogAnswers(const DialogAnswers &) = delete;
    DialogAnswers &operator=(const DialogAnswers &) = delete;

    QStringList answers;
    QList<std::pair<FileDialogKind, QString>> asked;
};

// Collects the program's message boxes while it lives, instead of showing
// them; drops them again afterwards.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QStringList messages;
    // What each box showed under its text, empty for most.
    QStringList details;
};

// What an SVG document holds: how many elements of each name, read with the XML reader (an
// unreadable document holds none), and its root's view box under "viewBox".
QHash<QString, QString> SvgContents(const QByteArray &svg);

// The full path of a fixture module built for the tests, by folder name.
QString FixtureModule(const QString &name);
// A module path where nothing exists.
QString MissingModule();

// The smallest box holding every pixel of colour within area of image.
QRect Footprint(const QImage &image, QRgb colour, const QRect &area);

// The routine a fixture module exports under name, loading the module if needed; the test
// program ends when either is missing. The window that loads the same path later gets this same
// module instance.
void *FixtureExport(const QString &modulePath, const char *name);

// What a fixture module records of the host's calls: the record its export recordExport returns.
template <typename Record>
Record *ModuleRecord(const QString &modulePath, const char *recordExport) {
    return reinterpret_cast<Record *(*)()>(FixtureExport(modulePath, recordExport))();
}

// The record of a recording fixture, reset to its start state (no calls, no hook).
FixtureRecord *FixtureRecordOf(const QString &modulePath);

// The calls of every drawing routine, added up.
int TotalDraws(const FixtureRecord &record);

// The controls of a main window as its layout made them, found by their object names as a user
// finds them by what they show; the test program ends when one is missing.
FrmCRV415Layout ControlsOf(const QMainWindow &window);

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
    FrmCRV415Layout controls;
    Qt::MouseButtons held;
};

} // namespace crv415::test
