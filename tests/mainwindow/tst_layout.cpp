// The main window as created: its control tree, status bar, menus, commands
// and the start-up order.
#include "app/application.h"
#include "editor/colorconversion.h"
#include "editor/referencecomparison.h"
#include "session/svgpicture.h"
#include "testsupport.h"
#include "ui/moduleguide.h"
#include "ui/programicon.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHash>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QToolTip>
#include <QUrl>

#include <stdexcept>
#include <utility>

using crv415::test::FixtureModule;
using crv415::test::MainWindowFixture;
using crv415::test::MissingModule;

namespace {

// True if the row holds nothing but the background. The match is exact, alpha included, so the
// background must be passed as an opaque colour and the slightest antialiased pixel counts as ink.
// The row has to lie inside the picture.
bool NoInkIn(const QImage &picture, int row, QRgb background) {
    for (int x = 0; x < picture.width(); ++x) {
        if (picture.pixel(x, row) != background) {
            return false;
        }
    }
    return true;
}

// Counts the layout requests and paints that reach the watched widgets.
class EventCounter : public QObject {
public:
    // The filter is never removed by hand: Qt forgets a filter object when it is destroyed. Events
    // from before the construction are not counted.
    explicit EventCounter(std::initializer_list<QWidget *> widgets) {
        for (QWidget *widget : widgets) {
            widget->installEventFilter(this);
        }
    }

    // A pair that was never seen gives 0, so the absence of an event can be compared directly.
    int Count(QObject *widget, QEvent::Type type) const { return counts_.value({widget, type}); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // A filter sees an event before the widget does, so this counts deliveries. A new pair
        // starts at 0.
        ++counts_[{watched, event->type()}];
        // Returning false passes the event on; true would swallow it, and the watched widgets
        // would no longer paint or lay out.
        return false;
    }

private:
    // Keyed by widget and event type. The pointers serve as keys and are never followed.
    QHash<QPair<QObject *, QEvent::Type>, int> counts_;
};

} // namespace

// Takes the URLs the program asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // Called by its name as a string through the meta-object system, so it has to stay a slot, and
    // a new name must also go into the setUrlHandler call.
    void Open(const QUrl &url) { opened << url; }
};

// Many of these tests name a missing module on purpose: the window then shows its bare state,
// without routines. Tests that need the routines or the knot bar load the "all" fixture instead. A
// window starts with the message about the missing module, so tests that check later messages
// clear the list first.
class TestLayout : public QObject {
    Q_OBJECT

private slots:
    void windowProperties();
    void sliders_data();
    void sliders();
    void labelsAndCheckBoxes_data();
    void labelsAndCheckBoxes();
    void scaleLabelsShareOneTop_data();
    void scaleLabelsShareOneTop();
    void panelsWithoutModule();
    void statusPanels();
    void lastStatusPanelShowsItsTextAtTheSmallestWidth();
    void aMoveRepaintsTheCursorPanelAlone();
    void menusAndShortcuts();
    void programIconIsDrawn();
    void shortcutsNeverCollide();
    void moduleGuideOpensTheInstalledGuide();
    void loadModuleChoosesAFile();
    void pointsTellHowToDeleteThem();
    void exitClosesWindow();
    void aboutShowsVersionAndLicence();
    void pressOnPanelsAddsNoPoint_data();
    void pressOnPanelsAddsNoPoint();
    void exceptionInHandlerIsShownAndLoopGoesOn();
    void frmCRV415IsSetBeforeCreateHandler();
};

void TestLayout::windowProperties() {
    MainWindowFixture w(MissingModule());
    QCOMPARE(w->windowTitle(), QStringLiteral("CRV415 GUI Framework"));
    QCOMPARE(w->size(), QSize(800, 600));
    // The global pointer must name the window that was just created.
    QCOMPARE(frmCRV415, w.window.get());
    QCOMPARE(w.controls.pnlControls->width(), 200);
    // The control column and the drawing area share their top left corner: the column lies over
    // the drawing area, not beside it. That is why a press on a panel could end up as a point.
    QCOMPARE(w.controls.pnlControls->mapTo(w.window.get(), QPoint(0, 0)),
             w.surface()->mapTo(w.window.get(), QPoint(0, 0)));
    QVERIFY(w.controls.knots.pnlKnots->isHidden());
}

void TestLayout::sliders_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("position");
    QTest::newRow("T values 1..100 at 100") << "sliderTCount" << 1 << 100 << 100;
    // The slider counts in hundredths: position 50 belongs to the value label "0.5".
    QTest::newRow("displayed shell 0..100 at 50") << "sliderTShell" << 0 << 100 << 50;
    QTest::newRow("degree 1..10 at 3") << "sliderDegree" << 1 << 10 << 3;
    QTest::newRow("approximation levels 1..10 at 5") << "sliderKCount" << 1 << 10 << 5;
}

void TestLayout::sliders() {
    QFETCH(QString, name);
    MainWindowFixture w(MissingModule());
    // Controls are found by object name, so renaming one in the window breaks the rows here.
    auto *slider = w->findChild<QSlider *>(name);
    QVERIFY(slider);
    QCOMPARE(slider->orientation(), Qt::Horizontal);
    QTEST(slider->minimum(), "minimum");
    QTEST(slider->maximum(), "maximum");
    QTEST(slider->value(), "position");
    QCOMPARE(slider->singleStep(), 1);
    // A page step of 2 replaces Qt's default of 10, which would cross the whole range of the
    // degree and level sliders in one step.
    QCOMPARE(slider->pageStep(), 2);
    QCOMPARE(slider->tickPosition(), QSlider::NoTicks);
}

void TestLayout::labelsAndCheckBoxes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // The first column holds object names, and a number in a name need not match the text:
    // lblTValues20_ shows 50, the middle of the scale.
    QTest::newRow("T values caption") << "lblTValues_"
                                      << "T values:";
    QTest::newRow("T values value") << "lblTValueCount"
                                    << "100";
    QTest::newRow("T values scale left") << "lblTValues1_"
                                         << "1";
    QTest::newRow("T values scale middle") << "lblTValues20_"
                                           << "50";
    QTest::newRow("T values scale right") << "lblTValues100_"
                                          << "100";
    QTest::newRow("shell caption") << "lblDisplayedShells_"
                                   << "Displayed shell:";
    QTest::newRow("shell value before any algorithm") << "lblTShellCount"
                                                      << "0.5";
    QTest::newRow("shell scale left") << "lblDisplayedShells0_"
                                      << "0";
    QTest::newRow("shell scale middle") << "lblDisplayedShellsHalf_"
                                        << "1/2";
    QTest::newRow("shell scale right") << "lblDisplayedShells1_"
                                       << "1";
    QTest::newRow("degree caption") << "lblDegree"
                                    << "Degree:";
    QTest::newRow("degree value") << "lblDegreeCount"
                                  << "3";
    QTest::newRow("degree scale") << "lblDegree10"
                                  << "10";
    QTest::newRow("levels caption") << "lblApproximationLevels_"
                                    << "Approximation Levels:";
    QTest::newRow("levels value") << "lblKCount"
                                  << "5";
    QTest::newRow("levels scale") << "lblApproximationLevels5_"
                                  << "5";
    QTest::newRow("knot caption") << "lblKnot"
                                  << "Knot sequence:";
    QTest::newRow("display shells, checked") << "chkDisplayShells"
                                             << "Display Shells";
    QTest::newRow("endpoint continuity, unchecked") << "chkEPContinuity"
                                                    << "Endpoint Continuity";
    QTest::newRow("display polyline, checked") << "chkDisplyPolyline"
                                               << "Display Polyline";
    QTest::newRow("set knots") << "btnSetKnots"
                               << "Set Knots";
}

void TestLayout::labelsAndCheckBoxes() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    MainWindowFixture w(MissingModule());
    QObject *control = w->findChild<QObject *>(name);
    // The lookup is by QObject, so one test serves labels, check boxes and the button; the casts
    // below sort them out.
    QVERIFY2(control, qPrintable(name));
    if (auto *label = qobject_cast<QLabel *>(control)) {
        QCOMPARE(label->text(), text);
    } else if (auto *box = qobject_cast<QCheckBox *>(control)) {
        QCOMPARE(box->text(), text);
        // Endpoint Continuity is the one box that starts unchecked; the other two start checked.
        QCOMPARE(box->isChecked(), name != QLatin1String("chkEPContinuity"));
    } else {
        QCOMPARE(qobject_cast<QPushButton *>(control)->text(), text);
    }
    // The knot edit starts empty whichever row is running.
    QVERIFY(w.controls.knots.editKnot->text().isEmpty());
}

void TestLayout::scaleLabelsShareOneTop_data() {
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("middle");
    QTest::addColumn<QString>("right");
    QTest::newRow("T values") << "lblTValues1_"
                              << "lblTValues20_"
                              << "lblTValues100_";
    QTest::newRow("shell") << "lblDisplayedShells0_"
                           << "lblDisplayedShellsHalf_"
                           << "lblDisplayedShells1_";
    QTest::newRow("degree") << "lblDegree1"
                            << "lblDegree5"
                            << "lblDegree10";
    QTest::newRow("levels") << "lblApproximationLevels1_"
                            << "lblApproximationLevels5_"
                            << "lblApproximationLevels10_";
}

// The scale under a slider reads as one line: the same text in each of its
// three labels would start on the same pixel row.
void TestLayout::scaleLabelsShareOneTop() {
    QFETCH(QString, left);
    QFETCH(QString, middle);
    QFETCH(QString, right);
    MainWindowFixture w(MissingModule());
    QList<int> tops;
    for (const QString &name : {left, middle, right}) {
        auto *label = w->findChild<QLabel *>(name);
        QVERIFY2(label, qPrintable(name));
        const QString text = label->text();
        // The three labels normally show different characters, and a slash can start higher than a
        // digit. With the same "1" in each, a difference in the first inked row can only come from
        // the position.
        label->setText(QStringLiteral("1"));
        const QImage picture = label->grab().toImage();
        // Put back right after the picture is taken, before any check can leave the function.
        label->setText(text);
        const QRgb background = label->palette().color(QPalette::Window).rgb();
        int top = 0;
        while (top < picture.height() && NoInkIn(picture, top, background)) {
            ++top;
        }
        // If the scan ran to the bottom, no ink was found and the row number would mean nothing.
        QVERIFY2(top < picture.height(), qPrintable(name));
        // The label's position plus the first inked row gives the height inside the parent: a
        // label at 40 with ink from row 3 on gives 43, as does one at 38 with ink from row 5 on.
        // Different label heights are therefore fine as long as the text lines up.
        tops << label->y() + top;
    }
    QCOMPARE(tops.at(0), tops.at(1));
    QCOMPARE(tops.at(2), tops.at(1));
}

// Without a module only the polyline panel shows in the column.
void TestLayout::panelsWithoutModule() {
    MainWindowFixture w(MissingModule());
    // The whole list is compared: the failed load is reported once, and nothing else is shown
    // during the start.
    QCOMPARE(w.capture.messages,
             QStringList{QStringLiteral("Unable to load: " CRV415_MODULE_FILE_NAME)});
    // The casts give the braced list a single element type, which the loop needs.
    for (QWidget *panel : {static_cast<QWidget *>(w.controls.parameters.pnlTSlices),
                           static_cast<QWidget *>(w.controls.parameters.pnlTShell),
                           static_cast<QWidget *>(w.controls.parameters.pnlBSpline),
                           static_cast<QWidget *>(w.controls.parameters.pnlKCount),
                           static_cast<QWidget *>(w.controls.knots.pnlKnots)}) {
        QVERIFY2(!panel->isVisible(), qPrintable(panel->objectName()));
    }
    QVERIFY(w.controls.parameters.pnlPolyline->isVisible());
    // Hidden panels must give up their room: the polyline panel moves up to the top of the column,
    // one pixel below the edge.
    QCOMPARE(w.controls.parameters.pnlPolyline->geometry().top(), 1);
    QVERIFY(!w->Host().ChosenRoutine());
}

void TestLayout::statusPanels() {
    MainWindowFixture w(MissingModule());
    // The leading space is part of each text, and the method panel names a method even when no
    // module is loaded.
    QCOMPARE(w->StatusText(0), QStringLiteral(" Method: NLI"));
    QCOMPARE(w->StatusText(1), QStringLiteral(" Points: 0"));
    QCOMPARE(w->StatusText(2), QStringLiteral(" Cursor:  0, 0"));
    // Without a module there is no version to add, so the bare caption stands alone.
    QCOMPARE(w->StatusText(3), QStringLiteral(" DLL Version"));
    QCOMPARE(w.controls.statusPanels[0]->width(), 210);
    QCOMPARE(w.controls.statusPanels[1]->width(), 80);
    QCOMPARE(w.controls.statusPanels[2]->width(), 200);
    // The last panel runs to the right end, so its whole text shows.
    QVERIFY(w.controls.statusPanels[3]->width() >=
            w.controls.statusPanels[3]->fontMetrics().horizontalAdvance(w->StatusText(3)));
    // A menu item's status tip must not cover the panels.
    QStatusTipEvent tip(QStringLiteral("tip"));
    // By default a QMainWindow shows a status tip as a temporary message, and QStatusBar hides its
    // normal widgets while one is up. The tip is sent directly, and both effects are checked.
    QCoreApplication::sendEvent(w.window.get(), &tip);
    QVERIFY(w.controls.barStatus->currentMessage().isEmpty());
    QVERIFY(w.controls.statusPanels[0]->isVisible());
}

// The window cannot be made narrower than its layouts allow; even then the
// last panel holds its whole text.
void TestLayout::lastStatusPanelShowsItsTextAtTheSmallestWidth() {
    MainWindowFixture w(MissingModule());
    // Makes sure that the width of 1 asked for next really lies below the limit.
    QVERIFY(w->minimumWidth() > 1);
    w->resize(1, w->height());
    QTRY_COMPARE(w->width(), w->minimumWidth());
    auto *last = w.controls.statusPanels[3];
    QVERIFY(last->isVisible());
    // contentsRect leaves out frame and margins, so it is the room the text really has. The
    // failure message gives both widths.
    QVERIFY2(last->contentsRect().width() >= last->fontMetrics().horizontalAdvance(last->text()),
             qPrintable(QStringLiteral("%1 pixels for %2")
                            .arg(last->contentsRect().width())
                            .arg(last->fontMetrics().horizontalAdvance(last->text()))));
    // QRect::right is the last pixel inside, x + width - 1, so being below the bar's width means
    // the panel is not cut off.
    QVERIFY(last->geometry().right() < w.controls.barStatus->width());
}

// Every mouse move writes a new cursor position: that must neither lay out
// the status bar again nor repaint it with its other panels.
void TestLayout::aMoveRepaintsTheCursorPanelAlone() {
    MainWindowFixture w(MissingModule());
    // Lets the paints and layouts of the window's creation finish first; the counter is made
    // afterwards and starts from a quiet window.
    QTest::qWait(50);
    EventCounter counter{w.controls.barStatus, w.controls.statusPanels[0],
                         w.controls.statusPanels[1], w.controls.statusPanels[2],
                         w.controls.statusPanels[3]};
    // Nine moves, from 300 to 596, each to a new position so that the text changes every time.
    for (int x = 300; x < 600; x += 37) {
        w.move(QPoint(x, 200 + x / 3));
        // Waiting for each repaint before the next move matters, since Qt merges pending updates
        // of a widget into one paint. The expected count is the number of moves so far: at x = 337
        // it is 37 / 37 + 1 = 2.
        QTRY_COMPARE(counter.Count(w.controls.statusPanels[2], QEvent::Paint), (x - 300) / 37 + 1);
    }
    // A label that reports a new size hint on each text change would post a layout request to the
    // bar.
    QCOMPARE(counter.Count(w.controls.barStatus, QEvent::LayoutRequest), 0);
    QCOMPARE(counter.Count(w.controls.barStatus, QEvent::Paint), 0);
    for (size_t other : {0, 1, 3}) {
        QCOMPARE(counter.Count(w.controls.statusPanels[other], QEvent::Paint), 0);
    }
}

void TestLayout::menusAndShortcuts() {
    MainWindowFixture w(MissingModule());
    QStringList titles;
    for (QAction *menu : w.controls.mnuMain->actions()) {
        titles << menu->text();
    }
    QCOMPARE(titles, (QStringList{"&File", "&Edit", "&Algorithm", "&Debug", "&Help"}));
    const QList<QAction *> file = w.controls.mnuFile->actions();
    // Eleven entries, with the separators at 5 and 9 counted. The index checks below depend on
    // this order.
    QCOMPARE(file.size(), 11);
    QCOMPARE(file.mid(0, 5),
             (QList<QAction *>{w.controls.actFileOpen, w.controls.mnuOpenRecent->menuAction(),
                               w.controls.actFileSave, w.controls.actFileSaveAs,
                               w.controls.actFileExportPicture}));
    QCOMPARE(w.controls.mnuOpenRecent->title(), QStringLiteral("Open Recen&t"));
    QVERIFY(file[5]->isSeparator());
    QCOMPARE(file[6], w.controls.actFileClear);
    QCOMPARE(file[7], w.controls.actFileLoadModule);
    QCOMPARE(file[8], w.controls.actFileReloadModule);
    QVERIFY(file[9]->isSeparator());
    QCOMPARE(file[10], w.controls.actFileExit);
    QCOMPARE(w.controls.mnuEdit->actions(),
             (QList<QAction *>{w.controls.actEditUndo, w.controls.actEditRedo}));
    QCOMPARE(w.controls.actEditUndo->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+Z")});
    // The order counts as well: Qt shows the first shortcut beside the menu entry.
    QCOMPARE(w.controls.actEditRedo->shortcuts(),
             (QList<QKeySequence>{QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
    // Without a module's routines: only Compare with Reference, below its separator.
    const QList<QAction *> algorithm = w.controls.mnuAlgorithm->actions();
    QCOMPARE(algorithm.size(), 2);
    QVERIFY(algorithm[0]->isSeparator());
    // The comparison command belongs to its own object rather than to the window's control tree,
    // so it is fetched from there.
    QCOMPARE(algorithm[1], w->Comparison().Action());
    QCOMPARE(w.controls.mnuDebug->actions(), QList<QAction *>{w.controls.actDebugToggleOutput});
    QCOMPARE(w.controls.mnuHelp->actions(),
             (QList<QAction *>{w.controls.actHelpModuleGuide, w.controls.actHelpAbout}));

    QCOMPARE(w.controls.actFileExit->text(), QStringLiteral("E&xit"));
    QVERIFY(w.controls.actFileExit->shortcut().isEmpty());
    QCOMPARE(w.controls.actDebugToggleOutput->text(), QStringLiteral("&Toggle output"));
    // PortableText gives the same spelling on every platform and in every language, unlike the
    // native text shown in menus.
    QCOMPARE(w.controls.actDebugToggleOutput->shortcut().toString(QKeySequence::PortableText),
             QStringLiteral("Ctrl+T"));
    QVERIFY(!w.controls.actDebugToggleOutput->isChecked());
    QCOMPARE(w.controls.actHelpAbout->text(), QStringLiteral("&About..."));
    QVERIFY(w.controls.actHelpAbout->isEnabled());
    QCOMPARE(w.controls.actFileClear->text(), QStringLiteral("&Clear"));
    QCOMPARE(w.controls.actFileClear->shortcut().toString(QKeySequence::PortableText),
             QStringLiteral("Ctrl+Del"));
    QCOMPARE(w.controls.actFileReloadModule->text(), QStringLiteral("&Reload Module"));
    QCOMPARE(w.controls.actFileReloadModule->shortcut().toString(QKeySequence::PortableText),
             QStringLiteral("Ctrl+R"));
    // Pairs each command with its menu text and its shortcut, in that order.
    const std::pair<QAction *, QStringList> sessionCommands[] = {
        {w.controls.actFileOpen, {"&Open...", "Ctrl+O"}},
        {w.controls.actFileSave, {"&Save", "Ctrl+S"}},
        {w.controls.actFileSaveAs, {"Save &As...", "Ctrl+Shift+S"}},
        {w.controls.actFileExportPicture, {"&Export Picture...", "Ctrl+E"}},
        {w.controls.actFileLoadModule, {"&Load Module...", "Ctrl+L"}},
        {w.controls.actHelpModuleGuide, {"&Module Guide", "F1"}},
    };
    for (const auto &[action, texts] : sessionCommands) {
        QCOMPARE(action->text(), texts[0]);
        QCOMPARE(action->shortcut().toString(QKeySequence::PortableText), texts[1]);
        // These commands stay enabled even without a module and without points.
        QVERIFY(action->isEnabled());
    }
}

// Drawn from the built-in picture at the sizes desktops ask for, without an image plug-in.
void TestLayout::programIconIsDrawn() {
    if (!crv415::SvgPicturesWritten()) {
        QSKIP("built without Qt Svg: the window keeps the system's icon");
    }
    const QIcon icon = crv415::ProgramIcon();
    for (const QSize size : {QSize(16, 16), QSize(48, 48), QSize(256, 256)}) {
        QVERIFY(icon.availableSizes().contains(size));
    }
    // QIcon scales a picture down to the size asked for but never up, so a full 64 pixel result
    // needs a source at least that large.
    const QImage image = icon.pixmap(QSize(64, 64)).toImage();
    QCOMPARE(image.size(), QSize(64, 64));
    // The curve's blue, in the middle of the picture.
    QVERIFY(!crv415::test::Footprint(image.convertToFormat(QImage::Format_RGB32),
                                     qRgb(0x1f, 0x5f, 0xd1), image.rect())
                 .isEmpty());
}

// No two commands share a key, the module's routines and the comparison included.
void TestLayout::shortcutsNeverCollide() {
    // The module's routines bring shortcuts of their own, so the check needs a window with them
    // loaded.
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    QStringList keys;
    for (const QAction *action : w->findChildren<QAction *>()) {
        for (const QKeySequence &key : action->shortcuts()) {
            keys << key.toString(QKeySequence::PortableText);
        }
    }
    // Proves that the search found the keys at all: an empty list would hold no duplicates and
    // pass.
    QVERIFY(keys.contains("Ctrl+Shift+C") && keys.contains("Ctrl+6") && keys.contains("F1"));
    keys.sort();
    // A set keeps each key once, so two commands on Ctrl+R would make it one smaller than the
    // list.
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
}

// Help › Module Guide opens the guide where the install puts it, which the build tree mirrors.
void TestLayout::moduleGuideOpensTheInstalledGuide() {
    UrlCatcher catcher;
    // Takes over file URLs for the whole process, so the trigger below starts no viewer on the
    // desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
    MainWindowFixture w(MissingModule());
    // Drops the message about the missing module, so that the final check sees only what the guide
    // command reports.
    w.capture.messages.clear();
    w.controls.actHelpModuleGuide->trigger();
    // Taken back before the first check: a failing check leaves the function, and the handler
    // would then point to a catcher that no longer exists.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    const QString guide = crv415::ModuleGuidePath(QCoreApplication::applicationDirPath());
    QVERIFY2(guide.endsWith("/share/doc/crv415/module-guide.md"), qPrintable(guide));
    // The file itself must exist, since a correct path alone would still open nothing.
    QVERIFY(QFileInfo(guide).isFile());
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(guide)});
    QVERIFY(w.capture.messages.isEmpty());
}

// File › Load Module loads the chosen file as a dropped one is; cancelled, nothing changes.
void TestLayout::loadModuleChoosesAFile() {
    MainWindowFixture w(MissingModule());
    {
        // With no answers prepared, the dialog counts as cancelled. The block ends the life of
        // this object before the next one takes over the dialogs.
        crv415::test::DialogAnswers dialogs({});
        w.controls.actFileLoadModule->trigger();
        QCOMPARE(dialogs.asked.size(), 1);
        // The kind tells which dialog was asked for, so opening the session dialog by mistake
        // would fail here.
        QCOMPARE(dialogs.asked[0].first, crv415::FileDialogKind::LoadModule);
    }
    QVERIFY(!w->Host().Module());
    const QString module = FixtureModule(QStringLiteral("all"));
    crv415::test::DialogAnswers dialogs({module});
    w.controls.actFileLoadModule->trigger();
    QVERIFY(w->Host().Module());
    // The chosen path is remembered as the explicit location, not merely used for this one load.
    QCOMPARE(w->Host().Location().explicitPath, std::optional<QString>(module));
    QCOMPARE(w->Algorithms().Items().size(), 6);
}

// Hovering a point tells how to move and delete it; hovering elsewhere tells nothing.
void TestLayout::pointsTellHowToDeleteThem() {
    MainWindowFixture w(MissingModule());
    // Adds the point that the hovering below looks for.
    w.click({400, 300});
    QWidget *surface = w.surface();
    const auto hover = [surface](QPoint at) {
        QHelpEvent help(QEvent::ToolTip, at, surface->mapToGlobal(at));
        // Sent directly, the event skips the hover delay and is handled before the call returns,
        // so the tooltip can be read on the next line.
        QCoreApplication::sendEvent(surface, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // One pixel off in both directions still counts as being on the point.
    QCOMPARE(hover({401, 299}),
             QStringLiteral("Drag to move; hold Ctrl while releasing to delete"));
    // Qt hides a tooltip after a short delay, so the old text may still be visible at first. Each
    // retry evaluates hover again and sends a new event.
    QTRY_COMPARE(hover({500, 300}), QString());
    // Each panel control tells what it sets.
    for (QWidget *control : std::initializer_list<QWidget *>{
             w.controls.parameters.sliderTCount, w.controls.parameters.sliderTShell,
             w.controls.parameters.chkDisplayShells, w.controls.parameters.sliderDegree,
             w.controls.parameters.chkEPContinuity, w.controls.parameters.sliderKCount,
             w.controls.parameters.chkDisplyPolyline, w.controls.knots.editKnot,
             w.controls.knots.btnSetKnots}) {
        QVERIFY2(!control->toolTip().isEmpty(), qPrintable(control->objectName()));
    }
}

void TestLayout::exitClosesWindow() {
    MainWindowFixture w(MissingModule());
    w.controls.actFileExit->trigger();
    // The window is still read after Exit, so closing must hide it without deleting it.
    QVERIFY(!w->isVisible());
}

void TestLayout::aboutShowsVersionAndLicence() {
    MainWindowFixture w(MissingModule());
    // Removes the message about the missing module, so that the count of 1 below belongs to the
    // About text alone.
    w.capture.messages.clear();
    w.controls.actHelpAbout->trigger();
    QCOMPARE(w.capture.messages.size(), 1);
    const QString &about = w.capture.messages.first();
    // The version macro is joined to the literals at compile time. The line break right after it
    // makes sure that the version ends there.
    QVERIFY2(about.startsWith(QStringLiteral("CRV415 " CRV415_VERSION "\n")), qPrintable(about));
    QVERIFY2(about.contains(QStringLiteral("MIT licence")), qPrintable(about));
}

void TestLayout::pressOnPanelsAddsNoPoint_data() {
    // Holds object names. Each panel must be visible in a window with the B-Spline routine chosen.
    QTest::addColumn<QString>("panel");
    QTest::newRow("control column") << "pnlControls";
    QTest::newRow("polyline sub-panel") << "pnlPolyline";
    QTest::newRow("knot bar") << "pnlKnots";
}

// Qt hands an ignored press to the parent: a panel must stop it before it
// reaches the drawing area.
void TestLayout::pressOnPanelsAddsNoPoint() {
    QFETCH(QString, panel);
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    // B-Spline is chosen so that the knot bar shows; its row would otherwise fail on the
    // visibility check.
    w->AlgorithmMenuClick(w->Algorithms().Items().at(5));
    auto *target = w->findChild<QWidget *>(panel);
    QVERIFY(target && target->isVisible());
    // The click goes straight to the panel. If the panel ignored it, QApplication would offer the
    // press to each parent in turn, up to the drawing area.
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(w->Points().GetPointCount(), 0);
    // The counter-check: the same kind of click on the drawing area does add a point, so the 0
    // above comes from the panel and not from adding being switched off.
    QTest::mouseClick(w.surface(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 100));
    QCOMPARE(w->Points().GetPointCount(), 1);
}

void TestLayout::exceptionInHandlerIsShownAndLoopGoesOn() {
    MainWindowFixture w(MissingModule());
    // Serves as the connection's context. It is destroyed before the window, which ends the
    // connection.
    QObject thrower;
    QObject::connect(w.controls.actHelpAbout, &QAction::triggered, &thrower,
                     [] { throw std::runtime_error("handler failed"); });
    // Through the event loop, where the application catches it.
    QMetaObject::invokeMethod(w.controls.actHelpAbout, "trigger", Qt::QueuedConnection);
    // Looks for the message among others, because the list also holds the one about the missing
    // module, and the program's own About handler may add its text.
    QTRY_VERIFY(w.capture.messages.contains(QStringLiteral("handler failed")));
    // What comes after still runs: a click, and a command queued behind it.
    w.click(QPoint(400, 300));
    QCOMPARE(w->StatusText(1), QStringLiteral(" Points: 1"));
    QMetaObject::invokeMethod(w.controls.actFileClear, "trigger", Qt::QueuedConnection);
    // The queued command runs only when the event loop turns, so the check retries. Points going
    // from 1 back to 0 shows that the loop still delivers calls after the exception.
    QTRY_COMPARE(w->StatusText(1), QStringLiteral(" Points: 0"));
}

void TestLayout::frmCRV415IsSetBeforeCreateHandler() {
    // Has to exist before the window, or messages shown during construction would be missed.
    crv415::test::MessageCapture capture;
    // Built without the fixture, so that the state right after the constructor can be seen before
    // any start-up step follows.
    TfrmCRV415 window(nullptr, crv415::ModuleLocation{MissingModule()});
    QCOMPARE(frmCRV415, &window);
    // The module is missing, yet nothing has been reported: the failed load that
    // panelsWithoutModule sees does not come from the constructor.
    QVERIFY(capture.messages.isEmpty());
    // The constructor has already set palette entry 6 to the background colour of the central
    // widget, converted to the canvas's colour format.
    QCOMPARE(window.Canvas().palette.GetPaletteEntry(6),
             crv415::ToTColor(window.centralWidget()->palette().color(QPalette::Window)));
}

// Written out instead of QTEST_MAIN because the exception test needs the program's own application
// class, which catches what handlers throw. It is created before any widget, as Qt demands, and
// outlives the test object. qExec returns the number of failures, so the exit code is 0 only when
// everything passed.
int main(int argc, char **argv) {
    crv415::Application application(argc, argv);
    TestLayout test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_layout.moc"
