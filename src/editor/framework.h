#pragma once

#include "editor/palette.h"
#include "session/recoverywriter.h"
#include "session/sessionstate.h"
#include "ui/frmcrv415layout.h"
#include "usercode/algorithms.h"
#include "usercode/modulefile.h"

#include <crv415/usercode.h>

#include <QColor>
#include <QMainWindow>
#include <QPolygon>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QKeyEvent;
class QPainter;

namespace crv415 {
class DrawingSurface;
class ModuleWatcher;
class UserModule;
struct ModuleFault;
} // namespace crv415

// The main window. It holds all editor state: the control points, the knots,
// the palette, the algorithm registry and the parameter controls; the host
// services reach it through frmCRV415.
class TfrmCRV415 : public QMainWindow, public crv415::FrmCRV415Layout {
public:
    using AlgorithmInfo = crv415::AlgorithmInfo;
    using UserAlgorithmInfo = crv415::UserAlgorithmInfo;

    explicit TfrmCRV415(QWidget *owner = nullptr, crv415::ModuleLocation location = {});
    ~TfrmCRV415() override;

    // Runs once after construction: loads the module, builds the algorithm
    // menu, calls UserInit and sizes the window.
    void FormCreate();

    // Commands and status bar.
    void SetStatusText(int8_t index, const QString &text);
    QString StatusText(int index) const;
    void actFileExitExecute();
    void actDebugToggleOutputExecute();
    // Shows text as the window's caption exactly as given.
    void SetCaptionText(const QString &text);

    // Control points and mouse editing.
    void FormMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int32_t x, int32_t y);
    void FormMouseMove(Qt::KeyboardModifiers shift, int32_t x, int32_t y);
    void FormMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int32_t x, int32_t y);
    void actFileClearExecute();
    bool FindPointAt(int32_t x, int32_t y, int32_t &index) const;
    const TPoint *GetPoints() const;
    int32_t GetPointCount() const;
    bool IsDragging() const;
    int32_t GetDraggedIndex() const;
    void SetPointRadius(int32_t radius);
    void SetHitRadius(int32_t radius);

    // Painting and palette.
    void FormPaint(QPainter &painter);
    crv415::TColor GetPaletteEntry(int8_t index) const;
    void GetPaletteColor(uint8_t &red, uint8_t &green, uint8_t &blue, int8_t index) const;
    void SetPaletteColor(uint8_t red, uint8_t green, uint8_t blue, int8_t index);
    void DrawPolyline(const TPoint *polyline, int32_t count, int8_t index);
    void DrawDot(int32_t x, int32_t y, int8_t index);
    bool GetDisplayPolyline() const;
    void SetDisplayPolyline(bool state);
    void chkDisplyPolylineClick();
    // The drawing area's background colour.
    QColor Color() const { return color_; }
    crv415::DrawingSurface *Surface() const { return surface_; }

    // Algorithm selection and parameters.
    void AlgorithmMenuClick(QObject *sender);
    void CheckAlgorithmItem(int index);
    void SetShellRange(int32_t low, int32_t high);
    void sliderTCountChange();
    void sliderTShellChange();
    void sliderKCountChange();
    void sliderDegreeChange();
    void chkDisplayShellsClick();
    void chkEPContinuityClick();
    int32_t GetTCount() const;
    int32_t GetKCount() const;
    int32_t GetDegree() const;
    int32_t GetTShell() const;
    bool GetDisplayShells() const;
    bool GetEPContinuity() const;
    QList<QAction *> AlgorithmItems() const { return algorithmItems_; }

    // Knot sequence.
    void btnSetKnotsClick();
    void EnsureKnots();
    const int32_t *GetKnots();
    int32_t GetKnotCount();

    // User-code module and registry.
    void LoadUserCode();
    void BuildAlgorithmMenu();
    // Replaces the module by the current version of its file, keeping the session; reports
    // in the Debug Output window and on standard error. A failed reload keeps the module
    // that runs. True when the new module was loaded.
    bool ReloadUserCode();
    // UserInit, guarded. False when it faulted or hung (the error box has been shown).
    bool CallUserInit();
    // The module loaded now, or null.
    const crv415::UserModule *Module() const { return module_.get(); }
    crv415::ModuleWatcher *ModuleWatcher() const { return moduleWatcher_; }
    // The export name of the selected algorithm, empty when none is selected.
    QString CurrentAlgorithmName() const;
    // Chooses the algorithm of that export name as its menu item does; false when the module
    // does not export it.
    bool SelectAlgorithm(const QString &name);
    // Why the selected routine is not run until an algorithm is chosen again, or empty.
    const QString &Suspension() const { return suspension_; }
    // True when that was a call that did not return in time, rather than a fault.
    bool SuspendedByTimeout() const { return suspendedByTimeout_; }
    // The first fault or hang of the module since the window was created, or empty.
    const QString &FirstModuleFault() const { return firstModuleFault_; }
    // How long the selected routine's last call took, in nanoseconds.
    qint64 LastRoutineNanoseconds() const { return lastRoutineNanoseconds_; }

    // Session files, the picture and crash recovery.
    enum class OpenResult {
        Opened,
        // Opened, but the module does not export the session's algorithm: that was reported
        // and the current algorithm kept.
        AlgorithmMissing,
        // Nothing changed: the file's problem was reported.
        Failed,
    };
    crv415::SessionState CaptureSession() const;
    // Sets the window to state by the steps a user would take by hand, so the result is
    // exactly theirs. state comes from ParseSession or CaptureSession; source names it in the
    // message about an algorithm the module does not export. False in that case.
    bool ApplySession(const crv415::SessionState &state, const QString &source);
    // Problems are shown through crv415::ShowErrorMessage and ShowMessage.
    OpenResult OpenSessionFile(const QString &path);
    bool SaveSessionFile(const QString &path);
    // The drawing area as shown, as a PNG file.
    bool ExportPicture(const QString &path);
    // The file the session was last opened from or saved to; empty if none.
    QString SessionFileName() const { return sessionFileName_; }
    void actFileOpenExecute();
    void actFileSaveExecute();
    void actFileSaveAsExecute();
    void actFileExportPictureExecute();
    // Offers the session of an instance that ended abnormally, then keeps this one's session
    // in a recovery file in folder until the window is destroyed. Windows that never call it
    // write none.
    void StartRecovery(const QString &folder = crv415::RecoveryStore::DefaultFolder());
    // Every change of what a session holds ends here.
    void SessionChanged();

    std::vector<TPoint> points;
    std::vector<int32_t> knots;
    int32_t draggedIndex = -1;
    int32_t pointRadius = 3;
    int32_t hitRadius = 3;
    crv415::Palette palette;
    DrawRoutine currentDraw = nullptr;
    std::vector<AlgorithmInfo> algorithms;
    std::vector<UserAlgorithmInfo> userAlgorithms;
    bool userCodeLoaded = false;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ConnectHandlers();
    void ConnectSessionHandlers();
    void InvalidateSurface();
    // The knot edit's key filter: true when the key is discarded.
    bool editKnotKeyPress(const QKeyEvent &key);
    void SetColor(const QColor &color);
    // Looks up UserInit and the six routines; each name that is missing is reported.
    void ResolveRoutines(const crv415::UserModule &module,
                         const std::function<void(const QString &)> &report,
                         const QString &moduleName);
    void RemoveAlgorithmMenu();
    // What the module may have changed through the services goes back to its start value.
    void ResetModuleState();
    void WatchModule();
    void RoutineFaulted(const QString &routine, const crv415::ModuleFault &fault);
    void DrawSuspensionNotice(QPainter &painter) const;
    // The shell value label for the slider's position over the range low..high.
    void ShowShellValue(int32_t low, int32_t high);

    crv415::ModuleLocation moduleLocation_;
    std::unique_ptr<crv415::UserModule> module_;
    crv415::ModuleWatcher *moduleWatcher_ = nullptr;
    QString suspension_;
    bool suspendedByTimeout_ = false;
    QString firstModuleFault_;
    qint64 lastRoutineNanoseconds_ = 0;
    // What the module can change through the services, as the window starts.
    QString startCaption_;
    QColor startColor_;
    int32_t startShellLow_ = 0;
    int32_t startShellHigh_ = 1;
    bool startDisplayPolyline_ = false;
    crv415::DrawingSurface *surface_ = nullptr;
    QList<QAction *> algorithmItems_;
    // The painter of the repaint in progress; drawing services called at any
    // other time draw nothing.
    QPainter *canvas_ = nullptr;
    QColor color_;
    // Reused by DrawPolyline so a repaint does not allocate.
    QPolygon polylineBuffer_;
    // Set when Clear ends a drag, so that the button's release neither adds a
    // point nor touches one that no longer exists; any press ends the wait.
    bool dragCancelled_ = false;
    QString sessionFileName_;
    // The writer uses the store: declared after it, it is destroyed first.
    std::unique_ptr<crv415::RecoveryStore> recoveryStore_;
    std::unique_ptr<crv415::RecoveryWriter> recoveryWriter_;
};

// The main window, set as soon as it exists: UserInit reaches the window
// through it while the window is still being created.
extern TfrmCRV415 *frmCRV415;

namespace crv415 {
// The module's UserInit, null until found.
extern UserInitRoutine userInit;
} // namespace crv415
