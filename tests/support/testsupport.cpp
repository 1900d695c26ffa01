/*
 * Supplies what the window tests share: scripted answers to the program's prompts, loading of
 * fixture modules and their call records, readers for painted images and SVG, and a main window
 * driven by synthetic mouse events. Prompts go to one static object, whose hooks the answering and
 * capturing helpers set when built and clear when destroyed. Since there is one hook of each kind,
 * only one helper of a kind can work at a time.
 */
#include "testsupport.h"

#include "core/prompts.h"
#include "usercode/moduleprocess.h"

#include <fixturestate.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QXmlStreamReader>

#include <iterator>
#include <numeric>

namespace crv415::test {

namespace {

// Initialised before main, so the program path is set before a test body runs.
const bool programSet = [] {
    ModuleProcess::SetProgram(QStringLiteral(CRV415_MODULE_PROCESS_PROGRAM));
    FixtureStateBegin();
    return true;
}();

} // namespace

void ScriptedPrompts::Message(const QString &text, const QString &detail, bool) {
    // Calling an empty std::function throws, so each hook is tested before use.
    if (message) {
        message(text, detail);
    }
}

bool ScriptedPrompts::Question(const QString &text) {
    return question && question(text);
}

SaveChoice ScriptedPrompts::SaveQuestion(const QString &text) {
    return saveQuestion ? saveQuestion(text) : SaveChoice::Discard;
}

QString ScriptedPrompts::FileName(FileDialogKind kind, QWidget *parent, const QString &suggested) {
    return fileName ? fileName(kind, parent, suggested) : QString();
}

ScriptedPrompts &Answers() {
    static ScriptedPrompts answers;
    // Repeated on every call, so using Answers() puts these prompts back in place if others were
    // set meanwhile.
    SetPrompts(&answers);
    return answers;
}

DialogAnswers::DialogAnswers(QStringList paths) : answers(std::move(paths)) {
    // The hook keeps a pointer to this object, so the object must stay where it is and its
    // destructor has to clear the hook.
    Answers().fileName = [this](FileDialogKind kind, QWidget *, const QString &suggested) {
        asked.append({kind, suggested});
        return answers.isEmpty() ? QString() : answers.takeFirst();
    };
}

DialogAnswers::~DialogAnswers() {
    Answers().fileName = {};
}

MessageCapture::MessageCapture() {
    Answers().message = [this](const QString &text, const QString &detail) {
        messages.append(text);
        details.append(detail);
    };
}

MessageCapture::~MessageCapture() {
    Answers().message = {};
}

QString FixtureModule(const QString &name) {
    return QStringLiteral(CRV415_FIXTURE_DIR "/%1/" CRV415_MODULE_FILE_NAME).arg(name);
}

QString MissingModule() {
    return QStringLiteral(CRV415_FIXTURE_DIR "/does-not-exist/" CRV415_MODULE_FILE_NAME);
}

QRect Footprint(const QImage &image, QRgb colour, const QRect &area) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) == colour) {
                // Uniting with a null rectangle yields the other one, so the first match starts
                // the box. Hits at (2,3) and (5,4) give a box 4 wide and 2 high; no hit leaves it
                // null.
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

void *FixtureExport(const QString &modulePath, const char *name) {
    // Never unloaded: the library stays loaded when the object goes.
    QLibrary module(modulePath);
    // Resolves every symbol at load, so an unmet one fails here and not in the middle of a later
    // call.
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!module.load()) {
        qFatal("cannot load fixture %s: %s", qPrintable(modulePath),
               qPrintable(module.errorString()));
    }
    void *routine = reinterpret_cast<void *>(module.resolve(name));
    if (!routine) {
        qFatal("%s exports no %s", qPrintable(modulePath), name);
    }
    return routine;
}

FixtureRecord *FixtureRecordOf(const QString &modulePath) {
    // The reset below discards what was recorded so far, so call this before the actions to be
    // counted.
    FixtureRecord *record = ModuleRecord<FixtureRecord>(modulePath, FIXTURE_RECORD_EXPORT);
    *record = FixtureRecord{
        0,  nullptr, {0, 0, 0, 0, 0, 0}, -1, FIXTURE_ACT_NOT, {-1, -1, -1, -1, -1, -1}, 0,
        {}, 0,       {-1, -1, -1, -1}};
    return record;
}

int TotalDraws(const FixtureRecord &record) {
    return std::accumulate(std::begin(record.drawCalls), std::end(record.drawCalls), 0);
}

FrmCRV415Layout ControlsOf(const QMainWindow &window) {
    return FrmCRV415Layout::FoundIn(
        window, [](const char *name) { qFatal("the main window has no control %s", name); });
}

// The capture member is declared before window, so it is built first and destroyed last, and
// catches messages from start-up and from the window's destruction.
MainWindowFixture::MainWindowFixture(const QString &modulePath, bool show)
    : window(std::make_unique<TfrmCRV415>(nullptr, ModuleLocation{modulePath})) {
    controls = ControlsOf(*window);
    window->FormCreate();
    if (show) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            qFatal("the main window was never exposed");
        }
    }
}

MainWindowFixture::~MainWindowFixture() = default;

QWidget *MainWindowFixture::surface() const {
    return window->centralWidget();
}

QHash<QString, QString> SvgContents(const QByteArray &svg) {
    QHash<QString, QString> contents;
    QHash<QString, int> counts;
    QXmlStreamReader reader(svg);
    // The loop ends both on an error and at the end of the document; hasError below tells them
    // apart and discards partial counts. An svg root holding two path elements gives "1" under svg
    // and "2" under path.
    while (reader.readNext() != QXmlStreamReader::Invalid && !reader.atEnd()) {
        if (reader.isStartElement()) {
            if (reader.name() == QStringLiteral("svg")) {
                contents[QStringLiteral("viewBox")] =
                    reader.attributes().value(QStringLiteral("viewBox")).toString();
            }
            ++counts[reader.name().toString()];
        }
    }
    if (reader.hasError()) {
        return {};
    }
    for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
        contents[count.key()] = QString::number(count.value());
    }
    return contents;
}

QImage MainWindowFixture::grabSurface() const {
    // RGB32 pixels read back as opaque, so they can equal the qRgb colours that Footprint compares
    // exactly.
    return surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

namespace {

// Sent straight to the drawing area, so a move carries the buttons held, as
// it does during a real drag.
void Send(QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, buttons,
                      modifiers);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

void MainWindowFixture::press(QPoint at, Qt::KeyboardModifiers modifiers, Qt::MouseButton button) {
    // Qt counts the button among those held in a press event but not in its release event, so held
    // changes before sending in both.
    held |= button;
    Send(surface(), QEvent::MouseButtonPress, at, button, held, modifiers);
}

void MainWindowFixture::move(QPoint to, Qt::KeyboardModifiers modifiers) {
    Send(surface(), QEvent::MouseMove, to, Qt::NoButton, held, modifiers);
}

void MainWindowFixture::release(QPoint at, Qt::KeyboardModifiers modifiers,
                                Qt::MouseButton button) {
    held &= ~button;
    Send(surface(), QEvent::MouseButtonRelease, at, button, held, modifiers);
}

void MainWindowFixture::click(QPoint at, Qt::KeyboardModifiers modifiers, Qt::MouseButton button) {
    press(at, modifiers, button);
    release(at, modifiers, button);
}

void MainWindowFixture::doubleClick(QPoint at) {
    click(at);
    // Qt delivers the second press as a double-click event in place of a press, so press() does
    // not fit here and held is updated by hand.
    held |= Qt::LeftButton;
    Send(surface(), QEvent::MouseButtonDblClick, at, Qt::LeftButton, held, Qt::NoModifier);
    release(at);
}

} // namespace crv415::test
