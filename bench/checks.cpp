/*
 * Holds two checks on a scene: one compares the two pictures of each routine pixel by pixel, the
 * other counts paints while one repaint after another is caused. Neither stops at the first
 * failure, so a single run reports every mismatch.
 */
#include "checks.h"

#include "benchmarks.h"
#include "scene.h"
#include "workloads.h"

#include <QImage>

#include <cstdio>

namespace crv415::bench {

namespace {

// Sizes that differ count as every pixel of the first image. Images that fail == only by their
// format still count 0, because pixel() compares plain colour values.
int DifferentPixels(const QImage &a, const QImage &b) {
    if (a == b) {
        return 0;
    }
    if (a.size() != b.size()) {
        return a.width() * a.height();
    }
    int different = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            different += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return different;
}

bool ExpectPaints(const PaintCounter &counter, int expected, const char *after) {
    if (counter.Count() == expected) {
        return true;
    }
    std::fprintf(stderr, "crv415_bench: %d paints of the drawing area after %s, expected %d\n",
                 counter.Count(), after, expected);
    return false;
}

} // namespace

bool CheckSamePictures(Scene &scene) {
    bool same = true;
    for (const Routine routine : kRoutines) {
        scene.Configure(routine, kScenePoints, kSceneTValues);
        const int different = DifferentPixels(scene.SurfacePicture(), scene.DirectPicture());
        if (different != 0) {
            std::fprintf(stderr, "crv415_bench: the baseline of %s differs in %d pixels\n",
                         RoutineName(routine), different);
            same = false;
        }
    }
    return same;
}

bool CheckRepaintsComplete(Scene &scene) {
    scene.Configure(Routine::BSpline, kScenePoints, kSceneTValues);
    // The counter is never reset, so the expected values below are running totals: 0, 1, 2, 3, 4.
    PaintCounter counter(scene.Surface());
    bool complete = true;
    {
        // The inner block ends the drag: its destructor makes the release, which has to come
        // before the third count.
        Drag drag(scene);
        complete &= ExpectPaints(counter, 0, "a press on a point");
        drag.Step();
        complete &= ExpectPaints(counter, 1, "a drag step");
    }
    complete &= ExpectPaints(counter, 2, "the release");
    PostedRepaint(scene);
    complete &= ExpectPaints(counter, 3, "a posted repaint");
    scene.Surface().repaint();
    complete &= ExpectPaints(counter, 4, "repaint()");
    return complete;
}

} // namespace crv415::bench
