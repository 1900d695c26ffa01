#pragma once

#include "compare/drawingdistance.h"
#include "editor/recordeddistance.h"
#include "usercode/drawingrecord.h"
#include "usercode/modulefile.h"
#include "usercode/referenceservices.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPainter;
class QWidget;

namespace crv415 {

class AlgorithmMenu;
class ModuleCanvas;
class ModuleHost;
class PointEditor;

// Algorithm › Compare with Reference: the reference module draws the same routine over the
// same points and parameters, beneath the user's module's drawing in a colour that stands out
// from the background (3:1), and notices in the drawing area say how far apart the two
// drawings are (the measure of crv415 check --reference), in which direction, and where. The
// reference is a second module host, loaded when the comparison is first turned on and guarded like
// the user's module; it runs with services of its own, so nothing it sets reaches the user. A fault
// in it turns the comparison off with one line of notice.
class ReferenceComparison : public QObject {
    Q_OBJECT

public:
    // The window's parts the comparison reads: windowServices, the services the user's module
    // runs with; canvas, where the user's module draws; algorithms, the routine chosen;
    // points and surface, what the window draws itself (WindowsOwnAreas). The action goes
    // at the end of menu. The reference is found by the module search until Locate says
    // otherwise.
    ReferenceComparison(ServiceHost &windowServices, ModuleCanvas &canvas,
                        const AlgorithmMenu &algorithms, const PointEditor &points,
                        const QWidget &surface, QMenu *menu, QObject *parent);
    ~ReferenceComparison() override;

    // Where the reference module is: the search without --module, or --reference's path. The
    // action is disabled, its tool tip saying why, when there is no file there.
    void Locate(const ModuleLocation &location);

    bool IsOn() const;
    // As the action does; a disabled action stays off.
    void SetOn(bool on);

    // The three steps of a repaint with the comparison on, around the window's own: the
    // reference's drawing beneath everything, the user's module's drawing kept while drawModule
    // runs, then the window's comparison notice, with the distance between the two, which
    // UpdateNotice returns (empty for none).
    void PaintReference(QPainter &painter, const QRect &area);
    void RecordModule(const std::function<void()> &drawModule);
    const QString &UpdateNotice();
    // Where the drawings are farthest apart, over the drawing: a notice like the window's lines,
    // so the window paints it with them and leaves it out of every picture.
    void PaintMark(QPainter &painter) const;

    QAction *Action() const { return action_; }
    // The notice of the last repaint, empty when none was shown.
    const QString &Notice() const { return notice_; }
    // The distance the last repaint measured.
    const DrawingDistance &Distance() const { return distance_; }
    // How many repaints measured the distance anew (the others found both drawings unchanged).
    int Measurements() const { return distances_.Measurements(); }
    // The services the reference runs with.
    ReferenceServices &Services() { return services_; }

signals:
    // What the window shows of the comparison has changed.
    void RepaintWanted();
    // The comparison was turned on or off: the session holds whether it is on.
    void Switched();

private:
    void Toggled(bool on);
    bool Start();
    void SwitchOff(const QString &why);
    void Disable(const QString &why);
    void Reload();
    DrawingDistance Measure(bool &moduleDrewNothing);

    ModuleCanvas &canvas_;
    const AlgorithmMenu &algorithms_;
    const PointEditor &points_;
    const QWidget &surface_;
    QAction *action_;
    ModuleLocation location_;
    ReferenceServices services_;
    std::unique_ptr<ModuleHost> host_;
    bool initialized_ = false;
    // The algorithm the reference host has chosen; a null string forces the choice again.
    QString chosen_;
    DrawingRecord theirs_;
    DrawingRecord mine_;
    QString notice_;
    DrawingDistance distance_;
    RecordedDistance distances_;
    // Why the comparison went off by itself, shown until it is turned on again or another
    // algorithm is chosen.
    QString offNotice_;
    QString offAlgorithm_;
};

// The notice for the distance between the module's drawing (the first) and the reference's:
// "matches the reference"; beyond the tolerance, from the two directed distances and
// kNearTolerance, "your curve stops short of the reference" (only the reference reaches beyond
// it), "your curve has strokes where the reference has none" (only the module's strays), or
// "your curve is off by up to 14 px" (both, or neither beyond kNearTolerance).
QString ComparisonNotice(const DrawingDistance &distance, bool moduleDrewNothing);

} // namespace crv415
