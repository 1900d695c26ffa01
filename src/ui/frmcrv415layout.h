#pragma once

#include <array>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QMenuBar;
class QObject;
class QPushButton;
class QSlider;
class QStatusBar;
class QWidget;

namespace crv415 {

// The parameter column's width over the left of the drawing area, the knot bar's height over
// its bottom (while the algorithm shows it), and the status bar's height under it.
inline constexpr int kColumnWidth = 200;
inline constexpr int kKnotBarHeight = 40;
inline constexpr int kStatusBarHeight = 25;

// The parameter panels of the control column: their sliders, check boxes and the labels that
// show their values, which the window's parameter panel owns.
struct ParameterControls {
    // The five sub-panels, top to bottom.
    QFrame *pnlTSlices = nullptr;
    QFrame *pnlTShell = nullptr;
    QFrame *pnlBSpline = nullptr;
    QFrame *pnlKCount = nullptr;
    QFrame *pnlPolyline = nullptr;

    QLabel *lblTValues_ = nullptr;
    QLabel *lblTValueCount = nullptr;
    QSlider *sliderTCount = nullptr;
    QLabel *lblTValues1_ = nullptr;
    QLabel *lblTValues20_ = nullptr;
    QLabel *lblTValues100_ = nullptr;

    QLabel *lblDisplayedShells_ = nullptr;
    QLabel *lblTShellCount = nullptr;
    QSlider *sliderTShell = nullptr;
    QLabel *lblDisplayedShells0_ = nullptr;
    QLabel *lblDisplayedShellsHalf_ = nullptr;
    QLabel *lblDisplayedShells1_ = nullptr;
    QCheckBox *chkDisplayShells = nullptr;

    QLabel *lblDegree = nullptr;
    QLabel *lblDegreeCount = nullptr;
    QSlider *sliderDegree = nullptr;
    QLabel *lblDegree1 = nullptr;
    QLabel *lblDegree5 = nullptr;
    QLabel *lblDegree10 = nullptr;
    QCheckBox *chkEPContinuity = nullptr;

    QLabel *lblApproximationLevels_ = nullptr;
    QLabel *lblKCount = nullptr;
    QSlider *sliderKCount = nullptr;
    QLabel *lblApproximationLevels1_ = nullptr;
    QLabel *lblApproximationLevels5_ = nullptr;
    QLabel *lblApproximationLevels10_ = nullptr;

    QCheckBox *chkDisplyPolyline = nullptr;
};

// The knot bar above the status bar, which the window's knot bar owns.
struct KnotControls {
    QFrame *pnlKnots = nullptr;
    QLabel *lblKnot = nullptr;
    QLineEdit *editKnot = nullptr;
    QPushButton *btnSetKnots = nullptr;
};

// The main window's controls under the names the rest of the program uses; each is also its
// object's name. The window keeps it to itself and hands each part only its own controls.
struct FrmCRV415Layout {
    // The control column on the left, which holds the parameter panels.
    QFrame *pnlControls = nullptr;
    ParameterControls parameters;
    KnotControls knots;

    QStatusBar *barStatus = nullptr;
    std::array<QLabel *, 4> statusPanels{};

    QMenuBar *mnuMain = nullptr;
    QMenu *mnuFile = nullptr;
    // File › Open Recent.
    QMenu *mnuOpenRecent = nullptr;
    QMenu *mnuEdit = nullptr;
    QMenu *mnuAlgorithm = nullptr;
    QMenu *mnuDebug = nullptr;
    QMenu *mnuHelp = nullptr;

    // The commands; each is also its menu item.
    QAction *actFileExit = nullptr;
    QAction *actDebugToggleOutput = nullptr;
    QAction *actHelpAbout = nullptr;
    QAction *actFileClear = nullptr;
    QAction *actFileReloadModule = nullptr;
    // Chooses a module file and loads it in place of the one that runs.
    QAction *actFileLoadModule = nullptr;
    // Help › Module Guide.
    QAction *actHelpModuleGuide = nullptr;
    // Session files and the picture; the File menu lists them first.
    QAction *actFileOpen = nullptr;
    QAction *actFileSave = nullptr;
    QAction *actFileSaveAs = nullptr;
    QAction *actFileExportPicture = nullptr;
    // The edit history makes these two, for the Edit menu.
    QAction *actEditUndo = nullptr;
    QAction *actEditRedo = nullptr;

    // Builds every control with its design properties. surface becomes the
    // central widget: the drawing area behind the panels.
    void SetupLayout(QMainWindow *window, QWidget *surface);

    // The controls of a window this layout was set up in, found again by their object names,
    // as what drives the window from outside finds them (the tests, the benchmarks); missing is
    // called with the name of each control not found.
    static FrmCRV415Layout FoundIn(const QObject &window, void (*missing)(const char *name));
};

} // namespace crv415
