// The Debug Output window: layout after creation, filters and numbering, where new lines go,
// time stamps, the level spinner, hiding, messages printed before the window existed, the
// bounded capacity, selecting and copying, saving, the echo, a flood while shown, what the
// module writes to standard output and standard error, and what a screen reader is told.

#include "debugoutput/debugecho.h"
#include "debugoutput/debugmessageview.h"
#include "debugoutput/keptmessages.h"
#include "debugoutput/moduleoutput.h"
#include "debugoutput/tfrmdebugmain.h"
#include "testsupport.h"
#include "usercode/hostservices.h"
#include "usercode/moduleguard.h"
#include "usercode/outputcapture.h"

#include <QAccessible>
#include <QSizeGrip>
#include <QTemporaryFile>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <utility>

namespace {

// "[hh:mm:ss.zzz] n: text" with the given time separator.
QRegularExpression StampedLine(QChar separator) {
    // A full stop, the Finnish separator, would match any character in the pattern if it were not
    // escaped.
    const QString sep = QRegularExpression::escape(QString(separator));
    // The hour takes the first group, so callers find the message number in group 2 and the text
    // in group 3. The stop before the milliseconds is fixed and does not follow the separator.
    return QRegularExpression(QStringLiteral("^\\[([01]\\d|2[0-3])%1[0-5]\\d%1[0-5]\\d\\.\\d{3}\\] "
                                             "(\\d+): (.*)$")
                                  .arg(sep));
}

// The rows as the view shows them, from the top down, so the result depends on whether the newest
// line is at the top.
QStringList Lines(const TfrmDebugMain &window) {
    const QString text = window.mmoMessages->toPlainText();
    // Splitting an empty string gives one empty entry, not none, so an empty view is handled
    // apart.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// The window holds each setting twice, in a field and in a control, and the two must agree after
// any change. A failed check here returns from this helper only: the test counts as failed, but
// the caller runs on.
void CheckInvariants(const TfrmDebugMain &window) {
    QCOMPARE(window.messagesEnabled, window.chkEnableMessages->isChecked());
    QCOMPARE(window.showTimestamps, window.chkTimestamps->isChecked());
    QCOMPARE(window.newestAtTop, window.chkAddToTop->isChecked());
    QCOMPARE(window.debugLevel, window.spnDebugLevel->value());
    QCOMPARE(window.edtDebugLevel->text(), QString::number(window.debugLevel));
}

// Steps: "add <level> <text>", "out <line>|<line>|..." (module output, one message),
// "level <n>" (SetDebugLevel), "capacity <n>" (SetLineCapacity), and clicks on the window's own
// controls: "enable", "top", "stamps" toggle their box, "clear" presses Clear.
void RunSteps(TfrmDebugMain &window, const QStringList &steps) {
    for (const QString &step : steps) {
        const QString command = step.section(QLatin1Char(' '), 0, 0);
        if (command == QLatin1String("add")) {
            // The text is everything after the second blank, further blanks included: "add 1 two
            // lines" adds "two lines" at level 1, and "add 1 " adds an empty text.
            window.AddMessage(step.section(QLatin1Char(' '), 2),
                              step.section(QLatin1Char(' '), 1, 1).toInt());
        } else if (command == QLatin1String("out")) {
            // All parts go over in one call, so they form one message of several lines: "out
            // x|y|z" gives three lines that stay together.
            window.AddModuleOutput(step.section(QLatin1Char(' '), 1).split(QLatin1Char('|')));
        } else if (command == QLatin1String("level")) {
            window.SetDebugLevel(step.section(QLatin1Char(' '), 1, 1).toInt());
        } else if (command == QLatin1String("capacity")) {
            window.SetLineCapacity(step.section(QLatin1Char(' '), 1, 1).toInt());
        } else if (command == QLatin1String("enable")) {
            // The boxes are clicked instead of calling the setters, so the way from the control to
            // the field is tested as well.
            window.chkEnableMessages->click();
        } else if (command == QLatin1String("top")) {
            window.chkAddToTop->click();
        } else if (command == QLatin1String("stamps")) {
            window.chkTimestamps->click();
        } else if (command == QLatin1String("clear")) {
            window.btnClear->click();
        } else {
            // Ends the script, so a misspelt step fails the test instead of passing as a step
            // without effect.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
        // Checked after each step and not once at the end, so a mismatch that a later step would
        // cover up still shows.
        CheckInvariants(window);
    }
}

// A window as start-up creates it, with time stamps and newest-at-top switched off so that
// lines compare exactly and read in order.
std::unique_ptr<TfrmDebugMain> PlainWindow() {
    auto window = std::make_unique<TfrmDebugMain>();
    window->SetShowTimestamps(false);
    window->SetNewestAtTop(false);
    return window;
}

} // namespace

// Drives a debug window through its methods, its controls and PostDebugMessage, and reads the rows
// back as text. The window pointer, the default locale, the echo and the messages kept while there
// is no window are shared by all tests, so each test lets its windows go and puts back the shared
// state it changed, with cleanup as the last check.
class TestDebugOutput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void formCreate();
    void steps_data();
    void steps();
    void timestamps_data();
    void timestamps();
    void spinnerKeys_data();
    void spinnerKeys();
    void levelFieldRejectsTyping();
    void setDebugLevelOutOfRange_data();
    void setDebugLevelOutOfRange();
    void hiddenMessagesShownInView_data();
    void hiddenMessagesShownInView();
    void closeBoxHides();
    void closingMainWindowStillEndsProgram();
    void rightAnchoredControls_data();
    void rightAnchoredControls();
    void keptMessagesBeforeCreation();
    void droppedLinesAreCounted();
    void keptMessagesPastTheCapacity();
    void longLinesScrollSideways();
    void scrolledAwayViewKeepsItsLines_data();
    void scrolledAwayViewKeepsItsLines();
    void selectAndCopy();
    void saveWritesOldestFirst();
    void saveFailureIsReported();
    void echoCopiesTheShownLines();
    void floodWhileShown_data();
    void floodWhileShown();
    void screenMatchesAFullRepaint_data();
    void screenMatchesAFullRepaint();
    void moduleOutputLines_data();
    void moduleOutputLines();
    void moduleOutputIsCaptured();
    void accessibleList();
};

void TestDebugOutput::initTestCase() {
    // The expected texts have colons in the time stamps and commas in large numbers, so the locale
    // of the machine must not decide them.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The echo has a test of its own; elsewhere it would only fill the log.
    crv415::SetDebugEcho(nullptr);
}

void TestDebugOutput::cleanup() {
    // Runs after each test, also after one that failed half-way with another locale set.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The windows are locals of the tests and are gone by now. A pointer still set would send the
    // next test's messages to the wrong window, or to a deleted one.
    QCOMPARE(frmDebugMain, nullptr);
}

// The state right after construction, before any message or click: hidden, every switch on, level
// 1, nothing numbered. Other tests start from it through PlainWindow, which changes two of the
// switches.
void TestDebugOutput::formCreate() {
    TfrmDebugMain window;

    // The constructor enters the window in the global pointer, through which posted messages find
    // it.
    QCOMPARE(frmDebugMain, &window);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("Debug Output"));
    QCOMPARE(window.size(), QSize(375, 474));
    QCOMPARE(window.pos(), QPoint(0, 0));
    QVERIFY(window.chkEnableMessages->isChecked());
    QVERIFY(window.chkAddToTop->isChecked());
    QVERIFY(window.chkTimestamps->isChecked());
    QVERIFY(window.messagesEnabled && window.newestAtTop && window.showTimestamps);
    QCOMPARE(window.debugLevel, 1);
    QCOMPARE(window.messageCount, 0);
    CheckInvariants(window);
    QVERIFY(window.mmoMessages->toPlainText().isEmpty());
    QCOMPARE(window.Lines().Capacity(), crv415::kDebugLineCapacity);
    QVERIFY(!window.lblDropped->isVisible());
    QCOMPARE(window.btnSave->text(), QStringLiteral("Save\u2026"));
    QCOMPARE(window.pnlBottom->frameShape(), QFrame::NoFrame);
    QCOMPARE(window.chkEnableMessages->text(), QStringLiteral("Enable  messages"));
    QCOMPARE(window.pgeMain->count(), 1);
    QCOMPARE(window.pgeMain->tabText(0), QStringLiteral("Messages"));
    QVERIFY(window.barStatus->isSizeGripEnabled());
    QCOMPARE(window.spnDebugLevel->minimum(), 1);
    QCOMPARE(window.spnDebugLevel->maximum(), 5);
    QVERIFY(!window.spnDebugLevel->wrapping());

    // The sizes of the parts are compared only once the window is shown, when its layout has been
    // applied.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The three parts fill the height without a gap: the pages take 376, the panel 79 up to 455,
    // and the status bar 19 up to 474.
    QCOMPARE(window.barStatus->geometry(), QRect(0, 455, 375, 19));
    QCOMPARE(window.pnlBottom->geometry(), QRect(0, 376, 375, 79));
    QCOMPARE(window.pgeMain->geometry(), QRect(0, 0, 375, 376));
    QCOMPARE(window.mmoMessages->geometry(), window.shtMessages->rect());
}

void TestDebugOutput::steps_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("messageCount");

    QTest::newRow("level-1 messages pass at every level")
        << QStringList{"add 1 a", "level 5", "add 1 b", "level 3", "add 1 c"}
        << QStringList{"1: a", "2: b", "3: c"} << 3;
    QTest::newRow("levels above the debug level are dropped and take no number")
        << QStringList{"level 2", "add 3 a", "add 2 b", "add 5 c", "add 1 d"}
        << QStringList{"1: b", "2: d"} << 2;
    QTest::newRow("level 0 and negative levels pass by signed comparison")
        << QStringList{"add 0 a", "add -1 b", "add -2147483648 c", "add 2147483647 d"}
        << QStringList{"1: a", "2: b", "3: c"} << 3;
    QTest::newRow("disabled messages take no number and re-enabling continues")
        << QStringList{"add 1 a", "enable", "add 1 b", "add 1 c", "enable", "add 1 d"}
        << QStringList{"1: a", "2: d"} << 2;
    QTest::newRow("clear restarts the numbering at 1")
        << QStringList{"add 1 a", "add 1 b", "clear", "add 1 c"} << QStringList{"1: c"} << 1;
    QTest::newRow("clear alone leaves an empty area and count 0")
        << QStringList{"add 1 a", "clear"} << QStringList{} << 0;
    QTest::newRow("clear while disabled, then enabled, starts at 1")
        << QStringList{"add 1 a", "enable", "clear", "add 1 b", "enable", "add 1 c"}
        << QStringList{"1: c"} << 1;
    QTest::newRow("newest at top puts the latest line first")
        << QStringList{"top", "add 1 a", "add 1 b", "add 1 c"}
        << QStringList{"3: c", "2: b", "1: a"} << 3;
    QTest::newRow("ticking newest at top shows every line newest first")
        << QStringList{"top", "add 1 a", "add 1 b", "top", "add 1 c", "add 1 d", "top", "add 1 e"}
        << QStringList{"5: e", "4: d", "3: c", "2: b", "1: a"} << 5;
    QTest::newRow("unticking newest at top shows every line oldest first")
        << QStringList{"top", "add 1 a", "add 1 b", "top", "add 1 c"}
        << QStringList{"1: a", "2: b", "3: c"} << 3;
    QTest::newRow("module output is one message, its lines in reading order at the bottom")
        << QStringList{"add 1 a", "out x|y|z", "add 1 b"}
        << QStringList{"1: a", "2: x", "3: y", "4: z", "5: b"} << 5;
    QTest::newRow("module output keeps its lines in reading order newest at top")
        << QStringList{"top", "add 1 a", "out x|y|z", "add 1 b", "out v|w"}
        << QStringList{"6: v", "7: w", "5: b", "2: x", "3: y", "4: z", "1: a"} << 7;
    QTest::newRow("toggling keeps a message's lines in reading order")
        << QStringList{"add 1 a", "out x|y", "top"} << QStringList{"2: x", "3: y", "1: a"} << 3;
    QTest::newRow("the oldest lines of a message go first, newest at top")
        << QStringList{"capacity 3", "top", "add 1 a", "out x|y|z", "add 1 b"}
        << QStringList{"5: b", "3: y", "4: z"} << 5;
    QTest::newRow("a message longer than the capacity keeps its last lines")
        << QStringList{"capacity 2", "top", "out w|x|y|z"} << QStringList{"3: y", "4: z"} << 4;
    QTest::newRow("switched off, module output is dropped too")
        << QStringList{"enable", "out x|y", "enable", "add 1 a"} << QStringList{"1: a"} << 1;
    QTest::newRow("past the capacity the oldest lines go and the numbering goes on")
        << QStringList{"capacity 3", "add 1 a", "add 1 b", "add 1 c", "add 1 d", "add 1 e"}
        << QStringList{"3: c", "4: d", "5: e"} << 5;
    QTest::newRow("newest at top drops from the bottom")
        << QStringList{"capacity 3", "top", "add 1 a", "add 1 b", "add 1 c", "add 1 d"}
        << QStringList{"4: d", "3: c", "2: b"} << 4;
    QTest::newRow("mixed orders drop the oldest where the two orders meet")
        << QStringList{"capacity 3", "top", "add 1 a", "add 1 b", "top",    "add 1 c",
                       "add 1 d",    "top", "add 1 e", "add 1 f", "add 1 g"}
        << QStringList{"7: g", "6: f", "5: e"} << 7;
    QTest::newRow("mixed orders keep the newest")
        << QStringList{"capacity 4", "top",     "add 1 a", "add 1 b", "top",
                       "add 1 c",    "add 1 d", "top",     "add 1 e"}
        << QStringList{"5: e", "4: d", "3: c", "2: b"} << 5;
    QTest::newRow("a lower capacity drops the oldest at once")
        << QStringList{"add 1 a", "add 1 b", "add 1 c", "capacity 2", "add 1 d"}
        << QStringList{"3: c", "4: d"} << 4;
    QTest::newRow("clear after drops starts at 1 again")
        << QStringList{"capacity 1", "add 1 a", "add 1 b", "clear", "add 1 c"}
        << QStringList{"1: c"} << 1;
    QTest::newRow("line breaks in a message become blanks")
        << QStringList{"add 1 two\nlines\r\nand end\n"} << QStringList{"1: two lines and end "}
        << 1;
    QTest::newRow("empty text ends with colon and blank")
        << QStringList{"add 1 "} << QStringList{"1: "} << 1;
    QTest::newRow("markup is shown as typed, never interpreted")
        << QStringList{"add 1 <b>bold</b> &amp; <br>", "add 1 <table><tr><td>x"}
        << QStringList{"1: <b>bold</b> &amp; <br>", "2: <table><tr><td>x"} << 2;
}

void TestDebugOutput::steps() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, lines);
    QFETCH(int, messageCount);

    auto window = PlainWindow();
    RunSteps(*window, steps);

    QCOMPARE(Lines(*window), lines);
    QCOMPARE(window->messageCount, messageCount);
}

void TestDebugOutput::timestamps_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QChar>("separator");

    QTest::newRow("English stamps with colons") << QLocale(QLocale::English) << QChar(u':');
    QTest::newRow("Finnish stamps with full stops")
        << QLocale(QLocale::Finnish, QLocale::Finland) << QChar(u'.');
}

void TestDebugOutput::timestamps() {
    QFETCH(QLocale, locale);
    QFETCH(QChar, separator);
    // Set before the window is made, so that it works under this locale from the start; cleanup
    // sets US English again.
    QLocale::setDefault(locale);

    auto window = PlainWindow();
    // PlainWindow starts without stamps, so the clicks switch them on, off and on. The first and
    // third lines are stamped and the second is not: a line keeps the form it had when it was
    // added.
    RunSteps(*window, {"stamps", "add 1 first", "stamps", "add 1 second", "stamps",
                       "add 1 third: with colon"});

    const QStringList lines = Lines(*window);
    QCOMPARE(lines.size(), 3);
    const QRegularExpression stamped = StampedLine(separator);
    const QRegularExpressionMatch first = stamped.match(lines[0]);
    QVERIFY2(first.hasMatch(), qPrintable(lines[0]));
    QCOMPARE(first.captured(2), QStringLiteral("1"));
    QCOMPARE(first.captured(3), QStringLiteral("first"));
    QCOMPARE(lines[1], QStringLiteral("2: second"));
    const QRegularExpressionMatch third = stamped.match(lines[2]);
    QVERIFY2(third.hasMatch(), qPrintable(lines[2]));
    QCOMPARE(third.captured(2), QStringLiteral("3"));
    QCOMPARE(third.captured(3), QStringLiteral("third: with colon"));
}

void TestDebugOutput::spinnerKeys_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("level");

    QTest::newRow("up from 1 gives 2") << 1 << int(Qt::Key_Up) << 2;
    QTest::newRow("down from 3 gives 2") << 3 << int(Qt::Key_Down) << 2;
    QTest::newRow("up at 5 stays at 5") << 5 << int(Qt::Key_Up) << 5;
    QTest::newRow("down at 1 stays at 1") << 1 << int(Qt::Key_Down) << 1;
}

void TestDebugOutput::spinnerKeys() {
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, level);

    auto window = PlainWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Starts at the row's own level, so that the step up at 5 and the step down at 1 meet the ends
    // of the range.
    window->SetDebugLevel(start);
    QCOMPARE(window->debugLevel, start);

    // The table holds the key as an int, so it is turned back into a Qt::Key here.
    QTest::keyClick(window->spnDebugLevel, static_cast<Qt::Key>(key));
    QCOMPARE(window->debugLevel, level);
    CheckInvariants(*window);

    // The new level filters at once: a message of that level passes, one above is dropped.
    window->AddMessage(QStringLiteral("above"), level + 1);
    // This line gets number 1, which shows that the message dropped before it took none.
    window->AddMessage(QStringLiteral("at"), level);
    QCOMPARE(Lines(*window), QStringList{QStringLiteral("1: at")});
}

void TestDebugOutput::levelFieldRejectsTyping() {
    auto window = PlainWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->spnDebugLevel->setFocus();

    // 3 is inside the range of 1 to 5, so if the field took it, the level would change and the
    // checks below would see it.
    QTest::keyClicks(window->spnDebugLevel, QStringLiteral("3"));
    QTest::keyClick(window->spnDebugLevel, Qt::Key_Backspace);
    QTest::keyClick(window->spnDebugLevel, Qt::Key_Delete);
    QTest::keyClicks(window->edtDebugLevel, QStringLiteral("4x"));
    QTest::keyClick(window->edtDebugLevel, Qt::Key_Home);
    QTest::keyClick(window->edtDebugLevel, Qt::Key_Delete);
    // Return makes a spin box take over text that has been typed, so it comes last, after all the
    // keys that could have left some.
    QTest::keyClick(window->spnDebugLevel, Qt::Key_Return);

    QVERIFY(window->edtDebugLevel->isReadOnly());
    QCOMPARE(window->edtDebugLevel->text(), QStringLiteral("1"));
    QCOMPARE(window->debugLevel, 1);
    CheckInvariants(*window);
}

void TestDebugOutput::setDebugLevelOutOfRange_data() {
    QTest::addColumn<int>("level");

    QTest::newRow("0 is below the range") << 0;
    QTest::newRow("6 is above the range") << 6;
    QTest::newRow("-1 is below the range") << -1;
    QTest::newRow("largest int is above the range") << std::numeric_limits<int>::max();
    QTest::newRow("smallest int is below the range") << std::numeric_limits<int>::min();
}

void TestDebugOutput::setDebugLevelOutOfRange() {
    QFETCH(int, level);

    auto window = PlainWindow();
    // Starts from 3 so that ignoring the bad value can be told from the alternatives: clamping
    // would give 1 or 5, and falling back to the default would give 1.
    window->SetDebugLevel(3);
    window->SetDebugLevel(level);

    QCOMPARE(window->debugLevel, 3);
    CheckInvariants(*window);
}

void TestDebugOutput::hiddenMessagesShownInView_data() {
    QTest::addColumn<bool>("newestAtTop");

    QTest::newRow("appended: scrolled to the bottom") << false;
    QTest::newRow("newest at top: scrolled to the top") << true;
}

void TestDebugOutput::hiddenMessagesShownInView() {
    QFETCH(bool, newestAtTop);
    // More lines than the view can show at once, so that there is something to scroll.
    constexpr int kMessages = 200;

    auto window = PlainWindow();
    window->SetNewestAtTop(newestAtTop);
    // All of these arrive while the window is hidden, so the scroll position has to be right at
    // the first show.
    for (int i = 1; i <= kMessages; ++i) {
        window->AddMessage(QStringLiteral("line %1").arg(i), 1);
    }
    QVERIFY(!window->isVisible());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    const QStringList lines = Lines(*window);
    QCOMPARE(lines.size(), kMessages);
    const QString newest = QStringLiteral("%1: line %1").arg(kMessages);
    QCOMPARE(newestAtTop ? lines.first() : lines.last(), newest);
    const QScrollBar *bar = window->mmoMessages->verticalScrollBar();
    // Without a range the smallest and largest values are equal, and the position check that
    // follows would tell nothing.
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), newestAtTop ? bar->minimum() : bar->maximum());

    // Later lines keep following while the window is shown.
    window->AddMessage(QStringLiteral("one more"), 1);
    // The bar counts in rows: 201 lines less the rows on one page. The range is updated in a later
    // turn of the event loop, so the check waits for it.
    QTRY_COMPARE(bar->maximum(), kMessages + 1 - bar->pageStep());
    QCOMPARE(bar->value(), newestAtTop ? bar->minimum() : bar->maximum());
}

void TestDebugOutput::closeBoxHides() {
    auto window = PlainWindow();
    // Becomes null by itself if closing deletes the window, so it can be tested where the plain
    // pointer could not.
    QPointer<TfrmDebugMain> guard(window.get());
    window->AddMessage(QStringLiteral("before"), 1);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    QVERIFY(window->close());
    // A window deleted on close goes through a deferred delete, which processEvents alone need not
    // carry out. It is sent here so that such a deletion would have happened before the guard is
    // read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();

    QVERIFY(guard);
    QVERIFY(!window->isVisible());
    // A closed window is only hidden: it stays the target of messages and goes on numbering, so
    // the next line is number 2.
    QCOMPARE(frmDebugMain, window.get());
    window->AddMessage(QStringLiteral("while closed"), 1);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(Lines(*window), (QStringList{"1: before", "2: while closed"}));
}

void TestDebugOutput::closingMainWindowStillEndsProgram() {
    QWidget mainWindow;
    TfrmDebugMain window;
    mainWindow.show();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The program ends when its loop quits on the last window closed; a debug window that
    // kept it alive would run into the time limit instead.
    QTimer limit;
    // Ends the loop with code 1 after five seconds, so a program that does not quit fails the
    // comparison below instead of hanging.
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    limit.start(5000);
    // Queued so that the close happens once exec is running; a close before that would have no
    // loop to end.
    QTimer::singleShot(0, &mainWindow, [&mainWindow] { mainWindow.close(); });

    // The debug window is still open at this point, so 0 means that it did not count as a last
    // window.
    QCOMPARE(QCoreApplication::exec(), 0);
}

void TestDebugOutput::rightAnchoredControls_data() {
    QTest::addColumn<int>("width");

    QTest::newRow("as laid out") << 375;
    QTest::newRow("wider") << 520;
    QTest::newRow("narrower") << 340;
}

// Controls at the right keep their distance from the right edge at any width, while the check
// boxes keep their place at the left.
void TestDebugOutput::rightAnchoredControls() {
    QFETCH(int, width);

    TfrmDebugMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(width, 474);
    QTRY_COMPARE(window.pnlBottom->width(), width);

    // At width 375 Clear spans 286 to 361, which leaves 14 at the right, and Save ends at 280, 6
    // before it. The spinner has the same margin of 14.
    QCOMPARE(window.btnClear->geometry(), QRect(width - 89, 8, 75, 25));
    QCOMPARE(window.btnSave->geometry(), QRect(width - 170, 8, 75, 25));
    QCOMPARE(window.lblDebugLevel->pos(), QPoint(width - 118, 48));
    QCOMPARE(window.spnDebugLevel->geometry(), QRect(width - 46, 44, 32, 21));
    // The check boxes stay at the left; they are at least as wide as laid out and never
    // cut their captions.
    const QList<std::pair<QCheckBox *, QRect>> boxes{
        {window.chkEnableMessages, QRect(12, 8, 113, 17)},
        {window.chkAddToTop, QRect(12, 31, 93, 17)},
        {window.chkTimestamps, QRect(12, 54, 97, 17)}};
    // Position and height are exact, but the width is only a lower limit, because the room a
    // caption needs depends on the font in use.
    for (const auto &[box, laidOut] : boxes) {
        QCOMPARE(box->pos(), laidOut.topLeft());
        QCOMPARE(box->height(), laidOut.height());
        QVERIFY(box->width() >= laidOut.width());
        QVERIFY(box->width() >= box->sizeHint().width());
    }
}

void TestDebugOutput::keptMessagesBeforeCreation() {
    // With no window there is nothing to show these, so they wait in a queue that the constructor
    // of the next window empties.
    PostDebugMessage(QStringLiteral("first"));
    // A null string is a message like any other: it takes number 2 and shows as an empty text.
    PostDebugMessage(QString());
    PostDebugMessage(QStringLiteral("third"));

    auto window = std::make_unique<TfrmDebugMain>();
    QCOMPARE(frmDebugMain, window.get());
    PostDebugMessage(QStringLiteral("after creation"));

    // Created with newest at top and time stamps: the newest kept message stands just below
    // the one printed after creation.
    const QStringList lines = Lines(*window);
    QCOMPARE(lines.size(), 4);
    const QStringList expected{"4: after creation", "3: third", "2: ", "1: first"};
    const QRegularExpression stamped = StampedLine(u':');
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = stamped.match(lines[i]);
        QVERIFY2(match.hasMatch(), qPrintable(lines[i]));
        // The time is not known in advance, so only the number and the text are put together again
        // and compared.
        QCOMPARE(match.captured(2) + QStringLiteral(": ") + match.captured(3), expected[i]);
    }

    // The queue was emptied: a second window starts with nothing.
    window.reset();
    // The first window has to be gone before the second is made, as the global pointer holds one
    // window at a time.
    QCOMPARE(frmDebugMain, nullptr);
    TfrmDebugMain second;
    QVERIFY(second.mmoMessages->toPlainText().isEmpty());
    QCOMPARE(second.messageCount, 0);
}

void TestDebugOutput::droppedLinesAreCounted() {
    auto window = PlainWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->SetLineCapacity(2);
    // Exactly as many lines as the window keeps, so nothing has been dropped yet and the label
    // must stay hidden.
    RunSteps(*window, {"add 1 a", "add 1 b"});
    QCoreApplication::processEvents();
    QVERIFY(!window->lblDropped->isVisible());

    RunSteps(*window, {"add 1 c", "add 1 d", "add 1 e"});
    // Five lines with room for two leave three dropped. The label is updated in a later turn of
    // the event loop, hence the waiting check.
    QTRY_VERIFY(window->lblDropped->isVisible());
    QCOMPARE(window->lblDropped->text(),
             QStringLiteral("3 oldest lines dropped; the window keeps 2"));
    QCOMPARE(window->Lines().Dropped(), 3U);

    // The label fills the status bar left of the size grip, and a longer count changes its
    // text, not its place.
    const QLabel *label = window->lblDropped;
    // Remembered so that the position can be compared again when the count in the text has grown.
    const QRect placed = label->geometry();
    const QSizeGrip *grip = window->barStatus->findChild<QSizeGrip *>();
    QVERIFY(grip);
    QVERIFY2(placed.right() < grip->geometry().left() && placed.left() >= 0 &&
                 placed.width() > window->barStatus->width() / 2,
             qPrintable(QStringLiteral("label %1,%2 %3 wide, grip at %4")
                            .arg(placed.x())
                            .arg(placed.y())
                            .arg(placed.width())
                            .arg(grip->geometry().left())));
    // Each of these pushes out one line, which takes the count from 3 to 1,003, a text several
    // characters longer.
    for (int i = 0; i < 1000; ++i) {
        window->AddMessage(QStringLiteral("more"), 1);
    }
    QTRY_COMPARE(window->lblDropped->text(),
                 QStringLiteral("1,003 oldest lines dropped; the window keeps 2"));
    QCoreApplication::processEvents();
    QCOMPARE(label->geometry(), placed);
    // Keeping its place is not enough: the longer text must also fit the label, or its end would
    // be cut off.
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= placed.width());

    // Clear forgets the count of dropped lines together with the lines, and the label goes at
    // once, without waiting for the event loop.
    RunSteps(*window, {"clear", "add 1 f"});
    QVERIFY(!window->lblDropped->isVisible());
    QCOMPARE(Lines(*window), QStringList{"1: f"});
}

// Kept messages are bounded like the window's lines, and numbered as if none had been dropped.
void TestDebugOutput::keptMessagesPastTheCapacity() {
    const QTime time(10, 0);
    QCOMPARE(crv415::KeepDebugMessage(QStringLiteral("a"), time, 2), 1);
    QCOMPARE(crv415::KeepDebugMessage(QStringLiteral("b"), time, 2), 2);
    QCOMPARE(crv415::KeepDebugMessage(QStringLiteral("c"), time, 2), 3);

    auto window = std::make_unique<TfrmDebugMain>();
    window->SetShowTimestamps(false);
    PostDebugMessage(QStringLiteral("d"));
    QCOMPARE(Lines(*window), (QStringList{"4: d", "[10:00:00.000] 3: c", "[10:00:00.000] 2: b"}));
    QTRY_COMPARE(window->lblDropped->text(),
                 QStringLiteral("1 oldest line dropped; the window keeps 100,000"));
}

void TestDebugOutput::longLinesScrollSideways() {
    auto window = PlainWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QScrollBar *bar = window->mmoMessages->horizontalScrollBar();
    window->AddMessage(QStringLiteral("short"), 1);
    QCoreApplication::processEvents();
    QCOMPARE(bar->maximum(), 0);

    const QString longText(1023, QLatin1Char('w'));
    window->AddMessage(longText, 1);
    QTRY_VERIFY(bar->maximum() > 0);
    const int width =
        window->mmoMessages->fontMetrics().horizontalAdvance(QStringLiteral("2: ") + longText);
    QVERIFY2(bar->maximum() + window->mmoMessages->viewport()->width() >= width,
             qPrintable(QString::number(bar->maximum())));
}

void TestDebugOutput::scrolledAwayViewKeepsItsLines_data() {
    QTest::addColumn<bool>("newestAtTop");

    QTest::newRow("lines added at the top") << true;
    QTest::newRow("lines added at the bottom") << false;
}

// A user reading older lines is not pulled away by new ones, nor by the oldest being dropped.
void TestDebugOutput::scrolledAwayViewKeepsItsLines() {
    QFETCH(bool, newestAtTop);

    auto window = PlainWindow();
    window->SetNewestAtTop(newestAtTop);
    // The first 300 lines fill the window exactly, so each of the 50 added later also drops the
    // oldest one.
    window->SetLineCapacity(300);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    for (int i = 1; i <= 300; ++i) {
        window->AddMessage(QStringLiteral("line %1").arg(i), 1);
    }
    DebugMessageView *view = window->mmoMessages;
    QTRY_VERIFY(view->verticalScrollBar()->maximum() > 100);
    // Row 100 is away from both ends, so the view is not following the newest line in either
    // order.
    view->verticalScrollBar()->setValue(100);
    // The text is remembered, not the row, because the row number is what has to change.
    const QString firstInView = window->Lines().At(view->FirstRowInView());

    for (int i = 301; i <= 350; ++i) {
        window->AddMessage(QStringLiteral("line %1").arg(i), 1);
    }
    QCoreApplication::processEvents();
    // With the newest at the top the line moves from row 100 to row 150. At the bottom, 50 lines
    // dropped above it bring it from row 100 to row 50.
    QCOMPARE(window->Lines().At(view->FirstRowInView()), firstInView);
    // The scroll bar has to catch up with the row, or the next use of it would make the view jump.
    QTRY_COMPARE(view->verticalScrollBar()->value(), view->FirstRowInView());

    // Back at the newest end, the view follows again.
    view->verticalScrollBar()->setValue(newestAtTop ? 0 : view->verticalScrollBar()->maximum());
    window->AddMessage(QStringLiteral("newest"), 1);
    const QScrollBar *bar = view->verticalScrollBar();
    QTRY_COMPARE(bar->value(), newestAtTop ? bar->minimum() : bar->maximum());
    // Rows are counted as shown, so the newest line is row 0 in one order and the last row in the
    // other.
    QCOMPARE(window->Lines().At(newestAtTop ? 0 : window->Lines().Size() - 1),
             QStringLiteral("351: newest"));
}

void TestDebugOutput::selectAndCopy() {
    auto window = PlainWindow();
    window->SetNewestAtTop(true);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    RunSteps(*window, {"add 1 a", "add 1 b", "add 1 c", "add 1 d"});
    QCoreApplication::processEvents();
    DebugMessageView *view = window->mmoMessages;
    QWidget *area = view->viewport();
    // Has to match the height the view gives its rows, as the clicks below are aimed by it.
    const int rowHeight = view->fontMetrics().height() + 2;
    auto rowCentre = [rowHeight](int row) { return QPoint(20, row * rowHeight + rowHeight / 2); };

    // Known text beforehand, so that a copy that does nothing cannot pass with what an earlier
    // test left there.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // The rows are d, c, b and a from the top. A click on row 1 and a shifted click on row 2
    // select c and b.
    QTest::mouseClick(area, Qt::LeftButton, {}, rowCentre(1));
    QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, rowCentre(2));
    QCOMPARE(view->SelectedRows(), (std::pair<qsizetype, qsizetype>(1, 2)));
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("3: c\n2: b"));

    // The selection stays on its lines when a line comes in above them.
    window->AddMessage(QStringLiteral("e"), 1);
    QCOMPARE(view->SelectedText(), QStringLiteral("3: c\n2: b"));

    // The selection now lies on rows 2 and 3, since e came in above. Shift with Down extends it by
    // row 4, which is a.
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(view->SelectedText(), QStringLiteral("3: c\n2: b\n1: a"));
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), view->toPlainText());
    QCOMPARE(Lines(*window), (QStringList{"5: e", "4: d", "3: c", "2: b", "1: a"}));

    // Keys that edit a text area change nothing here.
    QTest::keyClicks(view, QStringLiteral("xyz"));
    QTest::keyClick(view, Qt::Key_Delete);
    QTest::keyClick(view, Qt::Key_Backspace);
    // The clipboard holds the whole list by now, so a paste that was accepted would show in the
    // comparison.
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Lines(*window), (QStringList{"5: e", "4: d", "3: c", "2: b", "1: a"}));
}

void TestDebugOutput::saveWritesOldestFirst() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("messages.txt"));
    auto window = PlainWindow();
    int asked = 0;
    // The answers are shared by all tests, and the function set below refers to locals of this
    // one. It has to be removed before they go, also when a check returns early.
    const auto restore = qScopeGuard([] { crv415::test::Answers().fileName = {}; });
    // Takes the place of the file dialog, so that the test runs without anyone there to answer it.
    crv415::test::Answers().fileName = [&](crv415::FileDialogKind kind, QWidget *parent,
                                           const QString &) {
        ++asked;
        // A failed QCOMPARE returns without a value, which a function that returns a QString
        // cannot do. An inner function without a result holds the checks.
        [&] {
            QCOMPARE(kind, crv415::FileDialogKind::SaveDebugLines);
            QCOMPARE(parent, window.get());
        }();
        // An empty name means that the dialog was cancelled, so the first request writes nothing
        // and the second gets the file.
        return asked == 1 ? QString() : fileName;
    };
    // Lines added under both orders, with a dropped to keep the capacity of 4, so the file can
    // match neither the view nor a simple list of all messages.
    RunSteps(*window, {"capacity 4", "top", "add 1 a", "add 1 b", "top", "add 1 c", "add 1 d",
                       "top", "add 1 e"});
    QCOMPARE(Lines(*window), (QStringList{"5: e", "4: d", "3: c", "2: b"}));

    // Cancelled: nothing written.
    window->btnSave->click();
    QCOMPARE(asked, 1);
    QVERIFY(!QFile::exists(fileName));

    window->btnSave->click();
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Oldest first although the view has the newest at the top, and with a line feed after the
    // last line too.
    QCOMPARE(file.readAll(), QByteArray("2: b\n3: c\n4: d\n5: e\n"));
}

void TestDebugOutput::saveFailureIsReported() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("missing/messages.txt"));
    QStringList shown;
    const auto restore = qScopeGuard([] {
        crv415::test::Answers().message = {};
        crv415::test::Answers().fileName = {};
    });
    crv415::test::Answers().message = [&shown](const QString &text, const QString &) {
        shown.append(text);
    };
    crv415::test::Answers().fileName = [&fileName](crv415::FileDialogKind, QWidget *,
                                                   const QString &) { return fileName; };
    auto window = PlainWindow();
    window->AddMessage(QStringLiteral("a"), 1);
    window->btnSave->click();

    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].startsWith(QStringLiteral("The messages could not be saved to ") + fileName +
                                 QStringLiteral(": ")),
             qPrintable(shown[0]));
    QVERIFY(!QFile::exists(fileName));
}

void TestDebugOutput::echoCopiesTheShownLines() {
    // A temporary file that is removed when it is closed, so nothing needs deleting afterwards.
    std::FILE *echo = std::tmpfile();
    QVERIFY(echo);
    crv415::SetDebugEcho(echo);
    // The counter runs for the whole program and other tests add to it, so only the difference is
    // compared.
    const uint64_t postedBefore = crv415::PostedDebugMessageCount();

    // Before the window exists: echoed at once, with the number and stamp it will get.
    PostDebugMessage(QStringLiteral("early"));
    auto window = std::make_unique<TfrmDebugMain>();
    window->SetShowTimestamps(false);
    PostDebugMessage(QStringLiteral("shown"));
    // Switched off, the message is neither shown nor echoed and takes no number, but it still
    // counts as posted.
    window->SetMessagesEnabled(false);
    PostDebugMessage(QStringLiteral("switched off"));
    window->SetMessagesEnabled(true);
    // Level 2 is above the level of 1, so this is not echoed either. It goes to the window
    // directly and does not count as posted.
    window->AddMessage(QStringLiteral("above the level"), 2);
    PostDebugMessage(QStringLiteral("two\nlines"));
    // The echo must let go of the file before it is read and closed, or a later message would be
    // written to a closed file.
    crv415::SetDebugEcho(nullptr);

    // The four posted are "early", "shown", "switched off" and the one with two lines.
    QCOMPARE(crv415::PostedDebugMessageCount() - postedBefore, 4U);
    std::rewind(echo);
    QByteArray written;
    char buffer[256];
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, echo)) {
        written.append(buffer, static_cast<qsizetype>(n));
    }
    std::fclose(echo);
    const QStringList echoed = QString::fromLocal8Bit(written).split(QLatin1Char('\n'));
    // Three echoed lines, each ending in a line feed, split into four parts with the last one
    // empty.
    QCOMPARE(echoed.size(), 4);
    QVERIFY(echoed[3].isEmpty());
    QVERIFY2(StampedLine(u':').match(echoed[0]).hasMatch(), qPrintable(echoed[0]));
    // The window was made with the newest at the top, so the earliest message is its last row. The
    // echoed line must equal it, stamp included.
    QCOMPARE(echoed[0], Lines(*window).last());
    QCOMPARE(echoed.mid(1, 2), (QStringList{"2: shown", "3: two lines"}));
}

void TestDebugOutput::floodWhileShown_data() {
    QTest::addColumn<bool>("newestAtTop");

    QTest::newRow("newest at top") << true;
    QTest::newRow("newest at the bottom") << false;
}

// A module printing 900 lines a repaint, past the capacity, with the window in view.
void TestDebugOutput::floodWhileShown() {
    QFETCH(bool, newestAtTop);
    constexpr int kCapacity = 2000;
    constexpr int kRepaints = 10;
    constexpr int kLinesPerRepaint = 900;

    auto window = PlainWindow();
    window->SetNewestAtTop(newestAtTop);
    window->SetLineCapacity(kCapacity);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    int number = 0;
    for (int repaint = 0; repaint < kRepaints; ++repaint) {
        for (int i = 0; i < kLinesPerRepaint; ++i) {
            // Goes through PostDebugMessage, the path of printed messages, and not straight to the
            // window.
            PostDebugMessage(QStringLiteral("sample %1").arg(++number));
        }
        QCoreApplication::processEvents();
    }

    constexpr int kTotal = kRepaints * kLinesPerRepaint;
    const QStringList lines = Lines(*window);
    QCOMPARE(lines.size(), kCapacity);
    const QString newest = QStringLiteral("%1: sample %1").arg(kTotal);
    const QString oldest = QStringLiteral("%1: sample %1").arg(kTotal - kCapacity + 1);
    QCOMPARE(newestAtTop ? lines.first() : lines.last(), newest);
    QCOMPARE(newestAtTop ? lines.last() : lines.first(), oldest);
    QTRY_COMPARE(window->lblDropped->text(),
                 QStringLiteral("7,000 oldest lines dropped; the window keeps 2,000"));

    // The newest line is in view, and painted: its row has text-coloured pixels.
    const QScrollBar *bar = window->mmoMessages->verticalScrollBar();
    // The range must be that of the lines kept, not of all the lines ever added.
    QTRY_COMPARE(bar->maximum(), kCapacity - bar->pageStep());
    QCOMPARE(bar->value(), newestAtTop ? bar->minimum() : bar->maximum());
    const QImage image = window->mmoMessages->viewport()->grab().toImage();
    const int rowHeight = window->mmoMessages->fontMetrics().height() + 2;
    const int rowsInView = image.height() / rowHeight;
    // The top edge of the newest row: the first row, or the last whole row that fits the view.
    const int newestTop = newestAtTop ? 0 : (rowsInView - 1) * rowHeight;
    int inked = 0;
    for (int y = newestTop; y < newestTop + rowHeight; ++y) {
        for (int x = 0; x < image.width() / 2; ++x) {
            // Counts dark pixels in the left half, where the text starts. The check rests on dark
            // text over a light background.
            inked += QColor(image.pixel(x, y)).value() < 128 ? 1 : 0;
        }
    }
    QVERIFY2(inked > 20, qPrintable(QString::number(inked)));
}

void TestDebugOutput::screenMatchesAFullRepaint_data() {
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<int>("capacity");
    // A line selected once a few lines are in: its band spans the row, past the text, and
    // moves with it.
    QTest::addColumn<bool>("select");

    QTest::newRow("newest at top") << QStringList{"top"} << 1000 << false;
    QTest::newRow("newest at the bottom") << QStringList{"bottom"} << 1000 << false;
    QTest::newRow("at the capacity, newest at top") << QStringList{"top"} << 30 << false;
    QTest::newRow("at the capacity, newest at the bottom") << QStringList{"bottom"} << 30 << false;
    QTest::newRow("switching, with lines dropped in view")
        << QStringList{"top", "bottom", "top", "bottom"} << 12 << false;
    QTest::newRow("switching, with a line selected")
        << QStringList{"top", "bottom"} << 1000 << true;
}

// What reaches the screen, where the view moves the earlier picture and paints only the new
// line, is what painting the whole view gives.
void TestDebugOutput::screenMatchesAFullRepaint() {
    QFETCH(QStringList, switches);
    QFETCH(int, capacity);
    QFETCH(bool, select);

    auto window = PlainWindow();
    window->SetLineCapacity(capacity);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QWidget *area = window->mmoMessages->viewport();
    // Compares two pictures of the same area: one taken from the screen, with whatever the moves
    // left there, and one that the view paints from scratch.
    auto screenMatches = [&] {
        // The repaint the last move asked for runs in the next turn of the event loop.
        QCoreApplication::processEvents();
        // The screen is captured for the whole window, so the message area is cut out at its place
        // within the window.
        const QRect inWindow(area->mapTo(window.get(), QPoint(0, 0)), area->size());
        const QImage screen = QGuiApplication::primaryScreen()
                                  ->grabWindow(window->winId())
                                  .toImage()
                                  .copy(inWindow)
                                  .convertToFormat(QImage::Format_RGB32);
        // Both pictures are brought to one format, so that the comparison is about pixels and not
        // about how they are stored.
        const QImage painted = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return screen == painted;
    };
    int number = 0;
    for (const QString &place : switches) {
        window->SetNewestAtTop(place == QLatin1String("top"));
        for (int i = 1; i <= 40; ++i) {
            window->AddMessage(QStringLiteral("line %1").arg(++number), 1);
            QCoreApplication::processEvents();
            // A few lines in one turn of the event loop as well, and a message of several
            // lines, which newest at top goes between lines in view.
            if (i % 10 == 0) {
                // Two lines before the event loop runs again, so the view has to move its picture
                // by more than one row at a time.
                window->AddMessage(QStringLiteral("line %1").arg(++number), 1);
                window->AddMessage(QStringLiteral("line %1").arg(++number), 1);
                QCoreApplication::processEvents();
                window->AddModuleOutput({QStringLiteral("out %1").arg(number + 1),
                                         QStringLiteral("out %1").arg(number + 2),
                                         QStringLiteral("out %1").arg(number + 3)});
                // The message took three numbers, and counting them keeps the text of later lines
                // in step with their number.
                number += 3;
                QCoreApplication::processEvents();
            }
            // The line half-way down the view, or the lowest while there are fewer.
            if (select && i == 2) {
                QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(5, area->height() / 2));
                // Makes sure that the click hit a line; otherwise the row would pass without
                // testing a selection.
                QVERIFY(window->mmoMessages->SelectedRows().first >= 0);
            }
            // Before the view is full, when it fills, and well after; with a selection, once
            // lines have moved it along.
            if (i == 3 || i == 21 || i == 40 || (select && i == 5)) {
                QVERIFY2(screenMatches(), qPrintable(QStringLiteral("after %1 lines").arg(number)));
            }
        }
    }
}

// Each row gives the raw bytes written to a stream, which stream it was, and the lines they
// become, each marked with the stream's name.
void TestDebugOutput::moduleOutputLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QStringList>("lines");

    // The line feed at the end closes the line and does not begin an empty one.
    QTest::newRow("one line") << QByteArray("hello\n") << false << QStringList{"[stdout] hello"};
    QTest::newRow("no line feed at the end is a line too")
        << QByteArray("a\nb") << false << QStringList{"[stdout] a", "[stdout] b"};
    // The CR is removed with the line feed, and the empty line in the middle is kept with nothing
    // after its mark.
    QTest::newRow("CR LF ends a line, an empty line stays")
        << QByteArray("a\r\n\nb\r\n") << true
        << QStringList{"[stderr] a", "[stderr] ", "[stderr] b"};
    // Two bytes make up one character here, so decoding them one by one would give two wrong ones.
    QTest::newRow("UTF-8 is decoded") << QByteArray("x = \xc2\xb5m\n") << false
                                      << QStringList{QStringLiteral("[stdout] x = \u00b5m")};
}

void TestDebugOutput::moduleOutputLines() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, error);
    QFETCH(QStringList, lines);

    QCOMPARE(crv415::ModuleOutputLines(bytes, error ? crv415::ModuleStream::Error
                                                    : crv415::ModuleStream::Output),
             lines);
}

// What a module prints with printf and on standard error shows between its DebugPrint
// messages in the order it was written, still reaches the terminal, and is not lost when the
// module faults right after; the program's own lines on standard error reach the terminal only.
void TestDebugOutput::moduleOutputIsCaptured() {
    QTemporaryFile terminal;
    QVERIFY(terminal.open());
    // Text still buffered belongs to the real output; flushed after the redirection it would end
    // up in the file.
    std::fflush(stdout);
    std::fflush(stderr);
    // Copies of the real descriptors, since the redirection below replaces both, and the test's
    // own report needs them back.
    const int savedOut = dup(STDOUT_FILENO);
    const int savedErr = dup(STDERR_FILENO);
    dup2(terminal.handle(), STDOUT_FILENO);
    dup2(terminal.handle(), STDERR_FILENO);
    // Started after the redirection, so that what the capture passes on goes to the file. The
    // result is only checked further down, once the descriptors are restored.
    const bool started = crv415::StartOutputCapture(crv415::PostModuleOutput);

    auto window = PlainWindow();
    // The services act on a main window, which posts DebugPrint's messages here.
    const crv415::test::MainWindowFixture main(crv415::test::MissingModule(), false);
    auto *run = reinterpret_cast<void (*)(void *)>(crv415::test::FixtureExport(
        crv415::test::FixtureModule(QStringLiteral("printing")), "Printing_Run"));
    // Written while no module call is running, so it must reach the terminal and not the window.
    std::fputs("the program's own line\n", stderr);
    // The module prints and then faults. What it had written by then must still be in the window.
    const auto fault = crv415::CallModule(run, &crv415::HostServices);
    std::fputs("another line of the program's\n", stderr);
    // An empty call right after the fault shows that the guard works again. The plus sign turns
    // the lambda into a plain function pointer.
    const auto next = crv415::CallModule(+[] {});
    // Kept as text now and compared later, because a check that failed here would return with the
    // output still redirected.
    const QStringList atBottom = Lines(*window);
    window->SetNewestAtTop(true);
    const QStringList atTop = Lines(*window);

    // Undone in the reverse order of setting up: first the capture, then the descriptors it was
    // started on.
    crv415::StopOutputCapture();
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedErr, STDERR_FILENO);
    close(savedOut);
    close(savedErr);

    QVERIFY(started);
    // The call has to end by a fault of the module, not by running into the time limit.
    QVERIFY(fault && !fault->timedOut);
    QVERIFY(!next);
    QCOMPARE(atBottom, (QStringList{"1: [stdout] out one", "2: print two", "3: [stdout] out three",
                                    "4: [stdout] out four, no line feed", "5: [stderr] err five"}));
    // "out three" and "out four" were captured together and form one message, so they keep their
    // reading order when the newest goes to the top.
    QCOMPARE(atTop, (QStringList{"5: [stderr] err five", "3: [stdout] out three",
                                 "4: [stdout] out four, no line feed", "2: print two",
                                 "1: [stdout] out one"}));
    // The redirected descriptors share the file's position, which is now behind the text, so
    // reading has to go back to the start.
    terminal.seek(0);
    const QByteArray passedOn = terminal.readAll();
    // Standard output and standard error each in order; how the two mix on one file is not.
    for (const char *written : {"out one\n", "out three\nout four, no line feed", "err five\n",
                                "the program's own line\n", "another line of the program's\n"}) {
        QVERIFY2(passedOn.contains(written), passedOn.constData());
    }
}

// A screen reader finds a list with one item per line, in the order shown, whose items stay
// with their lines when the order changes and report themselves gone when their line goes.
void TestDebugOutput::accessibleList() {
    auto window = PlainWindow();
    window->show();
    window->activateWindow();
    // Waits for the window to be active, as the focus asked about further down depends on it.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    RunSteps(*window, {"add 1 a", "out x|y", "add 1 b"});
    QCoreApplication::processEvents();

    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(window->mmoMessages);
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QVERIFY(!list->text(QAccessible::Name).isEmpty());
    // Reads the list the way a screen reader does, and checks on the way that each item knows its
    // role, its parent and its own index.
    auto itemTexts = [list] {
        QStringList texts;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface *item = list->child(i);
            [&] {
                QVERIFY(item);
                QCOMPARE(item->role(), QAccessible::ListItem);
                QCOMPARE(item->parent(), list);
                QCOMPARE(list->indexOfChild(item), i);
            }();
            // A missing item has already been reported above. The empty text lets the loop go on
            // without using a null pointer.
            texts.append(item ? item->text(QAccessible::Name) : QString());
        }
        return texts;
    };
    QCOMPARE(itemTexts(), Lines(*window));
    QCOMPARE(list->childCount(), 4);

    // The same item is held through the changes below. The order is oldest first, so it stands for
    // "1: a".
    QAccessibleInterface *oldest = list->child(0);
    const QRect rowOnScreen = oldest->rect();
    QVERIFY(!rowOnScreen.isEmpty());
    // The rectangle is in screen coordinates, and childAt takes the same, so the centre of an item
    // must lead back to it.
    QCOMPARE(list->childAt(rowOnScreen.center().x(), rowOnScreen.center().y()), oldest);
    QVERIFY(!oldest->state().selected);
    // The click needs a position within the viewport, so the point on the screen is converted
    // back.
    QTest::mouseClick(window->mmoMessages->viewport(), Qt::LeftButton, {},
                      window->mmoMessages->viewport()->mapFromGlobal(rowOnScreen.center()));
    QVERIFY(oldest->state().selected);
    QCOMPARE(list->focusChild(), oldest);

    RunSteps(*window, {"top"});
    QCOMPARE(itemTexts(), (QStringList{"4: b", "2: x", "3: y", "1: a"}));
    // The item follows its line from index 0 to index 3 and is not tied to the row it was first
    // asked for at.
    QCOMPARE(list->indexOfChild(oldest), 3);
    QCOMPARE(oldest->text(QAccessible::Name), QStringLiteral("1: a"));

    // The two lowest numbers go: a from the bottom and x from between b and y. The item held for a
    // must then say that it is no longer valid and have no index.
    RunSteps(*window, {"capacity 2"});
    QVERIFY(!oldest->isValid());
    QCOMPARE(list->indexOfChild(oldest), -1);
    QCOMPARE(itemTexts(), (QStringList{"4: b", "3: y"}));
}

QTEST_MAIN(TestDebugOutput)
#include "tst_debugoutput.moc"
