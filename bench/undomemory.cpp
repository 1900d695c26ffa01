// The window's memory over a long run of random actions (clicks, drags, deletes, Clear, the
// sliders and check boxes, Set Knots, algorithms, Undo and Redo), with the undo history at its
// limits: a line every --every actions with the steps kept, what they hold and the resident
// memory. Once a limit is reached, the memory levels off.
//
//   crv415_undo_bench [--actions=N] [--every=N] [--undo-steps=N] [--undo-memory=MB] [--seed=N]
#include "moduleprogram.h"
#include "residentmemory.h"
#include "scene.h"

#include "core/undolimits.h"
#include "editor/algorithmmenu.h"
#include "editor/edithistory.h"
#include "editor/framework.h"
#include "editor/knotbar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSlider>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

using crv415::bench::ResidentKiB;

// Both upper bounds are exclusive, so x runs from 210 to 789 and y from 10 to 549. Braces evaluate
// left to right, so x is drawn before y and a seed gives the same points each time.
QPoint RandomPoint(QRandomGenerator &random) {
    return {random.bounded(210, 790), random.bounded(10, 550)};
}

// Performs one action picked by a single draw from 0 to 99 against cumulative limits, so the share
// of a branch is its limit minus the one before: 35 in 100 are clicks, 20 drags, 13 Undo and 7
// Redo. Drags and deletes need a point; without one the draw falls through to the next branch that
// accepts it, so a 40 on an empty scene ends at Clear.
void RandomAction(crv415::bench::Scene &scene, QRandomGenerator &random) {
    TfrmCRV415 &w = scene.Window();
    const crv415::FrmCRV415Layout &controls = scene.Controls();
    const auto &points = w.Points().points;
    const int choice = random.bounded(100);
    if (choice < 35) {
        const QPoint at = RandomPoint(random);
        scene.Press(at);
        scene.Release(at);
    } else if (choice < 55 && !points.empty()) {
        // A copy, because points refers to the window's own container, while the start position is
        // still needed after the press.
        const TPoint p =
            points[static_cast<size_t>(random.bounded(static_cast<int>(points.size())))];
        scene.Press({p.X, p.Y});
        QPoint to(p.X, p.Y);
        // Five moves of at most 8 pixels per axis, added up, so the release is at most 40 pixels
        // from the start on either axis.
        for (int step = 0; step < 5; ++step) {
            to += QPoint(random.bounded(-8, 9), random.bounded(-8, 9));
            scene.MoveTo(to);
        }
        scene.Release(to);
    } else if (choice < 60 && !points.empty()) {
        const TPoint p =
            points[static_cast<size_t>(random.bounded(static_cast<int>(points.size())))];
        scene.DeleteAt({p.X, p.Y});
    } else if (choice < 61) {
        w.actFileClearExecute();
    } else if (choice < 70) {
        QSlider *sliders[] = {controls.parameters.sliderTCount, controls.parameters.sliderTShell,
                              controls.parameters.sliderKCount, controls.parameters.sliderDegree};
        QSlider *slider = sliders[random.bounded(4)];
        // The range is read at the moment of use, and the 1 is added because bounded excludes its
        // upper end; the slider's maximum can thus be drawn too.
        slider->setValue(random.bounded(slider->minimum(), slider->maximum() + 1));
    } else if (choice < 74) {
        QCheckBox *boxes[] = {controls.parameters.chkDisplayShells,
                              controls.parameters.chkEPContinuity,
                              controls.parameters.chkDisplyPolyline};
        boxes[random.bounded(3)]->toggle();
    } else if (choice < 78) {
        QString knots;
        // The count, 4 to 79, is drawn once, but the divisor, 1 or 2, anew for each knot. The
        // values can therefore fall as well as rise: 4 / 1 gives 4, then 5 / 2 gives 2.
        for (int i = 0, count = random.bounded(4, 80); i < count; ++i) {
            knots += QString::number(i / random.bounded(1, 3)) + QLatin1Char(' ');
        }
        controls.knots.editKnot->setText(knots);
        w.Knots().btnSetKnotsClick();
    } else if (choice < 80) {
        const QList<QAction *> items = w.Algorithms().Items();
        items.at(random.bounded(static_cast<int>(items.size())))->trigger();
    } else if (choice < 93) {
        controls.actEditUndo->trigger();
    } else {
        controls.actEditRedo->trigger();
    }
    // The loop in main never enters the event loop, so the paints an action leaves pending are
    // completed here, before the next action.
    crv415::bench::Scene::CompletePendingPaints();
}

} // namespace

int main(int argc, char **argv) {
    int actions = 30000;
    int every = 2000;
    crv415::UndoLimits limits;
    quint32 seed = 415;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        // Reads the number behind the prefix of the current argument: for --actions=500 it skips
        // 10 characters and converts 500. Text without leading digits gives 0.
        const auto value = [&](const char *name) {
            return std::atoll(argv[i] + std::strlen(name));
        };
        if (argument.starts_with("--actions=")) {
            actions = static_cast<int>(value("--actions="));
        } else if (argument.starts_with("--every=")) {
            every = static_cast<int>(value("--every="));
        } else if (argument.starts_with("--undo-steps=")) {
            limits.steps = static_cast<int>(value("--undo-steps="));
        } else if (argument.starts_with("--undo-memory=")) {
            limits.bytes = value("--undo-memory=") * 1024 * 1024;
        } else if (argument.starts_with("--seed=")) {
            seed = static_cast<quint32>(value("--seed="));
        } else {
            actions = 0;
        }
    }
    // Besides rejecting unusable limits, this keeps every from being 0 where the loop divides by
    // it.
    if (actions < 1 || every < 1 || limits.steps < 1 || limits.bytes < 1) {
        std::fprintf(stderr, "usage: crv415_undo_bench [--actions=N] [--every=N] "
                             "[--undo-steps=N] [--undo-memory=MB] [--seed=N]\n");
        return EXIT_FAILURE;
    }
    // Has to precede the QApplication, which picks its platform plugin while being constructed;
    // the run then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    crv415::bench::RunModulesInTheProgram();
    crv415::bench::Scene scene(QStringLiteral(CRV415_REFERENCE_MODULE));
    scene.Configure(crv415::bench::Routine::BSpline, 8, 100);
    scene.Window().History().SetLimits(limits);
    // Every random choice of the run comes from this one generator, so adding or removing a draw
    // anywhere shifts all the actions after it.
    QRandomGenerator random(seed);
    std::printf("limits: %d steps, %lld MiB; seed %u\n", limits.steps,
                static_cast<long long>(limits.bytes / (1024 * 1024)), seed);
    std::printf("%8s %8s %12s %12s\n", "actions", "steps", "steps KiB", "VmRSS MiB");
    for (int i = 1; i <= actions; ++i) {
        RandomAction(scene, random);
        // Counting from 1 puts the first row after a full interval: the defaults give 15 rows, at
        // 2000 to 30000. Actions left over after the last full interval run without a row.
        if (i % every == 0) {
            crv415::EditHistory &history = scene.Window().History();
            std::printf("%8d %8d %12.1f %12.1f\n", i, history.Stack().count(),
                        static_cast<double>(history.Bytes()) / 1024.0,
                        static_cast<double>(ResidentKiB()) / 1024.0);
            // Makes each row visible at once when the output goes to a file or pipe, where it
            // would otherwise wait in the buffer.
            std::fflush(stdout);
        }
    }
    return EXIT_SUCCESS;
}
