/*
 * Builds the main window's whole tree of controls, menus and actions, and can find the same tree
 * again from outside. SetupLayout creates every object under a Qt parent, which owns it, and keeps
 * a plain pointer to it in the struct. Inside the parameter panels the controls stand at fixed
 * pixel positions, while layouts stack those panels, place the knot bar and fill the status bar.
 * FoundIn fills a second struct by looking each control up by object name and type, so it needs a
 * window that SetupLayout has already run on. The names given in the two functions must therefore
 * stay the same, letter for letter.
 */
#include "ui/frmcrv415layout.h"

#include "core/parameterranges.h"
#include "ui/aboutbox.h"
#include "ui/moduleguide.h"
#include "ui/slideraccessible.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QVBoxLayout>

#include <limits>

namespace crv415 {

namespace {

// The column is 200 pixels wide and its raised frame takes one pixel on each side, which leaves
// 198 for a sub-panel.
constexpr int kSubPanelWidth = 198;
constexpr int kLabelHeight = 17;
// The status bar keeps 3 pixels above its panels and 2 below. A panel of fixed width and
// height is left where it is when its text changes; any other makes every text change (the
// cursor position on each mouse move) lay out and repaint the whole status bar.
constexpr int kStatusPanelHeight = kStatusBarHeight - 5;

// A panel keeps presses to itself: an ignored mouse event must not fall
// through to the drawing area behind it and add a control point there. Nor
// does it take the drawing area's cursor (the hand over a point): its
// controls show their own.
QFrame *NewPanel(QWidget *parent, const char *name) {
    auto *panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setAttribute(Qt::WA_NoMousePropagation);
    panel->setCursor(Qt::ArrowCursor);
    // Without a background of its own the panel would let the surface behind it show through.
    panel->setAutoFillBackground(true);
    return panel;
}

// The fixed size keeps the column's layout from stretching or squeezing a panel whose children
// stand at fixed positions.
QFrame *NewSubPanel(QWidget *parent, const char *name, int height) {
    QFrame *panel = NewPanel(parent, name);
    panel->setFixedSize(kSubPanelWidth, height);
    return panel;
}

// A width of 0 means up to the panel's right edge: a label at x = 75 gets 198 - 75 = 123 pixels,
// one at x = 166 gets 32.
QLabel *NewLabel(QWidget *parent, const char *name, const QString &text, int x, int y,
                 int width = 0) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Value labels change their text at run time and get the room they need
    // up front, since nothing lays them out again.
    label->setGeometry(x, y, width > 0 ? width : kSubPanelWidth - x, kLabelHeight);
    return label;
}

// Scale labels under a slider: left end, middle and right end.
void NewScale(QWidget *parent, QLabel *&left, const char *leftName, QLabel *&middle,
              const char *middleName, QLabel *&right, const char *rightName, const QString &low,
              const QString &mid, const QString &high, int y) {
    // The three boxes span 8 to 98, 53 to 143 and 102 to 192. The left and middle ones overlap,
    // but each text is aligned to its own end or centre, so short texts stay apart. Long ones
    // would run into each other.
    constexpr int kWidth = 90;
    left = NewLabel(parent, leftName, low, 8, y, kWidth);
    left->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    middle = NewLabel(parent, middleName, mid, 98 - kWidth / 2, y, kWidth);
    middle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    right = NewLabel(parent, rightName, high, kSubPanelWidth - 6 - kWidth, y, kWidth);
    right->setAlignment(Qt::AlignRight | Qt::AlignTop);
}

// label shows the slider's value. A reader asks for the slider's interface as soon as its value
// is first set, so the slider is read as its label from the start.
QSlider *NewSlider(QWidget *parent, const char *name, QLabel *label, int x, int y, int height,
                   int minimum, int maximum, int position, int tickInterval) {
    auto *slider = new QSlider(Qt::Horizontal, parent);
    ReadSliderAs(slider, label);
    slider->setObjectName(QString::fromLatin1(name));
    // The slider is as wide as the column, 200, while its sub-panel is 198, so the panel clips the
    // two pixels that stick out.
    slider->setGeometry(x, y, kColumnWidth, height);
    // The range has to come before the value, because a slider cuts its value to the range it has
    // at the time. Under the default range of 0 to 99 a starting position of 100 would become 99
    // and stay there.
    slider->setRange(minimum, maximum);
    slider->setValue(position);
    slider->setSingleStep(1);
    // The arrow keys move the slider by one position, the page keys by two.
    slider->setPageStep(2);
    slider->setTickPosition(QSlider::NoTicks);
    slider->setTickInterval(tickInterval);
    return slider;
}

QCheckBox *NewCheckBox(QWidget *parent, const char *name, const QString &text, int x, int y,
                       int width, int height, bool checked) {
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(x, y, width, height);
    box->setChecked(checked);
    return box;
}

// The window owns the action, and an empty key sequence leaves it without a shortcut. The caller
// still has to put it in a menu and connect it.
QAction *NewAction(QMainWindow *window, const char *name, const QString &caption,
                   const QKeySequence &shortcut) {
    auto *action = new QAction(caption, window);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    // The shortcuts act from every window of the program, the Debug Output
    // window included.
    action->setShortcutContext(Qt::ApplicationShortcut);
    // A shortcut works only for an action that has been added to a widget. Adding it to the window
    // makes that independent of the menus built later.
    window->addAction(action);
    return action;
}

// What a reader and a tooltip say of a control: the label beside it, and what it sets.
void Describe(QWidget *control, const QString &name, const QString &description) {
    // A slider or line edit has no caption of its own that a screen reader could speak, so the
    // name is given apart from the description. Check boxes and buttons pass their own text as the
    // name.
    control->setAccessibleName(name);
    control->setAccessibleDescription(description);
    control->setToolTip(description);
}

} // namespace

// Meant for one call on a fresh window: surface must not have a layout yet, since a widget takes
// only one. Most of the order below is forced by parents and by pointers passed on, such as the
// value label that must exist before its slider.
void FrmCRV415Layout::SetupLayout(QMainWindow *window, QWidget *surface) {
    window->setObjectName(QStringLiteral("frmCRV415"));
    window->setWindowTitle(QStringLiteral("CRV415 GUI Framework"));
    // The controls stand at pixel positions, so the text size is set in pixels too. A size in
    // points would grow with the screen's resolution and could outgrow the labels' fixed boxes.
    QFont font = window->font();
    font.setPixelSize(12);
    window->setFont(font);
    window->move(69, 154);
    window->resize(760, 561);

    surface->setObjectName(QStringLiteral("surface"));
    // The window takes ownership of surface here.
    window->setCentralWidget(surface);

    pnlControls = NewPanel(surface, "pnlControls");
    pnlControls->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlControls->setLineWidth(1);
    pnlControls->setFixedWidth(kColumnWidth);
    // The width never changes, while the height follows the window, so the column covers the
    // surface from top to bottom above the knot bar.
    pnlControls->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    parameters.pnlTSlices = NewSubPanel(pnlControls, "pnlTSlices", 75);
    parameters.lblTValues_ =
        NewLabel(parameters.pnlTSlices, "lblTValues_", QStringLiteral("T values:"), 8, 17, 66);
    // The text repeats the slider's starting position of 100 below. Nothing here links the two, so
    // a change to one start value needs the same change in the other.
    parameters.lblTValueCount =
        NewLabel(parameters.pnlTSlices, "lblTValueCount", QStringLiteral("100"), 75, 17);
    parameters.sliderTCount =
        NewSlider(parameters.pnlTSlices, "sliderTCount", parameters.lblTValueCount, 0, 37, 18,
                  kTValuesRange.minimum, kTValuesRange.maximum, 100, 5);
    // The middle label reads 50, about half of the range 1 to 100, whatever number stands in its
    // name.
    NewScale(parameters.pnlTSlices, parameters.lblTValues1_, "lblTValues1_",
             parameters.lblTValues20_, "lblTValues20_", parameters.lblTValues100_, "lblTValues100_",
             QStringLiteral("1"), QStringLiteral("50"), QStringLiteral("100"), 54);

    parameters.pnlTShell = NewSubPanel(pnlControls, "pnlTShell", 99);
    parameters.lblDisplayedShells_ = NewLabel(parameters.pnlTShell, "lblDisplayedShells_",
                                              QStringLiteral("Displayed shell:"), 8, 17, 105);
    parameters.lblTShellCount =
        NewLabel(parameters.pnlTShell, "lblTShellCount", QStringLiteral("0.5"), 114, 17);
    // Slider positions are whole numbers, so position 50 goes with the label 0.5. The upper end is
    // computed from the largest number of T values. Starting at x = -1, the 200-pixel slider loses
    // one pixel on each side of the panel.
    parameters.sliderTShell =
        NewSlider(parameters.pnlTShell, "sliderTShell", parameters.lblTShellCount, -1, 35, 19, 0,
                  ShellMaximum(kTValuesRange.maximum), 50, 1);
    NewScale(parameters.pnlTShell, parameters.lblDisplayedShells0_, "lblDisplayedShells0_",
             parameters.lblDisplayedShellsHalf_, "lblDisplayedShellsHalf_",
             parameters.lblDisplayedShells1_, "lblDisplayedShells1_", QStringLiteral("0"),
             QStringLiteral("1/2"), QStringLiteral("1"), 52);
    parameters.chkDisplayShells =
        NewCheckBox(parameters.pnlTShell, "chkDisplayShells", QStringLiteral("Display Shells"), 31,
                    74, 127, 22, true);

    parameters.pnlBSpline = NewSubPanel(pnlControls, "pnlBSpline", 106);
    parameters.lblDegree =
        NewLabel(parameters.pnlBSpline, "lblDegree", QStringLiteral("Degree:"), 14, 14, 60);
    parameters.lblDegreeCount =
        NewLabel(parameters.pnlBSpline, "lblDegreeCount", QStringLiteral("3"), 75, 14);
    parameters.sliderDegree =
        NewSlider(parameters.pnlBSpline, "sliderDegree", parameters.lblDegreeCount, 0, 37, 18,
                  kDegreeRange.minimum, kDegreeRange.maximum, 3, 5);
    NewScale(parameters.pnlBSpline, parameters.lblDegree1, "lblDegree1", parameters.lblDegree5,
             "lblDegree5", parameters.lblDegree10, "lblDegree10", QStringLiteral("1"),
             QStringLiteral("5"), QStringLiteral("10"), 54);
    parameters.chkEPContinuity =
        NewCheckBox(parameters.pnlBSpline, "chkEPContinuity", QStringLiteral("Endpoint Continuity"),
                    31, 80, 160, 20, false);
    // This panel and pnlKCount start hidden, and the column's layout gives a hidden panel no room.
    // The three visible ones then take 75 + 99 + 34 = 208 pixels; with all five shown it is 389.
    parameters.pnlBSpline->hide();

    parameters.pnlKCount = NewSubPanel(pnlControls, "pnlKCount", 75);
    parameters.lblApproximationLevels_ =
        NewLabel(parameters.pnlKCount, "lblApproximationLevels_",
                 QStringLiteral("Approximation Levels:"), 14, 14, 150);
    parameters.lblKCount =
        NewLabel(parameters.pnlKCount, "lblKCount", QStringLiteral("5"), 166, 14);
    parameters.sliderKCount =
        NewSlider(parameters.pnlKCount, "sliderKCount", parameters.lblKCount, 0, 37, 18,
                  kLevelsRange.minimum, kLevelsRange.maximum, 5, 5);
    NewScale(parameters.pnlKCount, parameters.lblApproximationLevels1_, "lblApproximationLevels1_",
             parameters.lblApproximationLevels5_, "lblApproximationLevels5_",
             parameters.lblApproximationLevels10_, "lblApproximationLevels10_", QStringLiteral("1"),
             QStringLiteral("5"), QStringLiteral("10"), 54);
    parameters.pnlKCount->hide();

    parameters.pnlPolyline = NewSubPanel(pnlControls, "pnlPolyline", 34);
    // The object name keeps this spelling because FoundIn looks for exactly these letters.
    parameters.chkDisplyPolyline =
        NewCheckBox(parameters.pnlPolyline, "chkDisplyPolyline", QStringLiteral("Display Polyline"),
                    31, 6, 127, 22, true);

    auto *column = new QVBoxLayout(pnlControls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The order of this list is the order on the screen. The panels were already made as children
    // of pnlControls, so the layout only positions them.
    for (QFrame *panel : {parameters.pnlTSlices, parameters.pnlTShell, parameters.pnlBSpline,
                          parameters.pnlKCount, parameters.pnlPolyline}) {
        column->addWidget(panel);
    }
    // The stretch takes up the height left over and so holds the panels together at the top.
    column->addStretch(1);

    // The ranges in these descriptions are plain text, not taken from the range constants, so they
    // have to be changed along with them.
    Describe(parameters.sliderTCount, QStringLiteral("T values"),
             QStringLiteral("How many parameter values each curve is evaluated at, 1 to 100"));
    Describe(parameters.sliderTShell, QStringLiteral("Displayed shell"),
             QStringLiteral("The parameter value whose shells of the construction are drawn"));
    Describe(parameters.chkDisplayShells, parameters.chkDisplayShells->text(),
             QStringLiteral("Draw the shells of the construction at the displayed value"));
    Describe(parameters.sliderDegree, QStringLiteral("Degree"),
             QStringLiteral("The degree of the B-spline, 1 to 10"));
    Describe(parameters.chkEPContinuity, parameters.chkEPContinuity->text(),
             QStringLiteral("Keep the B-spline's continuity at its end points"));
    Describe(parameters.sliderKCount, QStringLiteral("Approximation levels"),
             QStringLiteral("How many times the polygon is subdivided, 1 to 10"));
    Describe(parameters.chkDisplyPolyline, parameters.chkDisplyPolyline->text(),
             QStringLiteral("Draw the polygon through the control points"));

    knots.pnlKnots = NewPanel(surface, "pnlKnots");
    knots.pnlKnots->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The 25-pixel button and edit with the row's margins of 6 above and below, and a frame line
    // of one pixel at each edge, need 39 pixels, which fits the bar's 40.
    knots.pnlKnots->setFixedHeight(kKnotBarHeight);
    knots.lblKnot = new QLabel(QStringLiteral("Knot sequence:"), knots.pnlKnots);
    knots.lblKnot->setObjectName(QStringLiteral("lblKnot"));
    knots.editKnot = new QLineEdit(knots.pnlKnots);
    knots.editKnot->setObjectName(QStringLiteral("editKnot"));
    knots.editKnot->setFixedHeight(25);
    // Pasted text of any length reaches Set Knots whole, not cut at the line
    // edit's default of 32 767 characters.
    knots.editKnot->setMaxLength(std::numeric_limits<int>::max());
    knots.btnSetKnots = new QPushButton(QStringLiteral("Set Knots"), knots.pnlKnots);
    knots.btnSetKnots->setObjectName(QStringLiteral("btnSetKnots"));
    knots.btnSetKnots->setFixedSize(74, 25);
    // Enter on the focused button clicks it, as Space does.
    knots.btnSetKnots->setAutoDefault(true);
    auto *knotRow = new QHBoxLayout(knots.pnlKnots);
    knotRow->setContentsMargins(9, 6, 8, 6);
    knotRow->setSpacing(5);
    knotRow->addWidget(knots.lblKnot);
    // The stretch of 1 gives the edit all the width that the label and the button leave.
    knotRow->addWidget(knots.editKnot, 1);
    knotRow->addWidget(knots.btnSetKnots);
    // While hidden, the bar takes no height in the surface's layout, so the parameter column
    // reaches down to the bottom of the surface.
    knots.pnlKnots->hide();
    knots.lblKnot->setBuddy(knots.editKnot);
    Describe(knots.editKnot, QStringLiteral("Knot sequence"),
             QStringLiteral("The B-spline's knots: whole numbers, each at least the one before; "
                            "Enter or Set Knots applies them"));
    Describe(knots.btnSetKnots, knots.btnSetKnots->text(),
             QStringLiteral("Apply the knot sequence typed beside it"));

    // The panels lie on the surface itself: the column at the left, then a stretch that holds no
    // widget, so the surface stays visible there and gets the mouse events.
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(pnlControls);
    top->addStretch(1);
    auto *client = new QVBoxLayout(surface);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    // The upper row alone has a stretch factor, so it takes every pixel of height that the knot
    // bar does not use.
    client->addLayout(top, 1);
    client->addWidget(knots.pnlKnots);

    barStatus = new QStatusBar(window);
    barStatus->setObjectName(QStringLiteral("barStatus"));
    barStatus->setSizeGripEnabled(true);
    barStatus->setFixedHeight(kStatusBarHeight);
    // The position in this array is the panel's index in statusPanels and the number in its object
    // name: 0 method, 1 points, 2 cursor, 3 version. A further panel needs an entry here and a
    // larger statusPanels.
    const std::array<const char *, 4> initialTexts{" Method: NLI", " Points: 0", " Cursor:  0, 0",
                                                   "Version"};
    // The last panel has no width of its own: it runs to the right end of the bar and is never
    // narrower than its text, so its whole text shows even in the narrowest window.
    const std::array<int, 3> widths{210, 80, 200};
    for (size_t i = 0; i < statusPanels.size(); ++i) {
        auto *panel = new QLabel(QString::fromLatin1(initialTexts[i]), barStatus);
        panel->setObjectName(QStringLiteral("statusPanel%1").arg(i));
        // Opaque, so that a new text repaints the panel alone, not the bar behind it.
        panel->setAutoFillBackground(true);
        // There is one width fewer than there are panels, so indices 0 to 2 get fixed sizes and
        // index 3 takes the other branch and stretches. The fixed ones add up to 490 pixels of the
        // window's initial 760.
        if (i < widths.size()) {
            panel->setFixedSize(widths[i], kStatusPanelHeight);
            barStatus->addWidget(panel);
        } else {
            barStatus->addWidget(panel, 1);
        }
        statusPanels[i] = panel;
    }
    // The window owns the bar from here on and lays it out below the central widget.
    window->setStatusBar(barStatus);

    actFileExit = NewAction(window, "actFileExit", QStringLiteral("E&xit"), QKeySequence());
    actDebugToggleOutput =
        NewAction(window, "actDebugToggleOutput", QStringLiteral("&Toggle output"),
                  QKeySequence(Qt::CTRL | Qt::Key_T));
    actDebugToggleOutput->setCheckable(true);
    actHelpAbout = NewAction(window, "actHelpAbout", QStringLiteral("&About..."), QKeySequence());
    // The window is the context of the connection, which ends when the window is destroyed. Of the
    // actions made here only this one and the module guide are connected; the others do nothing
    // when triggered until something connects to them.
    QObject::connect(actHelpAbout, &QAction::triggered, window, &ShowAbout);
    actFileClear = NewAction(window, "actFileClear", QStringLiteral("&Clear"),
                             QKeySequence(Qt::CTRL | Qt::Key_Delete));
    actFileOpen = NewAction(window, "actFileOpen", QStringLiteral("&Open..."),
                            QKeySequence(Qt::CTRL | Qt::Key_O));
    actFileSave = NewAction(window, "actFileSave", QStringLiteral("&Save"),
                            QKeySequence(Qt::CTRL | Qt::Key_S));
    actFileSaveAs = NewAction(window, "actFileSaveAs", QStringLiteral("Save &As..."),
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    actFileExportPicture =
        NewAction(window, "actFileExportPicture", QStringLiteral("&Export Picture..."),
                  QKeySequence(Qt::CTRL | Qt::Key_E));
    actFileReloadModule = NewAction(window, "actFileReloadModule", QStringLiteral("&Reload Module"),
                                    QKeySequence(Qt::CTRL | Qt::Key_R));
    actFileLoadModule = NewAction(window, "actFileLoadModule", QStringLiteral("&Load Module..."),
                                  QKeySequence(Qt::CTRL | Qt::Key_L));
    actHelpModuleGuide = NewAction(window, "actHelpModuleGuide", QStringLiteral("&Module Guide"),
                                   QKeySequence(Qt::Key_F1));
    QObject::connect(actHelpModuleGuide, &QAction::triggered, window, &OpenModuleGuide);

    // The order of the calls below is the order in the menus. An action put in a menu stays owned
    // by the window; the menu only shows it.
    mnuMain = new QMenuBar(window);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    mnuFile = mnuMain->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFile->addAction(actFileOpen);
    // No item is added to this submenu here, so it starts empty.
    mnuOpenRecent = mnuFile->addMenu(QStringLiteral("Open Recen&t"));
    mnuOpenRecent->setObjectName(QStringLiteral("mnuOpenRecent"));
    mnuFile->addAction(actFileSave);
    mnuFile->addAction(actFileSaveAs);
    mnuFile->addAction(actFileExportPicture);
    // Separators are actions as well and get object names, so they too can be found by name.
    mnuFile->addSeparator()->setObjectName(QStringLiteral("N2"));
    mnuFile->addAction(actFileClear);
    mnuFile->addAction(actFileLoadModule);
    mnuFile->addAction(actFileReloadModule);
    mnuFile->addSeparator()->setObjectName(QStringLiteral("N1"));
    mnuFile->addAction(actFileExit);
    // The Edit and Algorithm menus start without items. They are created here so that they keep
    // their places between File and Debug.
    mnuEdit = mnuMain->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuAlgorithm = mnuMain->addMenu(QStringLiteral("&Algorithm"));
    mnuAlgorithm->setObjectName(QStringLiteral("mnuAlgorithm"));
    mnuDebug = mnuMain->addMenu(QStringLiteral("&Debug"));
    mnuDebug->setObjectName(QStringLiteral("mnuDebug"));
    mnuDebug->addAction(actDebugToggleOutput);
    mnuHelp = mnuMain->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelp->addAction(actHelpModuleGuide);
    mnuHelp->addAction(actHelpAbout);
    window->setMenuBar(mnuMain);
}

namespace {

// The pointer's type decides what is searched for: findChild goes through all descendants and
// takes one only if both name and type match. An object with the right name but another type
// therefore counts as missing, and control is set to null.
template <typename Control>
void Find(const QObject &window, Control *&control, const char *name,
          void (*missing)(const char *)) {
    control = window.findChild<Control *>(QString::fromLatin1(name));
    if (!control) {
        missing(name);
    }
}

} // namespace

// One missing control does not stop the search, so a single call reports each name that was not
// found and leaves its pointer null. The result only borrows the pointers: they stay valid as long
// as the window keeps its controls.
FrmCRV415Layout FrmCRV415Layout::FoundIn(const QObject &window, void (*missing)(const char *name)) {
    FrmCRV415Layout ui;
    // A reference, so that the lookups below fill the struct that is returned, not a copy of its
    // part.
    ParameterControls &p = ui.parameters;
    Find(window, ui.pnlControls, "pnlControls", missing);
    Find(window, p.pnlTSlices, "pnlTSlices", missing);
    Find(window, p.pnlTShell, "pnlTShell", missing);
    Find(window, p.pnlBSpline, "pnlBSpline", missing);
    Find(window, p.pnlKCount, "pnlKCount", missing);
    Find(window, p.pnlPolyline, "pnlPolyline", missing);
    Find(window, p.lblTValues_, "lblTValues_", missing);
    Find(window, p.lblTValueCount, "lblTValueCount", missing);
    Find(window, p.sliderTCount, "sliderTCount", missing);
    Find(window, p.lblTValues1_, "lblTValues1_", missing);
    Find(window, p.lblTValues20_, "lblTValues20_", missing);
    Find(window, p.lblTValues100_, "lblTValues100_", missing);
    Find(window, p.lblDisplayedShells_, "lblDisplayedShells_", missing);
    Find(window, p.lblTShellCount, "lblTShellCount", missing);
    Find(window, p.sliderTShell, "sliderTShell", missing);
    Find(window, p.lblDisplayedShells0_, "lblDisplayedShells0_", missing);
    Find(window, p.lblDisplayedShellsHalf_, "lblDisplayedShellsHalf_", missing);
    Find(window, p.lblDisplayedShells1_, "lblDisplayedShells1_", missing);
    Find(window, p.chkDisplayShells, "chkDisplayShells", missing);
    Find(window, p.lblDegree, "lblDegree", missing);
    Find(window, p.lblDegreeCount, "lblDegreeCount", missing);
    Find(window, p.sliderDegree, "sliderDegree", missing);
    Find(window, p.lblDegree1, "lblDegree1", missing);
    Find(window, p.lblDegree5, "lblDegree5", missing);
    Find(window, p.lblDegree10, "lblDegree10", missing);
    Find(window, p.chkEPContinuity, "chkEPContinuity", missing);
    Find(window, p.lblApproximationLevels_, "lblApproximationLevels_", missing);
    Find(window, p.lblKCount, "lblKCount", missing);
    Find(window, p.sliderKCount, "sliderKCount", missing);
    Find(window, p.lblApproximationLevels1_, "lblApproximationLevels1_", missing);
    Find(window, p.lblApproximationLevels5_, "lblApproximationLevels5_", missing);
    Find(window, p.lblApproximationLevels10_, "lblApproximationLevels10_", missing);
    Find(window, p.chkDisplyPolyline, "chkDisplyPolyline", missing);
    Find(window, ui.knots.pnlKnots, "pnlKnots", missing);
    Find(window, ui.knots.lblKnot, "lblKnot", missing);
    Find(window, ui.knots.editKnot, "editKnot", missing);
    Find(window, ui.knots.btnSetKnots, "btnSetKnots", missing);
    Find(window, ui.barStatus, "barStatus", missing);
    for (size_t i = 0; i < ui.statusPanels.size(); ++i) {
        // The name is built in a temporary that lives until this call returns. missing may read it
        // during the call but must not keep the pointer.
        Find(window, ui.statusPanels[i], qPrintable(QStringLiteral("statusPanel%1").arg(i)),
             missing);
    }
    Find(window, ui.mnuMain, "mnuMain", missing);
    Find(window, ui.mnuFile, "mnuFile", missing);
    Find(window, ui.mnuOpenRecent, "mnuOpenRecent", missing);
    Find(window, ui.mnuEdit, "mnuEdit", missing);
    Find(window, ui.mnuAlgorithm, "mnuAlgorithm", missing);
    Find(window, ui.mnuDebug, "mnuDebug", missing);
    Find(window, ui.mnuHelp, "mnuHelp", missing);
    Find(window, ui.actFileExit, "actFileExit", missing);
    Find(window, ui.actDebugToggleOutput, "actDebugToggleOutput", missing);
    Find(window, ui.actHelpAbout, "actHelpAbout", missing);
    Find(window, ui.actFileClear, "actFileClear", missing);
    Find(window, ui.actFileReloadModule, "actFileReloadModule", missing);
    Find(window, ui.actFileLoadModule, "actFileLoadModule", missing);
    Find(window, ui.actHelpModuleGuide, "actHelpModuleGuide", missing);
    Find(window, ui.actFileOpen, "actFileOpen", missing);
    Find(window, ui.actFileSave, "actFileSave", missing);
    Find(window, ui.actFileSaveAs, "actFileSaveAs", missing);
    Find(window, ui.actFileExportPicture, "actFileExportPicture", missing);
    // SetupLayout does not make these two. On a window where nothing has yet added actions with
    // these names, both are reported as missing and stay null, even though the rest of the layout
    // is complete.
    Find(window, ui.actEditUndo, "actEditUndo", missing);
    Find(window, ui.actEditRedo, "actEditRedo", missing);
    return ui;
}

} // namespace crv415
