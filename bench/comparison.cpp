/*
 * Builds the names of the comparison's benchmarks and figures, and keeps the comparison on in the
 * scene's window while a Comparing object lives. The four names share their label and routine
 * parts and differ only in the prefix, which keeps the results of one case apart.
 */
#include "comparison.h"

#include "scene.h"

#include "editor/framework.h"
#include "editor/referencecomparison.h"

#include <cstdio>
#include <cstdlib>

namespace crv415::bench {

namespace {

const char *Label(Reference reference) {
    return reference == Reference::Same ? "same" : "differing";
}

QString ModulePath(Reference reference) {
    return reference == Reference::Same ? QStringLiteral(CRV415_REFERENCE_MODULE)
                                        : QStringLiteral(CRV415_DIFFERING_MODULE);
}

} // namespace

std::string CompareRepaintName(Reference reference, Routine routine) {
    return std::string("compare/repaint/") + Label(reference) + "/" + RoutineName(routine);
}

std::string CompareDragName(Reference reference, Routine routine) {
    return std::string("compare/drag/") + Label(reference) + "/" + RoutineName(routine);
}

std::string CompareFigure(Reference reference, Routine routine) {
    return std::string("compare/") + Label(reference) + "/" + RoutineName(routine);
}

std::string CompareDragFigure(Reference reference, Routine routine) {
    return std::string("compare-drag/") + Label(reference) + "/" + RoutineName(routine);
}

Comparing::Comparing(Scene &scene, Reference reference) : scene_(scene) {
    ReferenceComparison &comparison = scene.Window().Comparison();
    comparison.Locate(ModuleLocation{ModulePath(reference)});
    comparison.SetOn(true);
    // With the comparison off, a plain repaint would be timed under a comparison's name, so the
    // run ends here instead.
    if (!comparison.IsOn()) {
        std::fprintf(stderr, "crv415_bench: the comparison with %s did not turn on\n",
                     qPrintable(ModulePath(reference)));
        std::exit(EXIT_FAILURE);
    }
    // Finishes the paints left pending by the switch, so that they don't fall into the caller's
    // first step.
    Scene::CompletePendingPaints();
}

Comparing::~Comparing() {
    scene_.Window().Comparison().SetOn(false);
    Scene::CompletePendingPaints();
}

} // namespace crv415::bench
