/*
 * Keeps the real main window and a baseline canvas side by side, so that both can draw the same
 * curve and their pictures can be compared. The constructor shows both and ends the program if
 * start-up reports a message or a window stays unexposed. Configure then gives both the same
 * settings. The mouse methods send events to the window's drawing area alone, and held_ carries
 * the left button from Press through MoveTo to Release.
 */
#include "scene.h"

#include "collectedmessages.h"
#include "core/prompts.h"
#include "editor/algorithmmenu.h"
#include "editor/framework.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFrame>
#include <QMouseEvent>
#include <QSlider>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace crv415::bench {

namespace {

constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;
constexpr int kDegree = 3;
constexpr int kControlColumnWidth = 200;

[[noreturn]] void Fail(const QString &why) {
    std::fprintf(stderr, "crv415_bench: %s\n", qPrintable(why));
    std::exit(EXIT_FAILURE);
}

void WaitUntilExposed(QWidget &widget) {
    // Exposure arrives as an event, so the loop keeps processing events in slices of about 10 ms
    // and gives up after 5 seconds.
    const QDeadlineTimer deadline(5000);
    while (!widget.windowHandle() || !widget.windowHandle()->isExposed()) {
        if (deadline.hasExpired()) {
            Fail(QStringLiteral("a window was never exposed"));
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    Scene::CompletePendingPaints();
}

void Send(QWidget &target, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(at), target.mapToGlobal(QPointF(at)), button, buttons,
                      modifiers);
    QCoreApplication::sendEvent(&target, &event);
}

// The part of the drawing area that the control column and the knot bar leave free.
QRect FreeArea(const TfrmCRV415 &window, const FrmCRV415Layout &controls) {
    const QWidget *surface = window.centralWidget();
    int bottom = surface->height();
    if (controls.knots.pnlKnots->isVisible()) {
        bottom = controls.knots.pnlKnots->y();
    }
    return QRect(kControlColumnWidth, 0, surface->width() - kControlColumnWidth, bottom);
}

} // namespace

std::vector<TPoint> ScenePoints(int count) {
    std::vector<TPoint> points;
    for (int i = 0; i < count; ++i) {
        // With count 5, i = 2 gives s = 0.5 and the point (500, 93). A single point lands there
        // too, since dividing by count - 1 would divide by zero.
        const double s = count > 1 ? static_cast<double>(i) / (count - 1) : 0.5;
        points.push_back({static_cast<int32_t>(std::lround(240 + 520 * s)),
                          static_cast<int32_t>(std::lround(240 + 150 * std::sin(9.0 * s)))});
    }
    return points;
}

Scene::Scene(const QString &modulePath) {
    // Collects what start-up reports, so that it ends the program below. The collector is local to
    // this constructor, hence the SetPrompts(nullptr) once FormCreate is done.
    CollectedMessages startUp;
    SetPrompts(&startUp);
    window_ = std::make_unique<TfrmCRV415>(nullptr, ModuleLocation{modulePath});
    controls_ = FrmCRV415Layout::FoundIn(*window_, [](const char *name) {
        Fail(QStringLiteral("the window has no control ") + QLatin1String(name));
    });
    window_->FormCreate();
    SetPrompts(nullptr);
    if (!startUp.messages.isEmpty()) {
        Fail(QStringLiteral("start-up reported: ") + startUp.messages.join(QStringLiteral("; ")));
    }
    window_->resize(kWindowWidth, kWindowHeight);
    window_->show();
    WaitUntilExposed(*window_);

    direct_ = std::make_unique<DirectCanvas>();
    // Taken after the window is exposed, when its layout has given the drawing area its size. Both
    // pictures are cut with the same rectangle, so the sizes have to agree.
    direct_->resize(Surface().size());
    direct_->show();
    WaitUntilExposed(*direct_);
}

Scene::~Scene() = default;

QWidget &Scene::Surface() const {
    return *window_->centralWidget();
}

void Scene::Configure(Routine routine, int pointCount, int tCount) {
    TfrmCRV415 &window = *window_;
    const int number = static_cast<int>(routine);
    // The routine's numeric value is the index into the menu's items, so both must keep the same
    // order.
    window.AlgorithmMenuClick(window.Algorithms().Items().at(number));
    window.Points().points = ScenePoints(pointCount);
    controls_.parameters.sliderTCount->setValue(tCount);
    controls_.parameters.sliderDegree->setValue(kDegree);
    controls_.parameters.sliderTShell->setValue(controls_.parameters.sliderTShell->maximum() / 2);
    controls_.parameters.chkDisplayShells->setChecked(true);
    controls_.parameters.chkDisplyPolyline->setChecked(true);
    // The points were assigned directly, and a slider set to the value it already has signals
    // nothing, so the repaint is requested here.
    Surface().update();

    // Read back from the controls instead of the arguments: a slider clamps its value to its
    // range, and the baseline must draw what the window really uses.
    CurveParameters parameters;
    parameters.tCount = controls_.parameters.sliderTCount->value();
    parameters.kCount = controls_.parameters.sliderKCount->value();
    parameters.degree = controls_.parameters.sliderDegree->value();
    parameters.displayShells = controls_.parameters.chkDisplayShells->isChecked();
    parameters.tShell = controls_.parameters.sliderTShell->value();
    parameters.epContinuity = controls_.parameters.chkEPContinuity->isChecked();
    direct_->SetPicture(routine, window.Points().points, parameters, window.Color());
    direct_->update();
    CompletePendingPaints();
}

void Scene::Press(QPoint at) {
    held_ |= Qt::LeftButton;
    Send(Surface(), QEvent::MouseButtonPress, at, Qt::LeftButton, held_);
}

void Scene::MoveTo(QPoint to) {
    Send(Surface(), QEvent::MouseMove, to, Qt::NoButton, held_);
}

void Scene::Release(QPoint at) {
    held_ &= ~Qt::LeftButton;
    Send(Surface(), QEvent::MouseButtonRelease, at, Qt::LeftButton, held_);
}

void Scene::DeleteAt(QPoint at) {
    // The button is added for this event only and held_ stays as it was, so a click here leaves
    // the state of a drag alone.
    Send(Surface(), QEvent::MouseButtonPress, at, Qt::LeftButton, held_ | Qt::LeftButton);
    Send(Surface(), QEvent::MouseButtonRelease, at, Qt::LeftButton, held_, Qt::ControlModifier);
}

void Scene::CompletePendingPaints() {
    // Without arguments this delivers the posted events of every object in the thread, so both the
    // window and the baseline canvas are covered.
    QCoreApplication::sendPostedEvents();
}

QImage Scene::SurfacePicture() const {
    return Surface()
        .grab(FreeArea(*window_, controls_))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage Scene::DirectPicture() const {
    return direct_->grab(FreeArea(*window_, controls_))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

class PaintCounter::Filter : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            ++count;
        }
        // False passes the event on, so the widget still paints while it is counted.
        return false;
    }

    int count = 0;
};

PaintCounter::PaintCounter(QWidget &widget) : filter_(std::make_unique<Filter>()), widget_(widget) {
    widget_.installEventFilter(filter_.get());
}

PaintCounter::~PaintCounter() {
    // The counter keeps only a reference, so the widget has to outlive it.
    widget_.removeEventFilter(filter_.get());
}

int PaintCounter::Count() const {
    return filter_->count;
}

} // namespace crv415::bench
