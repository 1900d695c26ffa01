#pragma once

#include "core/pointeditor.h"
#include "core/sessionstate.h"
#include "editor/drawingnotices.h"
#include "editor/sessiondocument.h"
#include "editor/windowservices.h"
#include "session/recoverystore.h"
#include "ui/frmcrv415layout.h"
#include "usercode/modulefile.h"
#include "usercode/modulehost.h"

#include <QColor>
#include <QImage>
#include <QMainWindow>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

class QPainter;

namespace crv415 {
class AlgorithmMenu;
class ChosenPoint;
class DrawingSurface;
class EditHistory;
class KnotBar;
class ModuleCanvas;
class ParameterPanel;
class RecentMenu;
class ReferenceComparison;
} // namespace crv415

// The main window: the wiring between its parts, each of which owns one concern
// (docs/architecture.md): the points and their mouse editing, the parameter panels,
// the knot bar, the picture and palette, the algorithm menu, the module host and the
// session document. The controls are the layout's, kept here; each part is given its
// own. The host services reach the parts through WindowServices.
class TfrmCRV415 : public QMainWindow {
    Q_OBJECT

public:
    using OpenResult = crv415::SessionDocument::OpenResult;

    // The module runs in a process of its own unless isolation says otherwise: the headless
    // commands' worker is such a process already.
    explicit TfrmCRV415(
        QWidget *owner = nullptr, crv415::ModuleLocation location = {},
        crv415::ModuleHost::Isolation isolation = crv415::ModuleHost::Isolation::OwnProcess);
    ~TfrmCRV415() override;

    // Runs once after construction: loads the module, builds the algorithm
    // menu, calls UserInit and sizes the window.
    void FormCreate();

    // Commands and status bar.
    QString StatusText(int index) const;
    void actFileClearExecute();

    // The client area as the module's picture: the background, the reference's and the
    // module's drawing as shown, without the controls over it, the window's notices or the
    // chosen point's mark. What check measures.
    QImage Picture();
    // Sets or (with an empty text) clears the window's notice of that kind.
    void SetNotice(crv415::DrawingNotices::Kind kind, const QString &text);
    void InvalidateSurface();
    // The part of the client area the module draws in: right of the control column and above
    // the knot bar, in client coordinates.
    QRect DrawingArea() const;
    // The drawing area as a picture in format (session/picturefile.h): the background, the
    // points and what the module draws, without the program's notices or the chosen point's
    // mark. size, when given, replaces the area's own: the picture a drawing area of that size
    // would show, whatever size the window has, as the module draws the same at any size.
    std::variant<QByteArray, QString> EncodePicture(const QByteArray &format,
                                                    std::optional<QSize> size = {});

    // The module and its algorithms.
    void AlgorithmMenuClick(QObject *sender);
    // Replaces the module by the current version of its file, keeping the session; reports
    // in the Debug Output window and on standard error. A failed reload keeps the module
    // that runs. True when the new module was loaded.
    bool ReloadUserCode();

    // Sessions: what the window holds, applied by the steps a user would take by
    // hand, so the result is exactly theirs. source names the state in the
    // message about an algorithm the module does not export; false in that case.
    crv415::SessionState CaptureSession() const;
    bool ApplySession(const crv415::SessionState &state, const QString &source);
    OpenResult OpenSessionFile(const QString &path);
    // True when a lost session was restored; sessionFile as SessionDocument::StartRecovery.
    bool StartRecovery(const QString &folder = crv415::RecoveryStore::DefaultFolder(),
                       const QString &sessionFile = {});
    // Every change of what a session holds ends here; step names the undo step when its name
    // cannot be told from what changed.
    void SessionChanged(const QString &step = {});

    // The drawing area and its background colour.
    crv415::DrawingSurface *Surface() const { return surface_; }
    QColor Color() const;

    // The window's parts.
    crv415::PointEditor &Points() { return points_; }
    const crv415::PointEditor &Points() const { return points_; }
    const crv415::ChosenPoint &Chosen() const;
    crv415::ParameterPanel &Parameters() const { return *parameters_; }
    crv415::KnotBar &Knots() const { return *knotBar_; }
    crv415::ModuleCanvas &Canvas() const { return *canvas_; }
    crv415::AlgorithmMenu &Algorithms() const { return *algorithmMenu_; }
    crv415::ModuleHost &Host() const { return *host_; }
    crv415::SessionDocument &Document() const { return *document_; }
    crv415::EditHistory &History() const { return *history_; }
    crv415::RecentMenu &Recent() const { return *recent_; }
    crv415::ReferenceComparison &Comparison() const { return *comparison_; }
    crv415::DrawingNotices &Notices() { return notices_; }

protected:
    bool event(QEvent *event) override;
    // Closing asks about unsaved changes first.
    void closeEvent(QCloseEvent *event) override;
    // A session file dropped onto the window opens; a module file loads.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void ConnectHandlers();
    // The drawing area's mouse events, in its coordinates, and its repaint.
    void FormMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int32_t x,
                       int32_t y);
    void FormMouseMove(Qt::KeyboardModifiers modifiers, int32_t x, int32_t y);
    void FormMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int32_t x, int32_t y);
    // The background, the picture and, last, the window's notices over it.
    void FormPaint(QPainter &painter);
    void SetStatusText(int8_t index, const QString &text);
    void actFileExitExecute();
    void actDebugToggleOutputExecute();
    void LoadUserCode();
    void BuildAlgorithmMenu();
    // UserInit, guarded. False when it faulted or hung (the error box has been shown).
    bool CallUserInit();
    // Loads the module in that file in place of the one that runs, as if the program had been
    // started with it; the session stays. A module that cannot be loaded is reported in a box
    // and the one that runs stays.
    bool LoadModuleFile(const QString &path);
    // File › Load Module: the file chosen in a dialog, loaded as LoadModuleFile does.
    void actFileLoadModuleExecute();
    // ReloadUserCode, with error, when given, set to why the new module was not loaded.
    bool ReplaceModule(QString *error);
    void SetupEditMenu();
    // What the module may have changed through the services goes back to its
    // start value.
    void ResetModuleState();
    void ShowPointCount();
    // The reference's and the module's drawing, as the screen and a picture share them, over
    // bounds (in client coordinates).
    void PaintDrawing(QPainter &painter, const QRect &bounds);
    // Sets what state holds on the controls and the points, in the order a user would go: T
    // values before the shell position, whose maximum follows them; the knot text applied with
    // Set Knots; the points last. Only what differs from from, when given.
    void ApplyControls(const crv415::SessionState &state, const crv415::SessionState *from);
    // The session as the undo history compares it: the knots as applied, not as being typed.
    crv415::SessionState CaptureEdits() const;

    crv415::FrmCRV415Layout ui_;
    crv415::DrawingSurface *surface_ = nullptr;
    crv415::PointEditor points_;
    std::unique_ptr<crv415::ModuleCanvas> canvas_;
    crv415::ParameterPanel *parameters_ = nullptr;
    crv415::KnotBar *knotBar_ = nullptr;
    crv415::ModuleHost *host_ = nullptr;
    crv415::AlgorithmMenu *algorithmMenu_ = nullptr;
    crv415::SessionDocument *document_ = nullptr;
    crv415::EditHistory *history_ = nullptr;
    crv415::RecentMenu *recent_ = nullptr;
    crv415::ReferenceComparison *comparison_ = nullptr;
    std::unique_ptr<crv415::WindowServices> services_;
    crv415::DrawingNotices notices_;
    // The caption as the window starts, which a reload gives back.
    QString startCaption_;
};

// The main window, set as soon as it exists: UserInit reaches the window
// through the services while the window is still being created.
extern TfrmCRV415 *frmCRV415;
