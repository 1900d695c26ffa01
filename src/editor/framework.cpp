/*
 * Ties the main window together: drawing surface, parameter panel, knot bar, module host, undo
 * history and session document, joined largely by the signals connected here. A finished edit
 * arrives in SessionChanged, which records an undo step and informs the document. A repaint
 * arrives in FormPaint, which has PaintDrawing run the module's chosen routine and then adds the
 * notices. Undo, opening a session and replacing the module set the same controls while the
 * history is quiet, so that none of this becomes a step. The constructor builds the parts;
 * FormCreate then loads the module.
 */
#include "editor/framework.h"

#include "core/algorithmpanels.h"
#include "core/prompts.h"
#include "debugoutput/tfrmdebugmain.h"
#include "editor/algorithmmenu.h"
#include "editor/drawingsurface.h"
#include "editor/edithistory.h"
#include "editor/knotbar.h"
#include "editor/modulecanvas.h"
#include "editor/parameterpanel.h"
#include "editor/pointkeys.h"
#include "editor/recentmenu.h"
#include "editor/referencecomparison.h"
#include "session/picturefile.h"
#include "session/sessionfile.h"
#include "ui/shortcutpassthrough.h"
#include "usercode/hostservices.h"
#include "usercode/modulehost.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <exception>

// Set to the window constructed last; the destructor clears it only if it still points to the
// window being destroyed.
TfrmCRV415 *frmCRV415 = nullptr;

namespace {

enum class DroppedFile { Session, Module, Other };

// What a file dropped onto the window is, by its name: the program's own file types.
DroppedFile DroppedFileKind(const QMimeData &data, QString &path) {
    // Exactly one local file counts: two files, or an address that is not local, give Other and
    // leave path untouched.
    const QList<QUrl> urls = data.urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) {
        return DroppedFile::Other;
    }
    path = urls.front().toLocalFile();
    // The suffix is what follows the last dot, compared with case: curve.so is a module, while
    // curve.so.1 has the suffix "1" and is Other.
    const QString suffix = QFileInfo(path).suffix();
    if (suffix == QLatin1String(crv415::kSessionFileSuffix)) {
        return DroppedFile::Session;
    }
    return suffix == QLatin1String("so") ? DroppedFile::Module : DroppedFile::Other;
}

} // namespace

TfrmCRV415::TfrmCRV415(QWidget *owner, crv415::ModuleLocation location,
                       crv415::ModuleHost::Isolation isolation)
    : QMainWindow(owner) {
    frmCRV415 = this;
    // The surface gets a function, not a rectangle: DrawingArea reads the control panel and the
    // knot bar, which do not exist yet at this point, and its result changes as they are shown or
    // hidden.
    surface_ = new crv415::DrawingSurface(
        points_, [this] { return DrawingArea(); }, this);
    ui_.SetupLayout(this, surface_);
    startCaption_ = windowTitle();
    // Entry 6 of the palette copies the background, so the layout must exist
    // first.
    canvas_ = std::make_unique<crv415::ModuleCanvas>(surface_->palette().color(QPalette::Window));
    parameters_ = new crv415::ParameterPanel(ui_.parameters, this);
    knotBar_ = new crv415::KnotBar(ui_.knots, this);
    host_ = new crv415::ModuleHost(std::move(location), this, isolation);
    // Past this a call is on its way to the time limit: the window answers again meanwhile.
    host_->SetPatience(300);
    host_->StartAgainAfterUserInit(true);
    algorithmMenu_ = new crv415::AlgorithmMenu(ui_.mnuAlgorithm, host_->userAlgorithms, this);
    // The last function reads history_, which is made only after the document. It captures this
    // and so looks the pointer up when it is called; it must not be called before the history
    // exists.
    document_ = new crv415::SessionDocument(
        this, [this] { return CaptureSession(); },
        [this](const crv415::SessionState &state, const QString &source) {
            return ApplySession(state, source);
        },
        [this](const QByteArray &format) { return EncodePicture(format); },
        [this] { return history_->IsModified(); });
    // Made once the controls are: it takes the session as it starts.
    history_ = new crv415::EditHistory(
        [this] { return CaptureEdits(); },
        [this](const crv415::SessionState &from, const crv415::SessionState &to) {
            // Undo and redo arrive here. A drag still going on is ended first, since the points it
            // works on may be replaced below.
            points_.EndDrag();
            // An empty name means the step had no algorithm chosen; there is nothing to select
            // then, and the present one stays.
            if (from.algorithm != to.algorithm && !to.algorithm.isEmpty()) {
                algorithmMenu_->Select(to.algorithm);
            }
            ApplyControls(to, &from);
            // The history is quiet while it calls this function, so no step is recorded here; the
            // call serves to tell the document that the session differs.
            SessionChanged();
        },
        this);
    SetupEditMenu();
    services_ = std::make_unique<crv415::WindowServices>(points_, *parameters_, *knotBar_, *canvas_,
                                                         *history_, *surface_, *this);
    comparison_ = new crv415::ReferenceComparison(*services_, *canvas_, *algorithmMenu_, points_,
                                                  *surface_, ui_.mnuAlgorithm, this);
    addAction(comparison_->Action());
    recent_ = new crv415::RecentMenu(ui_.mnuOpenRecent, this);
    setAcceptDrops(true);
    ConnectHandlers();
    crv415::SetServiceHost(services_.get());
    crv415::StoreHostServices();
}

TfrmCRV415::~TfrmCRV415() {
    if (frmCRV415 == this) {
        frmCRV415 = nullptr;
    }
    // services_ ends with this window, so the global pointer to it has to go as well; a host set
    // since by another window is left in place.
    if (crv415::CurrentServiceHost() == services_.get()) {
        crv415::SetServiceHost(nullptr);
    }
}

// The module is loaded, then the menu is built, then UserInit runs. An exception from any step is
// shown in a box and skips the steps after it, while the window itself remains.
void TfrmCRV415::FormCreate() {
    try {
        // Qt composes every repaint in the window's backing store and shows
        // the finished picture at once, so double buffering is always on.
        parameters_->HideAlgorithmPanels();
        LoadUserCode();
        BuildAlgorithmMenu();
        CallUserInit();
        // Smaller only where 800 x 600 does not fit the screen's free area (a small screen, or
        // a large scale factor), and then moved into it.
        const QRect available = screen()->availableGeometry();
        resize(QSize(800, 600).boundedTo(available.size()));
        // QRect::right() is the last column inside, hence the + 1: with a free area from 0 to 1279
        // and a width of 800, x may lie between 0 and 1280 - 800 = 480.
        if (!available.contains(geometry())) {
            move(std::clamp(x(), available.left(), available.right() + 1 - width()),
                 std::clamp(y(), available.top(), available.bottom() + 1 - height()));
        }
        // Whatever UserInit set becomes the starting state: it cannot be undone, and the new
        // window counts as unmodified.
        history_->Reset();
    } catch (const std::exception &error) {
        crv415::ShowErrorMessage(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        crv415::ShowErrorMessage(QString());
    }
}

// The sliders and check boxes report every change, the program's own included.
// A mouse release, applied knots, Clear and a chosen algorithm change the
// session from their handlers.
void TfrmCRV415::ConnectHandlers() {
    connect(ui_.actFileExit, &QAction::triggered, this, &TfrmCRV415::actFileExitExecute);
    connect(ui_.actFileClear, &QAction::triggered, this, &TfrmCRV415::actFileClearExecute);
    connect(ui_.actFileReloadModule, &QAction::triggered, this, &TfrmCRV415::ReloadUserCode);
    connect(ui_.actFileLoadModule, &QAction::triggered, this,
            &TfrmCRV415::actFileLoadModuleExecute);
    connect(ui_.actDebugToggleOutput, &QAction::triggered, this,
            &TfrmCRV415::actDebugToggleOutputExecute);
    connect(ui_.actFileOpen, &QAction::triggered, document_,
            &crv415::SessionDocument::actFileOpenExecute);
    connect(ui_.actFileSave, &QAction::triggered, document_,
            &crv415::SessionDocument::actFileSaveExecute);
    connect(ui_.actFileSaveAs, &QAction::triggered, document_,
            &crv415::SessionDocument::actFileSaveAsExecute);
    connect(ui_.actFileExportPicture, &QAction::triggered, document_,
            &crv415::SessionDocument::actFileExportPictureExecute);
    connect(recent_, &crv415::RecentMenu::OpenWanted, document_,
            &crv415::SessionDocument::OpenRecent);
    connect(document_, &crv415::SessionDocument::RecentGone, recent_, &crv415::RecentMenu::Remove);
    connect(document_, &crv415::SessionDocument::Opened, this, [this](const QString &path) {
        history_->Reset();
        recent_->Add(path);
    });
    // The notice stays over the drawing until RecoveryResumed clears it with an empty text.
    connect(document_, &crv415::SessionDocument::RecoveryFailed, this, [this](const QString &why) {
        const QString text = QStringLiteral("your work is not being kept for recovery: ") + why;
        PostDebugMessage(text);
        SetNotice(crv415::DrawingNotices::Kind::Recovery, text);
    });
    connect(document_, &crv415::SessionDocument::RecoveryResumed, this, [this] {
        PostDebugMessage(QStringLiteral("your work is being kept for recovery again"));
        SetNotice(crv415::DrawingNotices::Kind::Recovery, QString());
    });
    // Saving keeps the undo steps and only moves the clean mark to the present one, so undoing
    // past it makes the session modified again. Opening, in contrast, empties the history.
    connect(document_, &crv415::SessionDocument::Saved, this, [this](const QString &path) {
        history_->MarkSaved();
        recent_->Add(path);
    });

    // Two separate signals: Changed only asks for a repaint, while Edited goes on to the history
    // and the document.
    connect(parameters_, &crv415::ParameterPanel::Changed, this, &TfrmCRV415::InvalidateSurface);
    connect(parameters_, &crv415::ParameterPanel::Edited, this, [this] { SessionChanged(); });
    connect(parameters_, &crv415::ParameterPanel::EndpointContinuityToggled, knotBar_,
            &crv415::KnotBar::SetLocked);
    connect(surface_, &crv415::DrawingSurface::Pressed, this, &TfrmCRV415::FormMouseDown);
    connect(surface_, &crv415::DrawingSurface::Moved, this, &TfrmCRV415::FormMouseMove);
    connect(surface_, &crv415::DrawingSurface::Released, this, &TfrmCRV415::FormMouseUp);
    connect(surface_, &crv415::DrawingSurface::Painting, this, &TfrmCRV415::FormPaint);
    connect(&surface_->Keys(), &crv415::PointKeys::Changed, this, [this] {
        ShowPointCount();
        SessionChanged();
    });
    connect(knotBar_, &crv415::KnotBar::Applied, this, [this] {
        InvalidateSurface();
        SessionChanged();
    });
    connect(algorithmMenu_, &crv415::AlgorithmMenu::Clicked, this, &TfrmCRV415::AlgorithmMenuClick);
    connect(comparison_, &crv415::ReferenceComparison::RepaintWanted, this,
            &TfrmCRV415::InvalidateSurface);
    // Goes to the document alone, past SessionChanged: the switch is part of what CaptureSession
    // gives, but not of CaptureEdits, so it could never make an undo step.
    connect(comparison_, &crv415::ReferenceComparison::Switched, document_,
            [this] { document_->Changed(); });

    connect(host_, &crv415::ModuleHost::ReloadWanted, this, &TfrmCRV415::ReloadUserCode);
    // A reload speaks in the Debug Output window, whose lines are echoed on
    // standard error, never in a box.
    connect(host_, &crv415::ModuleHost::Reported, this, &PostDebugMessage);
    connect(host_, &crv415::ModuleHost::UserInitFaulted, this, &crv415::ShowErrorMessage);
    // The repaint also brings the running notice up to date, as FormPaint sets it from the host's
    // state.
    connect(host_, &crv415::ModuleHost::RoutineReturned, this, &TfrmCRV415::InvalidateSurface);
    connect(host_, &crv415::ModuleHost::RoutineFaulted, this, [this](const QString &text) {
        // The box takes the mouse: a point dragged now would follow it after the box.
        points_.EndDrag();
        // Not from inside the repaint: a modal box there would run the
        // event loop mid-paint.
        QTimer::singleShot(0, this, [text] { crv415::ShowErrorMessage(text); });
        InvalidateSurface();
    });

    auto *passThrough = new crv415::ShortcutPassThrough(
        [this] {
            QList<QAction *> actions{ui_.actFileClear,        ui_.actDebugToggleOutput,
                                     ui_.actFileExit,         ui_.actFileOpen,
                                     ui_.actFileSave,         ui_.actFileSaveAs,
                                     ui_.actFileExportPicture};
            // Fetched at each call, because replacing the module removes the algorithm items and
            // builds new ones; a list made once would not have them.
            actions += algorithmMenu_->Items();
            return actions;
        },
        this);
    qApp->installEventFilter(passThrough);
}

// The stack names the step in the items' texts ("Undo Move Point").
void TfrmCRV415::SetupEditMenu() {
    // The stack also disables these actions by itself whenever there is no step to undo or redo.
    ui_.actEditUndo = history_->Stack().createUndoAction(this, QStringLiteral("&Undo"));
    ui_.actEditUndo->setObjectName(QStringLiteral("actEditUndo"));
    ui_.actEditUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    ui_.actEditRedo = history_->Stack().createRedoAction(this, QStringLiteral("&Redo"));
    ui_.actEditRedo->setObjectName(QStringLiteral("actEditRedo"));
    ui_.actEditRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Unlike the other commands, not passed through: in the knot edit, Ctrl+Z undoes the typing.
    for (QAction *action : {ui_.actEditUndo, ui_.actEditRedo}) {
        // Application-wide, so that both work while another window of the program has the focus.
        action->setShortcutContext(Qt::ApplicationShortcut);
        addAction(action);
        ui_.mnuEdit->addAction(action);
    }
}

// An index outside the panels is ignored. The range is tested before the cast to size_t, which
// would turn -1 into a huge number. The panels written here are 0 for the method, 1 for the number
// of points, 2 for the cursor and 3 for the module's version line.
void TfrmCRV415::SetStatusText(int8_t index, const QString &text) {
    if (index >= 0 && index < static_cast<int>(ui_.statusPanels.size())) {
        ui_.statusPanels[static_cast<size_t>(index)]->setText(text);
    }
}

QString TfrmCRV415::StatusText(int index) const {
    return ui_.statusPanels.at(static_cast<size_t>(index))->text();
}

void TfrmCRV415::actFileExitExecute() {
    // Leads to closeEvent, so leaving by the menu asks the same question as closing the window.
    close();
}

// The action is checkable: triggering it has already flipped the mark.
void TfrmCRV415::actDebugToggleOutputExecute() {
    if (!frmDebugMain) {
        return;
    }
    if (ui_.actDebugToggleOutput->isChecked()) {
        frmDebugMain->show();
        frmDebugMain->raise();
    } else {
        frmDebugMain->hide();
    }
}

void TfrmCRV415::actFileClearExecute() {
    points_.Clear();
    ShowPointCount();
    InvalidateSurface();
    // The name is given because the history would otherwise name the step after what changed. If
    // nothing differs from the last recorded state, no step is made.
    SessionChanged(QStringLiteral("Clear"));
}

// Only the press decides whether a point is grabbed; button and modifiers play
// no part.
void TfrmCRV415::FormMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int32_t x, int32_t y) {
    points_.Press(x, y);
}

void TfrmCRV415::FormMouseMove(Qt::KeyboardModifiers, int32_t x, int32_t y) {
    SetStatusText(2, QStringLiteral(" Cursor: %1, %2").arg(x).arg(y));
    // While a drag moves a point, the document hears of each move as Ongoing and the history of
    // none; FormMouseUp records the whole drag as one step.
    if (points_.Move(x, y)) {
        InvalidateSurface();
        document_->Changed(crv415::SessionDocument::Change::Ongoing);
        return;
    }
    // FindPointAt needs somewhere to put the index; only its answer matters here, for the shape of
    // the cursor.
    int32_t index = -1;
    surface_->setCursor(points_.FindPointAt(x, y, index) ? Qt::PointingHandCursor
                                                         : Qt::ArrowCursor);
}

void TfrmCRV415::FormMouseUp(Qt::MouseButton, Qt::KeyboardModifiers modifiers, int32_t x,
                             int32_t y) {
    // Runs for every release, also after a press that grabbed nothing; the history then finds no
    // difference and adds no step.
    points_.Release(modifiers.testFlag(Qt::ControlModifier), x, y);
    ShowPointCount();
    InvalidateSurface();
    SessionChanged();
}

const crv415::ChosenPoint &TfrmCRV415::Chosen() const {
    return surface_->Keys().Chosen();
}

QRect TfrmCRV415::DrawingArea() const {
    QRect area = surface_->rect();
    // setLeft and setBottom move one edge and keep the opposite one. The edges of a QRect are
    // inside it: a panel over columns 0 to 199 has right() 199, so the area starts at 200, and a
    // knot bar whose top is 560 leaves 559 as the last row.
    area.setLeft(ui_.pnlControls->isVisible() ? ui_.pnlControls->geometry().right() + 1 : 0);
    if (const QRect knots = knotBar_->ShownArea(); !knots.isNull()) {
        area.setBottom(knots.top() - 1);
    }
    return area;
}

void TfrmCRV415::ShowPointCount() {
    SetStatusText(1, QStringLiteral(" Points: %1").arg(points_.points.size()));
}

void TfrmCRV415::PaintDrawing(QPainter &painter, const QRect &bounds) {
    // The reference is painted first and so lies beneath the module's drawing. The routine is
    // handed to the canvas as a function wrapped in RecordModule, through which the comparison
    // gets hold of what the module draws. The screen, Picture and EncodePicture share this path;
    // notices are added outside it and therefore stay out of pictures.
    comparison_->PaintReference(painter, bounds);
    canvas_->Paint(painter, bounds, points_.points, points_.pointRadius,
                   parameters_->GetDisplayPolyline(),
                   [this] { comparison_->RecordModule([this] { host_->CallChosenRoutine(); }); });
}

std::variant<QByteArray, QString> TfrmCRV415::EncodePicture(const QByteArray &format,
                                                            std::optional<QSize> size) {
    QRect area = DrawingArea();
    // A given size keeps the area's top left corner and may reach past the surface, so the
    // background has to cover both. A surface of 800 x 600 and an area from (200, 0) resized to
    // 1000 x 700 give bounds of 1200 x 700.
    if (size) {
        area.setSize(*size);
    }
    const QRect bounds = surface_->rect().united(area);
    return crv415::EncodeDrawing(format, area, [this, bounds](QPainter &painter) {
        painter.fillRect(bounds, Color());
        PaintDrawing(painter, bounds);
    });
}

void TfrmCRV415::FormPaint(QPainter &painter) {
    using Kind = crv415::DrawingNotices::Kind;
    painter.fillRect(surface_->rect(), Color());
    // Painting the drawing goes through the module, so it comes before the notices: what is read
    // from the host below then reflects this repaint, not the one before.
    PaintDrawing(painter, surface_->rect());
    const std::optional<size_t> running =
        host_->Running() ? host_->ChosenRoutine() : std::optional<size_t>();
    // Set directly, not through SetNotice, which would ask for another repaint from within this
    // one. The Recovery line is not touched here; the document's signals look after it.
    notices_.Set(Kind::Running, running ? QStringLiteral("%1 is running...")
                                              .arg(QLatin1String(host_->algorithms[*running].name))
                                        : QString());
    notices_.Set(Kind::Memory, host_->GrowthNotice());
    if (host_->Suspension().isEmpty()) {
        notices_.Clear(Kind::Suspension);
        notices_.Set(Kind::Comparison, comparison_->UpdateNotice());
    } else {
        // The module drew nothing to compare.
        notices_.Clear(Kind::Comparison);
        notices_.Set(Kind::Suspension,
                     host_->Suspension() +
                         QStringLiteral(". Choose an algorithm from the Algorithm menu to run it "
                                        "again, or rebuild the module."));
    }
    notices_.Paint(painter, surface_->size(), Color());
    // Painted last, over the notices. While the routine is suspended there is no drawing of the
    // module's to measure, so there is no mark either.
    if (host_->Suspension().isEmpty()) {
        comparison_->PaintMark(painter);
    }
}

// Painted directly rather than grabbed: the controls over the drawing area would cost most of
// the picture's time, and their pixels are never measured.
QImage TfrmCRV415::Picture() {
    QImage picture(surface_->size(), QImage::Format_RGB32);
    QPainter painter(&picture);
    // A new QImage has undefined pixels, so the fill must cover all of it before anything is
    // drawn.
    painter.fillRect(picture.rect(), Color());
    PaintDrawing(painter, picture.rect());
    return picture;
}

void TfrmCRV415::SetNotice(crv415::DrawingNotices::Kind kind, const QString &text) {
    // Setting the same text again costs no repaint.
    if (notices_.Set(kind, text)) {
        InvalidateSurface();
    }
}

void TfrmCRV415::InvalidateSurface() {
    // Only schedules a repaint: several calls before control returns to the event loop are merged
    // into one, so handlers may call this freely.
    surface_->update();
}

QColor TfrmCRV415::Color() const {
    return canvas_->Background();
}

void TfrmCRV415::AlgorithmMenuClick(QObject *sender) {
    auto *item = qobject_cast<QAction *>(sender);
    // All checks come before the first change, so a sender that is no algorithm item, or an index
    // without a row of panels, leaves the window as it was.
    if (!item || !algorithmMenu_->Items().contains(item)) {
        return;
    }
    // The one index carried by the item picks the row of panels, the host's routine and the menu
    // mark, so the three must keep the same numbering.
    const int index = item->data().toInt();
    const crv415::AlgorithmPanels *row = crv415::PanelsForAlgorithm(index);
    if (!row) {
        return;
    }
    parameters_->ShowPanels(*row);
    knotBar_->SetVisible(row->knots);
    SetStatusText(0, QString::fromLatin1(row->methodText));
    host_->Choose(static_cast<size_t>(index));
    algorithmMenu_->Check(index);
    InvalidateSurface();
    // Before SessionChanged, so that the state recorded there already has the range put back.
    if (row->resetsShellRange) {
        parameters_->SetShellRange(0, 1);
    }
    SessionChanged();
}

void TfrmCRV415::LoadUserCode() {
    SetStatusText(3, QStringLiteral(" DLL Version"));
    // At the start the host is given a message box to speak through; a reload reports to the Debug
    // Output window instead.
    host_->Load(crv415::ShowMessage);
}

void TfrmCRV415::BuildAlgorithmMenu() {
    algorithmMenu_->Build();
}

bool TfrmCRV415::CallUserInit() {
    return host_->CallUserInit();
}

bool TfrmCRV415::LoadModuleFile(const QString &path) {
    const crv415::ModuleLocation previous = host_->Location();
    // The location is changed before the attempt, because the reload works from the one the host
    // holds; a failure puts the previous one back, so later reloads still refer to it. The path is
    // made absolute so that it does not depend on the working directory at that time.
    host_->SetLocation(crv415::ModuleLocation{QFileInfo(path).absoluteFilePath()});
    QString error;
    const bool loaded = ReplaceModule(&error);
    if (!loaded) {
        host_->SetLocation(previous);
        crv415::ShowErrorMessage(error);
    }
    return loaded;
}

void TfrmCRV415::actFileLoadModuleExecute() {
    // The dialog starts at the module given last, if any.
    const QString path = crv415::AskFileName(crv415::FileDialogKind::LoadModule, this,
                                             host_->Location().explicitPath.value_or(QString()));
    if (!path.isEmpty()) {
        LoadModuleFile(path);
    }
}

bool TfrmCRV415::ReloadUserCode() {
    return ReplaceModule(nullptr);
}

// The module's UserInit and the steps that make the new module's state are
// not the user's: no undo step.
bool TfrmCRV415::ReplaceModule(QString *error) {
    // Lives until the function returns; its end takes the session as the new module left it for
    // the start of the next step.
    const crv415::EditHistory::Quiet quiet(*history_);
    // Kept by name, because the new module may list its algorithms in another order or leave some
    // out.
    const QString chosen = algorithmMenu_->CurrentAlgorithmName();
    // The first function takes away the old module's menu items and settings, the second builds
    // the menu again and returns to the algorithm chosen before. It holds chosen by reference, so
    // it may only run before this function returns.
    const bool reloaded = host_->Reload(
        [this] {
            algorithmMenu_->Remove();
            ResetModuleState();
        },
        [this, &chosen] {
            BuildAlgorithmMenu();
            algorithmMenu_->Select(chosen);
        },
        error);
    if (reloaded) {
        InvalidateSurface();
    }
    return reloaded;
}

// Puts back the canvas, radii, caption, shell range and polyline setting, so that nothing of the
// old module carries over. The points and the knots are the user's work and are left alone.
void TfrmCRV415::ResetModuleState() {
    canvas_->Reset();
    points_.pointRadius = crv415::PointEditor::kDefaultRadius;
    points_.hitRadius = crv415::PointEditor::kDefaultRadius;
    setWindowTitle(startCaption_);
    parameters_->SetShellRange(0, 1);
    // Read from a fresh SessionState, so that the default is stated in one place only.
    parameters_->SetDisplayPolyline(crv415::SessionState{}.displayPolyline);
    InvalidateSurface();
}

crv415::SessionState TfrmCRV415::CaptureSession() const {
    crv415::SessionState state = CaptureEdits();
    // Replaces the applied knots by the text as it stands in the knot bar, so typing that has not
    // been applied yet is part of the session too.
    state.knotText = knotBar_->Text();
    state.compareWithReference = comparison_->IsOn();
    return state;
}

// Whether the comparison is on stays at its default: a view on the session, not an edit of it.
crv415::SessionState TfrmCRV415::CaptureEdits() const {
    crv415::SessionState state;
    state.points = points_.points;
    // Only applied knots count for undo; typing in the knot bar makes no step until it is applied.
    state.knotText = knotBar_->AppliedText();
    parameters_->Capture(state);
    state.algorithm = algorithmMenu_->CurrentAlgorithmName();
    return state;
}

// The algorithm first, as it shows the panels. Opening a session is no undo step:
// it starts a new history.
bool TfrmCRV415::ApplySession(const crv415::SessionState &state, const QString &source) {
    const crv415::EditHistory::Quiet quiet(*history_);
    const bool algorithmFound =
        state.algorithm.isEmpty() || algorithmMenu_->Select(state.algorithm);
    // A missing algorithm does not stop the opening: the user is told, the remaining state is
    // still applied, and the caller gets false.
    if (!algorithmFound) {
        crv415::ShowMessage(crv415::AlgorithmNotExportedText(source, state.algorithm));
    }

    // No earlier state is given, so every control is set, whatever it shows now.
    ApplyControls(state, nullptr);
    comparison_->SetOn(state.compareWithReference);
    SessionChanged();
    return algorithmFound;
}

// from is the state the controls are taken to show. Where it equals state they are left alone, so
// undoing a slider's step neither replaces the points nor rewrites the knots.
void TfrmCRV415::ApplyControls(const crv415::SessionState &state,
                               const crv415::SessionState *from) {
    parameters_->Apply(state, from);
    if (!from || from->knotText != state.knotText) {
        knotBar_->Apply(state.knotText);
    }
    if (!from || from->points != state.points) {
        points_.Clear();
        points_.points = state.points;
        ShowPointCount();
        InvalidateSurface();
    }
}

TfrmCRV415::OpenResult TfrmCRV415::OpenSessionFile(const QString &path) {
    return document_->Open(path);
}

bool TfrmCRV415::StartRecovery(const QString &folder, const QString &sessionFile) {
    const bool restored = document_->StartRecovery(folder, sessionFile);
    // Reset leaves the history clean, so MarkUnsaved has to come after it; the other way round,
    // recovered work would count as saved.
    history_->Reset();
    // The recovered work is kept nowhere else.
    if (restored) {
        history_->MarkUnsaved();
    }
    return restored;
}

// Each finished edit ends up here. While a slider is held the history waits: a drag from 10 to 50
// reaches the document as Ongoing changes, and the step recorded after the release goes from 10
// straight to 50. An empty name lets the history name the step itself.
void TfrmCRV415::SessionChanged(const QString &step) {
    // A slider's drag is one step, complete at its release.
    if (!parameters_->SliderDown()) {
        history_->Record(step);
        document_->Changed();
    } else {
        document_->Changed(crv415::SessionDocument::Change::Ongoing);
    }
}

void TfrmCRV415::closeEvent(QCloseEvent *event) {
    if (document_->ConfirmClose()) {
        QMainWindow::closeEvent(event);
    } else {
        // Ignoring the event is what keeps the window open when the close is not confirmed.
        event->ignore();
    }
}

void TfrmCRV415::dragEnterEvent(QDragEnterEvent *event) {
    QString path;
    // Decided by the file name alone, without opening the file. An enter event that is not
    // accepted brings no drop, so other files are turned away here.
    if (DroppedFileKind(*event->mimeData(), path) != DroppedFile::Other) {
        event->acceptProposedAction();
    }
}

void TfrmCRV415::dropEvent(QDropEvent *event) {
    QString path;
    // Worked out again, as nothing is kept from the enter event. The timer's function below takes
    // kind and path by copy, since the event and its data are gone by the time it runs.
    const DroppedFile kind = DroppedFileKind(*event->mimeData(), path);
    if (kind == DroppedFile::Other) {
        return;
    }
    event->acceptProposedAction();
    // Not from inside the drop: the source waits for it to end, and a box or a
    // question would keep it waiting.
    QTimer::singleShot(0, this, [this, kind, path] {
        // A session replaces the present one, hence the question first; a module leaves the points
        // in place and is loaded without one.
        if (kind == DroppedFile::Session) {
            document_->OpenAfterQuestion(path);
        } else {
            LoadModuleFile(path);
        }
    });
}

bool TfrmCRV415::event(QEvent *event) {
    // Status tips of menu items would cover the four status panels.
    if (event->type() == QEvent::StatusTip) {
        // Reported as handled, so the base class never sees the tip.
        return true;
    }
    return QMainWindow::event(event);
}
