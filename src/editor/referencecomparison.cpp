/*
 * Runs a second module beside the user's and tells on each repaint how far the two drawings lie
 * apart. A repaint goes through PaintReference, RecordModule, UpdateNotice and PaintMark in that
 * order: the first empties both records and fills theirs_, the second fills mine_, the third
 * measures the two into distance_, and the last marks the place. The checked state of action_ is
 * the only on/off state, so a change from the menu or from SetOn ends in Toggled. The repaint
 * steps use host_ only while the action is checked, and a failed load or a reported fault unchecks
 * it.
 */
#include "editor/referencecomparison.h"

#include "core/algorithms.h"
#include "debugoutput/tfrmdebugmain.h"
#include "editor/algorithmmenu.h"
#include "editor/colorconversion.h"
#include "editor/distancemark.h"
#include "editor/modulecanvas.h"
#include "editor/modulepixels.h"
#include "editor/recordeddrawing.h"
#include "editor/referencecolour.h"
#include "usercode/modulehost.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QWidget>

#include <cmath>

namespace crv415 {

namespace {

const QString kToolTip = QStringLiteral("Draw what the reference module draws for the same "
                                        "routine beneath your module's drawing, and mark where "
                                        "the two are farthest apart");

void ReportToDebugOutput(const QString &line) {
    PostDebugMessage(QStringLiteral("Reference module: ") + line);
}

} // namespace

// An infinite distance comes first since it has no number to print: one of the drawings is empty,
// and moduleDrewNothing tells which.
QString ComparisonNotice(const DrawingDistance &distance, bool moduleDrewNothing) {
    if (std::isinf(distance.pixels)) {
        return moduleDrewNothing ? QStringLiteral("draws nothing where the reference draws")
                                 : QStringLiteral("draws where the reference draws nothing");
    }
    if (distance.pixels <= kMatchTolerance) {
        return QStringLiteral("matches the reference");
    }
    // The module's drawing is the first: firstToSecond is how far its strokes stray from the
    // reference, secondToFirst how far the reference reaches beyond them. Within
    // kNearTolerance a drawing lies on the other, so only the other way says what is wrong.
    const bool strays = distance.firstToSecond > kNearTolerance;
    const bool falls = distance.secondToFirst > kNearTolerance;
    // Take a module that draws only the first half of the curve: its strokes lie on the reference,
    // so firstToSecond stays small, while the reference's other half is far from them, so
    // secondToFirst is large.
    if (falls && !strays) {
        return QStringLiteral("your curve stops short of the reference");
    }
    if (strays && !falls) {
        return QStringLiteral("your curve has strokes where the reference has none");
    }
    return QStringLiteral("your curve is off by up to %1 px").arg(WholePixels(distance.pixels));
}

ReferenceComparison::ReferenceComparison(ServiceHost &windowServices, ModuleCanvas &canvas,
                                         const AlgorithmMenu &algorithms, const PointEditor &points,
                                         const QWidget &surface, QMenu *menu, QObject *parent)
    : QObject(parent), canvas_(canvas), algorithms_(algorithms), points_(points), surface_(surface),
      action_(new QAction(QStringLiteral("Compare with &Reference"), this)),
      services_(windowServices, ToTColor(canvas.Background())) {
    action_->setObjectName(QStringLiteral("actAlgorithmCompareWithReference"));
    action_->setCheckable(true);
    action_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    action_->setShortcutContext(Qt::ApplicationShortcut);
    menu->addSeparator();
    menu->addAction(action_);
    // The tool tip says why the action is disabled when there is no reference.
    menu->setToolTipsVisible(true);
    connect(action_, &QAction::toggled, this, &ReferenceComparison::Toggled);
    Locate(ModuleLocation{});
}

ReferenceComparison::~ReferenceComparison() = default;

// Switches off before the old host goes: Toggled's signals may lead to a repaint, and with the
// action unchecked no repaint step touches host_. The file is only looked for here; Start loads
// it. Clearing initialized_ gives the next module its own UserInit.
void ReferenceComparison::Locate(const ModuleLocation &location) {
    SetOn(false);
    host_.reset();
    initialized_ = false;
    location_ = location;
    // An explicit path is taken as given, so it is looked at here.
    const QString file = FindModuleFile(location_);
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        Disable(QStringLiteral("No reference module to compare with: %1%2")
                    .arg(file.isEmpty() ? QString() : file + QStringLiteral(": "),
                         NotFoundReason(location_)));
        return;
    }
    action_->setEnabled(true);
    action_->setToolTip(kToolTip);
}

bool ReferenceComparison::IsOn() const {
    return action_->isChecked();
}

void ReferenceComparison::SetOn(bool on) {
    if (action_->isEnabled()) {
        action_->setChecked(on);
    }
}

// Clears the old notice on a change either way, so code that wants to leave one sets offNotice_
// after it unchecks the action. When a load fails, Disable has already unchecked the action inside
// Start, and that nested call has emitted both signals.
void ReferenceComparison::Toggled(bool on) {
    offNotice_.clear();
    if (on && !Start()) {
        return;
    }
    emit RepaintWanted();
    emit Switched();
}

// Loads the reference the first time and runs its UserInit with its own services; the next
// repaint chooses the routine, which lets a routine stopped by a fault run again.
bool ReferenceComparison::Start() {
    if (!host_) {
        host_ = std::make_unique<ModuleHost>(location_, nullptr, ModuleHost::Isolation::OwnProcess);
        host_->ReportFaultsTo(ReportToDebugOutput);
        connect(host_.get(), &ModuleHost::Reported, this, &ReportToDebugOutput);
        connect(host_.get(), &ModuleHost::ReloadWanted, this, &ReferenceComparison::Reload);
        connect(host_.get(), &ModuleHost::UserInitFaulted, this, &ReferenceComparison::SwitchOff);
        connect(host_.get(), &ModuleHost::RoutineFaulted, this, &ReferenceComparison::SwitchOff);
        QString problem;
        // Keeps the first message that carries a detail and drops the later ones, so the notice
        // stays one line.
        host_->Load([&problem](const QString &text, const QString &detail) {
            if (problem.isEmpty() && !detail.isEmpty()) {
                problem = text + QStringLiteral(" (") + detail + QLatin1Char(')');
            }
        });
        if (!host_->userCodeLoaded) {
            // Without user code the host is of no use; dropping it lets a later Start, once Locate
            // has enabled the action again, build a new one.
            host_.reset();
            const QString why = QStringLiteral("The reference module cannot be used: ") + problem;
            Disable(why);
            // Set after Disable, whose unchecking runs Toggled and would clear it.
            offNotice_ = why;
            offAlgorithm_ = algorithms_.CurrentAlgorithmName();
            emit RepaintWanted();
            return false;
        }
    }
    // UserInit runs once for a host, not at each turning on. A failed run resets the flag, so the
    // next turning on tries again.
    if (!initialized_) {
        const ScopedServiceHost scope(&services_);
        initialized_ = true;
        if (!host_->CallUserInit()) {
            initialized_ = false;
            return false;
        }
    }
    chosen_ = QString();
    return true;
}

// Unchecks first, because Toggled clears offNotice_; the text is built afterwards. That order also
// calls for the second RepaintWanted at the end, as the one from Toggled went out before there was
// a notice to show.
void ReferenceComparison::SwitchOff(const QString &why) {
    action_->setChecked(false);
    // This name is tested for being empty below because startsWith holds for an empty prefix,
    // which would make any fault read as the routine's.
    offAlgorithm_ = algorithms_.CurrentAlgorithmName();
    // "the reference module's DrawNLI stopped: ...", but "in the reference module, a thread of
    // the module crashed ...".
    const bool routineFirst = why.startsWith(QStringLiteral("UserInit")) ||
                              (!offAlgorithm_.isEmpty() && why.startsWith(offAlgorithm_));
    offNotice_ = QStringLiteral("Comparison off: ") +
                 (routineFirst ? QStringLiteral("the reference module's ")
                               : QStringLiteral("in the reference module, ")) +
                 why;
    emit RepaintWanted();
}

void ReferenceComparison::Disable(const QString &why) {
    action_->setChecked(false);
    action_->setEnabled(false);
    action_->setToolTip(why);
}

// The scope keeps the reference's services in place for module code that runs during the reload.
// Afterwards the choice made from the old list of algorithms no longer counts, so chosen_ goes
// back to null.
void ReferenceComparison::Reload() {
    const ScopedServiceHost scope(&services_);
    if (host_->Reload([this] { services_.Reset(); }, [] {})) {
        chosen_ = QString();
        emit RepaintWanted();
    }
}

void ReferenceComparison::PaintReference(QPainter &painter, const QRect &area) {
    // Both records are emptied even with the comparison off, so shapes of an earlier repaint are
    // never measured.
    theirs_.Clear();
    mine_.Clear();
    if (!IsOn()) {
        return;
    }
    const QString algorithm = algorithms_.CurrentAlgorithmName();
    // The null test is needed beside the comparison: QString counts a null string equal to an
    // empty one, so with no algorithm chosen a forced choice would be missed.
    if (chosen_.isNull() || algorithm != chosen_) {
        chosen_ = algorithm;
        const auto found = std::find_if(host_->algorithms.begin(), host_->algorithms.end(),
                                        [&algorithm](const AlgorithmInfo &info) {
                                            return algorithm == QLatin1String(info.name);
                                        });
        // A name the reference lacks gives the index one past the end, such as 5 for a list of
        // five. UpdateNotice then finds no chosen routine and says so.
        host_->Choose(static_cast<size_t>(found - host_->algorithms.begin()));
    }
    services_.RecordInto(&theirs_);
    {
        const ScopedServiceHost scope(&services_);
        host_->CallChosenRoutine();
    }
    services_.RecordInto(nullptr);
    // Asked again because a fault in the routine may have run SwitchOff during the call; what was
    // recorded up to then is not painted.
    if (IsOn()) {
        const QColor colour = ReferenceColour(canvas_.Background());
        DrawRecord(painter, area, theirs_, [&colour](TColor) { return colour; });
    }
}

void ReferenceComparison::RecordModule(const std::function<void()> &drawModule) {
    if (!IsOn()) {
        drawModule();
        return;
    }
    canvas_.RecordInto(&mine_);
    // Ends the recording on every way out, an exception from drawModule included, so the canvas
    // does not go on writing into mine_ after this repaint step.
    const auto stop = qScopeGuard([this] { canvas_.RecordInto(nullptr); });
    drawModule();
}

// Starts from an empty notice and a fresh distance, so nothing from the last repaint survives
// where nothing is measured.
const QString &ReferenceComparison::UpdateNotice() {
    notice_.clear();
    distance_ = {};
    const QString algorithm = algorithms_.CurrentAlgorithmName();
    if (!IsOn()) {
        // The reason is tied to the algorithm it arose with. Choosing another hides it without
        // clearing it, so going back shows it again until the action is next toggled.
        if (!offNotice_.isEmpty() && algorithm == offAlgorithm_) {
            notice_ = offNotice_;
        }
    } else if (!algorithm.isEmpty() && !host_->ChosenRoutine()) {
        notice_ = QStringLiteral("The reference module has no %1 to compare with").arg(algorithm);
    } else if (!algorithm.isEmpty()) {
        bool moduleDrewNothing = false;
        distance_ = Measure(moduleDrewNothing);
        notice_ = ComparisonNotice(distance_, moduleDrewNothing);
    }
    return notice_;
}

// Uses the distance UpdateNotice left, so it has to come after it in the repaint.
void ReferenceComparison::PaintMark(QPainter &painter) const {
    if (const std::optional<DistanceMark> mark = IsOn() ? MarkFor(distance_) : std::nullopt) {
        const QColor background = canvas_.Background();
        // Lightness runs from 0 to 255, so a background of 40 gets a white mark and one of 200 a
        // black one.
        PaintDistanceMark(painter, *mark, background.lightness() < 128 ? Qt::white : Qt::black);
    }
}

// The pixels both modules left drawn, as crv415 check --reference takes them from its pictures.
DrawingDistance ReferenceComparison::Measure(bool &moduleDrewNothing) {
    // The module's record goes first, which is what gives firstToSecond and firstDrewNothing their
    // meaning in ComparisonNotice; swapping the two would swap the notices. Each record comes with
    // its own background, since a shape in that colour hides what it covers.
    const RecordedDistance::Result &measured =
        distances_.Measure(mine_, ToTColor(canvas_.Background()), theirs_, services_.Background(),
                           surface_.size(), WindowsOwnAreas(points_, surface_));
    moduleDrewNothing = measured.firstDrewNothing;
    return measured.distance;
}

} // namespace crv415
