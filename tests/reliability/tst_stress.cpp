// A seeded random walk through the whole input space of the main window with the reference
// module loaded: presses, moves and releases of every button at any 32-bit position, on the
// drawing area and on the panels; Clear in the middle of drags; the algorithm, clear and debug
// shortcuts; every slider and check box; knot texts both typed and hostile; the Debug Output
// window. The window's invariants are checked after every event, and the picture is painted
// every few events so that the module runs through the services on whatever the walk left.
//
// CRV415_STRESS_SEED and CRV415_STRESS_EVENTS choose the walk. The seed is printed first, a
// broken invariant names the event, and the same two values replay the walk event for event
// (a crash too). The full run, from the build folder:
//
//   CRV415_STRESS_EVENTS=100000 QT_QPA_PLATFORM=offscreen bin/tst_stress
//
// with CRV415_STRESS_SEED=<n> added to try another walk.
#include "core/pointlist.h"
#include "core/shellvalue.h"
#include "debugoutput/tfrmdebugmain.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

using crv415::test::MainWindowFixture;

namespace {

constexpr uint64_t kDefaultSeed = 415;
// About 6 seconds in a Debug build under the sanitizers; the full 100 000 take 30 to 40.
constexpr int kDefaultEvents = 20000;

// Falls back to 415 when the variable is unset, empty, not a decimal number or too large for 64
// bits. A seed of 0 parses and is used as given, because the choice rests on ok and not on the
// value.
uint64_t SeedFromEnvironment() {
    bool ok = false;
    const qulonglong seed = qEnvironmentVariable("CRV415_STRESS_SEED").toULongLong(&ok);
    return ok ? seed : kDefaultSeed;
}

// Unset, non-numeric, zero and negative counts give the default of 20000, so a mistyped value
// cannot turn the walk into a run of no events that passes.
int EventsFromEnvironment() {
    bool ok = false;
    const int events = qEnvironmentVariableIntValue("CRV415_STRESS_EVENTS", &ok);
    return ok && events > 0 ? events : kDefaultEvents;
}

// The form of std::equal that takes both ends compares the lengths too, so lists of different
// sizes come out unequal instead of one being read past its end.
bool Same(const std::vector<TPoint> &a, const std::vector<TPoint> &b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](TPoint p, TPoint q) { return p.X == q.X && p.Y == q.Y; });
}

QString Text(QPoint p) {
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

// Sent to a panel as the toolkit delivers it: an event the panel ignores travels on to its
// parents, and must stop before it reaches the drawing area.
void SendMouse(QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    // The local position is also mapped to global coordinates, since a mouse event carries both
    // and they must agree for the widget it is sent to.
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, buttons,
                      modifiers);
    // sendEvent delivers before it returns, and the event stays owned by this stack frame. Callers
    // can therefore compare the window's state on the very next line, without running the event
    // loop.
    QCoreApplication::sendEvent(target, &event);
}

// Texts for the knot edit that its parser must survive.
const QStringList kHostileKnotTexts{
    QStringLiteral("2147483647,2147483647"),
    QStringLiteral("-2147483648 2147483647"),
    QStringLiteral("2147483648"),
    QStringLiteral("-2147483649"),
    QStringLiteral("99999999999999999999999999"),
    QStringLiteral("$FFFFFFFF,$7FFFFFFF,0x80000000,-0x1"),
    QStringLiteral("x,X,0x,$,-$1,+0X10"),
    QStringLiteral("\"1\"\"2\",\"3\",\"\"\"\""),
    QStringLiteral("\"unclosed, 1, 2"),
    QStringLiteral("\t1\n2\r3\x01 4\x1f,5"),
    QStringLiteral(",,,"),
    QStringLiteral("- + -- ++ 1- 1+"),
    QStringLiteral("007,0008,-0"),
    QString(),
};

// Drives the main window through one random event per Step. Each kind of event has a method that
// draws its own parameters, writes a description into event, performs it and compares the outcome
// with what the state beforehand predicts. An empty result means nothing was broken; other text
// names the broken rule. Choices depend on the window's current state as well as on the generator,
// so a replay needs the same start and the same events before it.
class StressWalk {
public:
    // Keeps references to the fixture and the Debug Output window, so both must outlive the walk.
    StressWalk(MainWindowFixture &w, TfrmDebugMain &debug, uint64_t seed)
        : w_(w), debug_(debug), random_(seed) {}

    // Runs one event; the text describes it, the result names a broken invariant.
    QString Step(QString &event);

private:
    // Gives 0 to count - 1. The count must be at least 1, as the distribution requires its lower
    // bound not to exceed its upper one; callers check for an empty list first.
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
    // Both ends are included, and low must not exceed high.
    int Between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }
    bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }

    QPoint Position();
    Qt::MouseButton Button();
    Qt::KeyboardModifiers Modifiers();
    QString KnotText();
    void EnsureActiveWindow();

    QString Press(QString &event);
    QString Move(QString &event);
    QString Release(QString &event);
    QString Clicks(QString &event);
    QString PanelClick(QString &event);
    QString Clear(QString &event);
    QString ChooseAlgorithm(QString &event);
    QString MoveSlider(QString &event);
    QString ToggleCheckBox(QString &event);
    QString ApplyKnots(QString &event);
    QString TypeKnots(QString &event);
    QString Debug(QString &event);
    QString Paint(QString &event);

    // Rules that must hold between any two events, whatever the last one was; Step runs it after
    // each event whose own check passed.
    QString Invariants() const;
    // Kept apart from Invariants: only Release and Clear call it, the two events whose outcome is
    // a new point count.
    QString PointsStatus() const;
    // The newest point within the pick radius of p, or -1.
    int32_t HitAt(QPoint p) const;

    MainWindowFixture &w_;
    TfrmDebugMain &debug_;
    // The only source of randomness in the walk. Adding, removing or reordering a draw anywhere
    // shifts all later draws, so a seed noted before such a change no longer leads to the same
    // events.
    std::mt19937_64 random_;
    // Clear since the last release: the release that follows may end a drag it cut short.
    bool clearedSinceRelease_ = false;
};

// Picks where a mouse event lands, in coordinates of the drawing surface. Two of the seven cases
// aim close to an existing point, because uniformly random positions would rarely hit one and
// drags would hardly ever start.
QPoint StressWalk::Position() {
    const QSize size = w_.surface()->size();
    const std::vector<int> extremes{INT_MIN, INT_MIN + 1, -1, 0, INT_MAX - 1, INT_MAX};
    // Keeps the low 32 bits of a 64-bit draw, so any int can come out, negative ones included.
    auto anyInt = [this] { return static_cast<int>(random_()); };
    switch (Pick(7)) {
    case 0:
    case 1: {
        if (w_->Points().points.empty()) {
            // With no points to aim at, the near-a-point case becomes an ordinary position from x
            // = 200 rightwards. The surface must be wider than 200 pixels, or Between would get a
            // reversed range. The braces also fix the order of the draws: X first, then Y.
            return {Between(200, size.width() - 1), Between(0, size.height() - 1)};
        }
        const TPoint &p =
            w_->Points().points[static_cast<size_t>(Pick(int(w_->Points().points.size())))];
        // Moves a coordinate by up to 4 either way, which gives both hits and near misses for a
        // small pick radius. The sum is formed in 64 bits because points may sit at the 32-bit
        // limits: 2147483647 + 3 would overflow an int, but here becomes 2147483650 and is clamped
        // back to 2147483647.
        const auto near = [this](int32_t v) {
            return static_cast<int>(
                std::clamp<int64_t>(int64_t{v} + Between(-4, 4), INT_MIN, INT_MAX));
        };
        return {near(p.X), near(p.Y)};
    }
    case 2:
        return {Between(200, size.width() - 1), Between(0, size.height() - 1)};
    // The 200 leftmost columns, which the ordinary positions of case 2 leave out.
    case 3:
        return {Between(0, 199), Between(0, size.height() - 1)};
    case 4:
        // Reaches up to 50 pixels beyond every edge, as happens when the mouse leaves the surface
        // with a button held.
        return {Between(-50, size.width() + 50), Between(-50, size.height() + 50)};
    case 5:
        return {anyInt(), anyInt()};
    default:
        // Each coordinate decides for itself whether to be extreme, so mixtures such as (INT_MIN,
        // 240) occur as well as true corners. The 6 must match the length of extremes.
        return {Chance(0.5) ? extremes[size_t(Pick(6))] : Between(0, size.width()),
                Chance(0.5) ? extremes[size_t(Pick(6))] : Between(0, size.height())};
    }
}

Qt::MouseButton StressWalk::Button() {
    // The left button is listed twice and so comes up in a third of the draws, the other four in a
    // sixth each. The 6 below must follow the length of this array.
    static const Qt::MouseButton buttons[] = {Qt::LeftButton,   Qt::LeftButton, Qt::RightButton,
                                              Qt::MiddleButton, Qt::BackButton, Qt::ForwardButton};
    return buttons[Pick(6)];
}

Qt::KeyboardModifiers StressWalk::Modifiers() {
    // Ctrl is part of two of the five entries, so about 40% of releases take the Ctrl branches in
    // Release, while the other 60% can still make the list grow.
    static const Qt::KeyboardModifiers modifiers[] = {
        Qt::NoModifier, Qt::ControlModifier, Qt::ShiftModifier,
        Qt::ControlModifier | Qt::ShiftModifier, Qt::AltModifier};
    return modifiers[Pick(5)];
}

// Makes a text for the knot edit: raw bytes, an entry of the fixed list, one overlong number, or,
// for two of the five draws, a plausible list of knots.
QString StressWalk::KnotText() {
    switch (Pick(5)) {
    case 0: {
        // Every byte becomes one character from U+0000 to U+00FF, control characters and NUL among
        // them. A length of 0 gives an empty text.
        QByteArray bytes(Between(0, 40), '\0');
        for (char &c : bytes) {
            c = static_cast<char>(Between(0, 255));
        }
        return QString::fromLatin1(bytes);
    }
    case 1:
        return kHostileKnotTexts[Pick(int(kHostileKnotTexts.size()))];
    case 2:
        // Now and then a megabyte of digits, of which the edit keeps what it can hold.
        if (Chance(0.02)) {
            return QString(1 << 20, QLatin1Char('7'));
        }
        // Ten nines are already 9999999999, more than the 2147483647 a 32-bit knot can hold, so
        // each text of this case is a single number out of range.
        return QString(Between(10, 200), QLatin1Char('9'));
    default: {
        static const QStringList separators{QStringLiteral(","), QStringLiteral(" "),
                                            QStringLiteral(", "), QStringLiteral(",,"),
                                            QStringLiteral("\t")};
        QStringList items;
        int value = Between(-20, 20);
        for (int i = Between(0, 20); i > 0; --i) {
            // Steps of -2 to 5 let the list mostly climb but sometimes fall, so the window is also
            // given knots out of order, and Invariants then checks that those it keeps do not
            // decrease.
            value += Between(-2, 5);
            // One item in twenty is an arbitrary 32-bit number. It does not replace value, so the
            // next item carries on from the ordinary sequence.
            items.append(QString::number(Chance(0.05) ? static_cast<int>(random_()) : value));
        }
        QString text;
        for (const QString &item : items) {
            // A separator follows the last item too. Starting from 4 with steps +2 and -1, the
            // text could be "6,5 " with its trailing blank.
            text += item + separators[Pick(int(separators.size()))];
        }
        return text;
    }
    }
}

// Keys reach the shortcuts only while a window of the program is active, as they do for a
// user; hiding the Debug Output window may leave none active.
void StressWalk::EnsureActiveWindow() {
    if (QApplication::activeWindow()) {
        return;
    }
    w_->activateWindow();
    if (!QTest::qWaitForWindowActive(w_.window.get())) {
        // Without an active window the key clicks that follow would miss their shortcuts and be
        // reported as faults of the window, so the run is aborted with the real reason.
        qFatal("the main window never became active");
    }
}

// Chooses one kind of event by weight, runs it, and then checks the invariants.
QString StressWalk::Step(QString &event) {
    // The first number is a weight, not a percentage; the weights add up to 89. A Move thus comes
    // up in 22 of 89 ordinary draws, a burst of clicks in 1 of 89. The mouse events lead by far
    // because drags need a press, moves and a release in between other events.
    static const std::vector<std::pair<int, QString (StressWalk::*)(QString &)>> kinds{
        {16, &StressWalk::Press},          {22, &StressWalk::Move},
        {16, &StressWalk::Release},        {4, &StressWalk::PanelClick},
        {1, &StressWalk::Clicks},          {1, &StressWalk::Clear},
        {4, &StressWalk::ChooseAlgorithm}, {8, &StressWalk::MoveSlider},
        {3, &StressWalk::ToggleCheckBox},  {5, &StressWalk::ApplyKnots},
        {2, &StressWalk::TypeKnots},       {2, &StressWalk::Debug},
        {5, &StressWalk::Paint},
    };
    // Summed from the table, so a new row or a changed weight needs no second edit.
    static const int total = [] {
        int sum = 0;
        for (const auto &kind : kinds) {
            sum += kind.first;
        }
        return sum;
    }();
    // Clear lands in the middle of drags far more often than chance alone would have it.
    auto run = &StressWalk::Clear;
    // Chance is asked only while a drag is on, so outside drags no draw is spent here. During a
    // drag, 3% of the steps keep the Clear preset above; the rest go through the table, where
    // Clear can still come up.
    if (w_->Points().draggedIndex == -1 || !Chance(0.03)) {
        // Walks the table, taking off each weight until the draw falls inside one. A choice of 40
        // passes Press (40 - 16 = 24) and Move (24 - 22 = 2), then stops at Release because 2 <
        // 16.
        int choice = Pick(total);
        for (const auto &kind : kinds) {
            run = kind.second;
            if (choice < kind.first) {
                break;
            }
            choice -= kind.first;
        }
    }
    const QString problem = (this->*run)(event);
    // The event's own finding comes first, as it says more than a general rule broken by the same
    // fault.
    return problem.isEmpty() ? Invariants() : problem;
}

QString StressWalk::Press(QString &event) {
    const QPoint at = Position();
    const Qt::MouseButton button = Button();
    const Qt::KeyboardModifiers modifiers = Modifiers();
    event = QStringLiteral("press %1 at %2 with modifiers %3")
                .arg(int(button))
                .arg(Text(at))
                .arg(int(modifiers));
    // Worked out before the event is sent, from the points as they are now; the window's own
    // answer is then compared with this separate calculation.
    const int32_t hit = HitAt(at);
    const int32_t before = w_->Points().draggedIndex;
    if (Chance(0.1)) {
        // The second press of a double click, which the toolkit delivers as its own event.
        event.prepend(QStringLiteral("double-click "));
        // SendMouse does not touch the fixture's held buttons, so the button is added here;
        // otherwise the event would report a press of a button that is not among those down.
        w_.held |= button;
        SendMouse(w_.surface(), QEvent::MouseButtonDblClick, at, button, w_.held, modifiers);
    } else {
        w_.press(at, modifiers, button);
    }
    // A press on a point takes it up, even when another one was being dragged; a press that misses
    // leaves the drag as it was. With index 2 dragged, a hit on 4 gives 4 and a miss gives 2.
    // Button and modifiers play no part.
    const int32_t expected = hit != -1 ? hit : before;
    if (w_->Points().draggedIndex != expected) {
        return QStringLiteral("dragged index %1, expected %2")
            .arg(w_->Points().draggedIndex)
            .arg(expected);
    }
    return QString();
}

QString StressWalk::Move(QString &event) {
    const QPoint to = Position();
    const Qt::KeyboardModifiers modifiers = Modifiers();
    event = QStringLiteral("move to %1 with modifiers %2").arg(Text(to)).arg(int(modifiers));
    // A copy, not a reference, since the comparison below needs the list as it was before the
    // move.
    const std::vector<TPoint> before = w_->Points().points;
    w_.move(to, modifiers);
    // The status shows the position in full, even at the 32-bit limits, so the expected text is
    // built from the unclamped coordinates.
    const QString cursor = QStringLiteral(" Cursor: %1, %2").arg(to.x()).arg(to.y());
    if (w_->StatusText(2) != cursor) {
        return QStringLiteral("status panel 2 reads \"%1\"").arg(w_->StatusText(2));
    }
    const int32_t dragged = w_->Points().draggedIndex;
    if (dragged == -1) {
        return Same(w_->Points().points, before) ? QString()
                                                 : QStringLiteral("a plain move changed points");
    }
    // During a drag the point must land exactly on the mouse position, with no offset kept from
    // where it was grabbed and no clamping to the surface.
    const TPoint &p = w_->Points().points[size_t(dragged)];
    if (p.X != to.x() || p.Y != to.y()) {
        return QStringLiteral("the dragged point is at %1").arg(Text(QPoint(p.X, p.Y)));
    }
    return QString();
}

// Predicts the list from four facts taken beforehand: whether a drag was on, whether Ctrl is held,
// the old points, and whether a Clear came since the last release. No press is needed first: any
// button released without a drag and without Ctrl appends a point.
QString StressWalk::Release(QString &event) {
    const QPoint at = Position();
    const Qt::MouseButton button = Button();
    const Qt::KeyboardModifiers modifiers = Modifiers();
    event = QStringLiteral("release %1 at %2 with modifiers %3")
                .arg(int(button))
                .arg(Text(at))
                .arg(int(modifiers));
    const std::vector<TPoint> before = w_->Points().points;
    const size_t count = before.size();
    const bool dragging = w_->Points().draggedIndex != -1;
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    // Read and reset before the release is sent, so the looser rule below covers just the first
    // release after a Clear.
    const bool cleared = clearedSinceRelease_;
    clearedSinceRelease_ = false;
    w_.release(at, modifiers, button);
    if (w_->Points().draggedIndex != -1) {
        return QStringLiteral("a release left the drag on");
    }
    const std::vector<TPoint> &points = w_->Points().points;
    // The size after an append: one more, or unchanged once the list is at its limit.
    const size_t added = std::min<size_t>(count + 1, crv415::kMaxPoints);
    bool expected = false;
    if (dragging) {
        // Releasing a drag keeps the number of points, and with Ctrl it removes one: 5 points
        // become 4. Only the count is compared here.
        expected = points.size() == (ctrl ? count - 1 : count);
    } else if (ctrl) {
        expected = Same(points, before);
    } else if (cleared) {
        // Which of the two happens depends on whether the Clear interrupted a drag, which is not
        // recorded, so both counts are accepted. With an empty list, 0 and 1 both pass.
        expected = points.size() == count || points.size() == added;
    } else {
        // Appended where the mouse was released; at the limit the oldest point goes.
        std::vector<TPoint> appended = before;
        appended.push_back(TPoint{at.x(), at.y()});
        if (appended.size() > size_t(crv415::kMaxPoints)) {
            appended.erase(appended.begin());
        }
        // Compares whole lists, so a point added in the wrong place or a disturbed order fails
        // even when the count is right.
        expected = Same(points, appended);
    }
    if (!expected) {
        return QStringLiteral("%1 points after a release, %2 before").arg(points.size()).arg(count);
    }
    return PointsStatus();
}

// A burst of clicks, long enough now and then to fill the list to its limit and beyond.
QString StressWalk::Clicks(QString &event) {
    const int count = Between(1, 80);
    // Press and Release each draw their own position and button, so the two halves of a click may
    // lie far apart. The general invariants wait until Step regains control after the whole burst.
    for (int i = 0; i < count; ++i) {
        QString press;
        QString release;
        QString problem = Press(press);
        if (problem.isEmpty()) {
            problem = Release(release);
        }
        if (!problem.isEmpty()) {
            // Only the failing pair is described. If the press already failed, no release was sent
            // and its part stays empty.
            event =
                QStringLiteral("click %1 of %2: %3; %4").arg(i + 1).arg(count).arg(press, release);
            return problem;
        }
    }
    event = QStringLiteral("%1 clicks").arg(count);
    return QString();
}

QString StressWalk::PanelClick(QString &event) {
    std::vector<QWidget *> panels{
        w_.controls.pnlControls, w_.controls.barStatus, w_.controls.parameters.lblTShellCount,
        w_.controls.parameters.lblDisplayedShells0_, w_.controls.statusPanels[1]};
    // The knot panel and its label can be clicked only while they show, so they join the
    // candidates then.
    if (w_.controls.knots.pnlKnots->isVisible()) {
        panels.push_back(w_.controls.knots.pnlKnots);
        panels.push_back(w_.controls.knots.lblKnot);
    }
    QWidget *panel = panels[size_t(Pick(int(panels.size())))];
    const QPoint at(Between(0, panel->width() - 1), Between(0, panel->height() - 1));
    const Qt::MouseButton button = Button();
    const Qt::KeyboardModifiers modifiers = Modifiers();
    event =
        QStringLiteral("click %1 on %2 at %3").arg(int(button)).arg(panel->objectName(), Text(at));
    const std::vector<TPoint> before = w_->Points().points;
    // The index is compared with its old value and not with -1, because a drag on the surface may
    // be in progress while the panel is clicked.
    const int32_t dragged = w_->Points().draggedIndex;
    SendMouse(panel, QEvent::MouseButtonPress, at, button, button, modifiers);
    SendMouse(panel, QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
    if (!Same(w_->Points().points, before) || w_->Points().draggedIndex != dragged) {
        return QStringLiteral("a click on a panel reached the drawing area");
    }
    return QString();
}

QString StressWalk::Clear(QString &event) {
    // Waiting for the window may repaint, and a repaint may lengthen the knots.
    EnsureActiveWindow();
    // Snapshots of what Clear must leave alone: the knot text, the stored knots and the messages.
    // They are compared once the points are gone.
    const QString knotText = w_.controls.knots.editKnot->text();
    const QString messages = debug_.mmoMessages->toPlainText();
    const std::vector<int32_t> knots = w_->Knots().knots;
    const QLatin1String during(w_->Points().draggedIndex != -1 ? " during a drag" : "");
    // The widgets that claim Ctrl+Del for themselves, where a user can reach
    // them.
    std::vector<QWidget *> targets{w_.window.get()};
    if (w_.controls.knots.editKnot->isVisible() && w_.controls.knots.editKnot->isEnabled()) {
        targets.push_back(w_.controls.knots.editKnot);
    }
    if (debug_.isVisible()) {
        targets.push_back(debug_.mmoMessages);
    }
    if (Chance(0.3)) {
        event = QStringLiteral("File > Clear") + during;
        w_.controls.actFileClear->trigger();
    } else {
        QWidget *target = targets[size_t(Pick(int(targets.size())))];
        event = QStringLiteral("Ctrl+Del on %1").arg(target->objectName()) + during;
        // In a text widget Ctrl+Del normally deletes up to the end of a word. Aimed at the knot
        // edit or the messages, it must clear the points and leave the text as it is.
        QTest::keyClick(target, Qt::Key_Delete, Qt::ControlModifier);
    }
    // Set whether or not a drag was on, and before the checks. It makes the next Release accept
    // either outcome.
    clearedSinceRelease_ = true;
    if (!w_->Points().points.empty() || w_->Points().draggedIndex != -1) {
        return QStringLiteral("Clear left %1 points, dragged index %2")
            .arg(w_->Points().points.size())
            .arg(w_->Points().draggedIndex);
    }
    if (w_.controls.knots.editKnot->text() != knotText || w_->Knots().knots != knots) {
        return QStringLiteral("Clear touched the knots");
    }
    if (debug_.mmoMessages->toPlainText() != messages) {
        return QStringLiteral("Ctrl+Del edited the messages");
    }
    return PointsStatus();
}

QString StressWalk::ChooseAlgorithm(QString &event) {
    const int number = Between(1, 6);
    event = QStringLiteral("Ctrl+%1").arg(number);
    EnsureActiveWindow();
    // The digit key codes are consecutive, so Key_0 + 3 is Key_3. Shortcuts count from 1 but items
    // and routines from 0, hence the number - 1 below.
    QTest::keyClick(w_.window.get(), Qt::Key(Qt::Key_0 + number), Qt::ControlModifier);
    const QList<QAction *> items = w_->Algorithms().Items();
    for (int i = 0; i < items.size(); ++i) {
        // Requires the chosen item to be checked and each of the others to be unchecked, so two
        // marks at once fail as well as none.
        if (items[i]->isChecked() != (i == number - 1)) {
            return QStringLiteral("the check mark is not on item %1").arg(number - 1);
        }
    }
    // Comparing with a filled optional also fails when no routine is chosen at all.
    if (w_->Host().ChosenRoutine() != std::optional<size_t>(number - 1)) {
        return QStringLiteral("the routine of item %1 is not selected").arg(number - 1);
    }
    return QString();
}

// Has no check of its own: the value labels and the shell slider's maximum, which follows the T
// count, are verified by Invariants right after it.
QString StressWalk::MoveSlider(QString &event) {
    QSlider *sliders[] = {w_.controls.parameters.sliderTCount, w_.controls.parameters.sliderTShell,
                          w_.controls.parameters.sliderKCount, w_.controls.parameters.sliderDegree};
    QSlider *slider = sliders[Pick(4)];
    static const QAbstractSlider::SliderAction actions[] = {
        QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderSingleStepSub,
        QAbstractSlider::SliderPageStepAdd,   QAbstractSlider::SliderPageStepSub,
        QAbstractSlider::SliderToMinimum,     QAbstractSlider::SliderToMaximum};
    switch (Pick(3)) {
    case 0: {
        // Mostly up to 5 beyond either end, sometimes any int at all. The slider bounds what
        // setValue is given, so the text in event may name a value it did not take.
        const int value = Chance(0.1) ? static_cast<int>(random_())
                                      : Between(slider->minimum() - 5, slider->maximum() + 5);
        event = QStringLiteral("%1 set to %2").arg(slider->objectName()).arg(value);
        slider->setValue(value);
        break;
    }
    case 1: {
        const int action = Pick(6);
        event = QStringLiteral("%1 action %2").arg(slider->objectName()).arg(int(actions[action]));
        slider->triggerAction(actions[action]);
        break;
    }
    default: {
        static const Qt::Key keys[] = {Qt::Key_Left,     Qt::Key_Right, Qt::Key_PageUp,
                                       Qt::Key_PageDown, Qt::Key_Home,  Qt::Key_End};
        const Qt::Key key = keys[Pick(6)];
        event = QStringLiteral("%1 key %2").arg(slider->objectName()).arg(int(key));
        QTest::keyClick(slider, key);
        break;
    }
    }
    return QString();
}

QString StressWalk::ToggleCheckBox(QString &event) {
    QCheckBox *boxes[] = {w_.controls.parameters.chkDisplayShells,
                          w_.controls.parameters.chkEPContinuity,
                          w_.controls.parameters.chkDisplyPolyline};
    QCheckBox *box = boxes[Pick(3)];
    event = QStringLiteral("click %1").arg(box->objectName());
    const bool before = box->isChecked();
    // click() does nothing on a disabled box, so the check below also demands that all three boxes
    // stay enabled.
    box->click();
    return box->isChecked() != before ? QString() : QStringLiteral("the box did not change");
}

QString StressWalk::ApplyKnots(QString &event) {
    const QString text = KnotText();
    w_.controls.knots.editKnot->setText(text);
    // Read back because the edit may keep less than it was given. Comparing with the original text
    // would mistake that shortening for a rewrite by the knot code.
    const QString kept = w_.controls.knots.editKnot->text();
    const int how = Pick(3);
    event = QStringLiteral("knots applied by way %1 from %2 characters: %3")
                .arg(how)
                .arg(text.size())
                .arg(text.left(80));
    switch (how) {
    case 0:
        w_.controls.knots.btnSetKnots->click();
        break;
    case 1:
        // Enter reaches the edit only while it shows and takes keys.
        if (w_.controls.knots.editKnot->isVisible() && w_.controls.knots.editKnot->isEnabled()) {
            QTest::keyClick(w_.controls.knots.editKnot, Qt::Key_Return);
        }
        break;
    default:
        // Calls the handler directly, so the knots are parsed even while the button or the edit is
        // hidden or disabled.
        w_->Knots().btnSetKnotsClick();
        break;
    }
    const QString after = w_.controls.knots.editKnot->text();
    // Unchanged text passes without a closer look: the input may not have been applied, or may
    // already have had its final form.
    if (after == kept) {
        return QString();
    }
    QStringList values;
    for (int32_t knot : w_->Knots().knots) {
        values.append(QString::number(knot));
    }
    // A rewritten edit must hold exactly the stored knots, joined by commas without blanks: knots
    // 0, 0, 1 must read "0,0,1".
    if (after != values.join(QLatin1Char(','))) {
        return QStringLiteral("the edit was rewritten to \"%1\", not to the knots kept")
            .arg(after.left(80));
    }
    return QString();
}

QString StressWalk::TypeKnots(QString &event) {
    // A user types only into the edit while it shows and takes keys.
    if (!w_.controls.knots.editKnot->isVisible() || !w_.controls.knots.editKnot->isEnabled()) {
        event = QStringLiteral("no typing: the knot edit is hidden or disabled");
        return QString();
    }
    QString typed;
    for (int i = Between(1, 12); i > 0; --i) {
        // Printable ASCII from blank to tilde, so most keys typed are ones the filter has to
        // refuse.
        typed += QChar(Between(32, 126));
    }
    event = QStringLiteral("typed \"%1\" into the knot edit").arg(typed);
    const QString before = w_.controls.knots.editKnot->text();
    QTest::keyClicks(w_.controls.knots.editKnot, typed);
    if (Chance(0.5)) {
        QTest::keyClick(w_.controls.knots.editKnot, Qt::Key_Return);
    }
    // Typing adds only what the filter passes, and Enter's rewrite keeps only digits.
    const auto refused = [](const QString &text) {
        static const QString allowed = QStringLiteral("0123456789 ,-");
        return std::count_if(text.begin(), text.end(),
                             [](QChar c) { return !allowed.contains(c); });
    };
    const QString after = w_.controls.knots.editKnot->text();
    // Counts are compared instead of demanding zero, because ApplyKnots sets texts that may
    // already contain refused characters. An edit holding "x,X" starts with two, and typing must
    // not make it three.
    if (refused(after) > refused(before)) {
        return QStringLiteral("the key filter let a character through: \"%1\"").arg(after);
    }
    return QString();
}

// A fifth of the calls clear the messages; of the rest a fifth use the close box, which leaves 64%
// for the Ctrl+T toggle. Clear is clicked even while the window is hidden.
QString StressWalk::Debug(QString &event) {
    if (Chance(0.2)) {
        event = QStringLiteral("Debug Output: Clear");
        debug_.btnClear->click();
        return debug_.messageCount == 0 ? QString() : QStringLiteral("messages still counted");
    }
    if (Chance(0.2)) {
        // The close box only hides the window and leaves the check mark as it was.
        event = QStringLiteral("Debug Output: close box");
        const bool marked = w_.controls.actDebugToggleOutput->isChecked();
        debug_.close();
        if (debug_.isVisible() || w_.controls.actDebugToggleOutput->isChecked() != marked) {
            return QStringLiteral("the close box did more than hide the window");
        }
        return QString();
    }
    event = QStringLiteral("Ctrl+T");
    EnsureActiveWindow();
    QTest::keyClick(w_.window.get(), Qt::Key_T, Qt::ControlModifier);
    // Holds after the shortcut, not at all times: the close box can leave the window hidden with
    // the mark still set. The next Ctrl+T must then take the mark off, and the window stays
    // hidden.
    if (debug_.isVisible() != w_.controls.actDebugToggleOutput->isChecked()) {
        return QStringLiteral("the Debug Output window does not follow its check mark");
    }
    return QString();
}

// Reaches the painting code in three ways: through whatever the event loop has queued, by an
// immediate repaint, and by a grab into an image. Any state the drawing module upset shows up in
// the Invariants call that follows.
QString StressWalk::Paint(QString &event) {
    switch (Pick(3)) {
    case 0:
        event = QStringLiteral("pending events");
        QCoreApplication::processEvents();
        break;
    case 1:
        event = QStringLiteral("repaint");
        w_.surface()->repaint();
        break;
    default:
        event = QStringLiteral("grab");
        w_.grabSurface();
        break;
    }
    return QString();
}

// Returns the first broken rule, or an empty text. It only reads, so running it does not alter the
// walk.
QString StressWalk::Invariants() const {
    const std::vector<TPoint> &points = w_->Points().points;
    if (points.size() > size_t(crv415::kMaxPoints)) {
        return QStringLiteral("%1 points").arg(points.size());
    }
    const int32_t dragged = w_->Points().draggedIndex;
    // -1 stands for no drag, and with an empty list it is the only value accepted. The size is
    // converted to a signed type because -1 compared with an unsigned size would count as a huge
    // number.
    if (dragged < -1 || dragged >= int64_t(points.size())) {
        return QStringLiteral("dragged index %1 with %2 points").arg(dragged).arg(points.size());
    }
    // Equal neighbours pass; only a knot smaller than the one before it fails.
    if (!std::is_sorted(w_->Knots().knots.begin(), w_->Knots().knots.end())) {
        return QStringLiteral("the knots decrease");
    }
    bool lowOk = false;
    bool highOk = false;
    // The range is taken from the labels themselves, and toInt reports failure for text that is no
    // number or does not fit an int.
    const int32_t low = w_.controls.parameters.lblDisplayedShells0_->text().toInt(&lowOk);
    const int32_t high = w_.controls.parameters.lblDisplayedShells1_->text().toInt(&highOk);
    if (!lowOk || !highOk) {
        return QStringLiteral("the shell range labels hold no integers");
    }
    const QSlider *shell = w_.controls.parameters.sliderTShell;
    // Uses the program's own formula and formatting, so this finds a label that was not refreshed
    // after the slider or the range changed; it does not test the formula itself.
    const QString value =
        crv415::FormatShellValue(crv415::ShellValue(shell->value(), shell->maximum(), low, high));
    if (w_.controls.parameters.lblTShellCount->text() != value) {
        return QStringLiteral("the shell label reads %1, not %2")
            .arg(w_.controls.parameters.lblTShellCount->text(), value);
    }
    const int t = w_.controls.parameters.sliderTCount->value();
    // Below 20 T values the maximum is one less than the count, from 20 on it equals it: 19 gives
    // 18, 20 gives 20.
    if (shell->maximum() != (t < 20 ? t - 1 : t)) {
        return QStringLiteral("shell maximum %1 with %2 T values").arg(shell->maximum()).arg(t);
    }
    if (w_.controls.parameters.lblTValueCount->text() != QString::number(t) ||
        w_.controls.parameters.lblKCount->text() !=
            QString::number(w_.controls.parameters.sliderKCount->value()) ||
        w_.controls.parameters.lblDegreeCount->text() !=
            QString::number(w_.controls.parameters.sliderDegree->value())) {
        return QStringLiteral("a value label does not show its slider");
    }
    // Enabled and checked must be opposites, so equal values mean the edit failed to follow the
    // box.
    if (w_.controls.knots.editKnot->isEnabled() ==
        w_.controls.parameters.chkEPContinuity->isChecked()) {
        return QStringLiteral("the knot edit does not follow Endpoint Continuity");
    }
    return QString();
}

QString StressWalk::PointsStatus() const {
    const QString expected = QStringLiteral(" Points: %1").arg(w_->Points().points.size());
    if (w_->StatusText(1) != expected) {
        return QStringLiteral("status panel 1 reads \"%1\"").arg(w_->StatusText(1));
    }
    return QString();
}

// A separate calculation of which point a press should take up, searching from the end so that the
// newest wins where several overlap.
int32_t StressWalk::HitAt(QPoint p) const {
    // The difference is formed in 64 bits, where even INT_MAX - INT_MIN fits, and returned as a
    // magnitude.
    const auto distance = [](int64_t a, int64_t b) { return uint64_t(a > b ? a - b : b - a); };
    // A negative pick radius acts as its magnitude; INT_MIN becomes 2147483648, which an int could
    // not hold.
    const uint64_t radius = distance(w_->Points().hitRadius, 0);
    // The index is signed so that the loop can end below 0, and an empty list starts at -1 and is
    // skipped.
    for (auto i = int64_t(w_->Points().points.size()) - 1; i >= 0; --i) {
        const TPoint &q = w_->Points().points[size_t(i)];
        const uint64_t dx = distance(q.X, p.x());
        // The two comparisons with the radius come before the squares, which could otherwise
        // overflow for distant points. With radius 3, an offset of (2, 2) hits since 8 <= 9, and
        // (3, 1) misses since 10 > 9.
        const uint64_t dy = distance(q.Y, p.y());
        // Each square is below 2^62 once the distance is within the radius.
        if (dx <= radius && dy <= radius && dx * dx + dy * dy <= radius * radius) {
            return int32_t(i);
        }
    }
    return -1;
}

} // namespace

class TestStress : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void randomWalk();
};

void TestStress::initTestCase() {
    // Keeps number formatting independent of the machine's language settings, as the checks
    // compare label texts and read numbers back from them.
    QLocale::setDefault(QLocale::c());
}

void TestStress::randomWalk() {
    const uint64_t seed = SeedFromEnvironment();
    const int events = EventsFromEnvironment();
    qInfo("stress walk: CRV415_STRESS_SEED=%llu CRV415_STRESS_EVENTS=%d",
          static_cast<unsigned long long>(seed), events);

    MainWindowFixture w(QStringLiteral(CRV415_REFERENCE_MODULE));
    // Loading the module must raise no message; a walk without its module would exercise far less.
    QCOMPARE(w.capture.messages, QStringList());
    // As the program does it: the Debug Output window after the main window.
    TfrmDebugMain debug;
    StressWalk walk(w, debug, seed);
    for (int i = 0; i < events; ++i) {
        QString event;
        const QString problem = walk.Step(event);
        if (!problem.isEmpty()) {
            // QFAIL leaves the function, so the walk ends at the first broken rule instead of
            // piling up follow-up errors on a damaged state.
            QFAIL(qPrintable(
                QStringLiteral("seed %1, event %2 (%3): %4").arg(seed).arg(i).arg(event, problem)));
        }
    }
    // Paints once more, since the last events may not have been followed by a repaint, and only
    // then exits through the menu action as a user would.
    w.grabSurface();
    w.controls.actFileExit->trigger();
    QVERIFY(!w->isVisible());
}

// Creates the QApplication that the widgets, shortcuts and window activation need.
QTEST_MAIN(TestStress)
#include "tst_stress.moc"
