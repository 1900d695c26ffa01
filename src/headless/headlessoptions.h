#pragma once

#include "compare/drawingdistance.h"
#include "headless/checkscenes.h"
#include "headless/outputcap.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace crv415 {

// The headless commands' own options; the command line fills them.

// Headless runs share the machine with others (a class checked in parallel), so one call into
// the module may run longer than in the window before it counts as hung.
constexpr double kHeadlessModuleTimeout = 10;

// What one check of a module may spend, in processor seconds.
constexpr double kDefaultBudgetSeconds = 60;

struct ModuleOptions {
    // The module's file; empty: the search the window uses.
    std::optional<QString> path;
    // One call's limit in seconds, 0 for none.
    double timeoutSeconds = kHeadlessModuleTimeout;
};

struct RenderOptions {
    ModuleOptions module;
    QString sessionPath;
    // A file, a device or FIFO, or "-" for standard output.
    QString outputPath;
    // The drawing area's size; unset, that of a window of 800 x 600.
    std::optional<QSize> drawingSize;
    bool requireSandbox = false;
};

struct CheckOptions {
    ModuleOptions module;
    bool json = false;
    // The module whose drawings the module's are compared with; none: no comparison.
    std::optional<QString> referencePath;
    // The largest distance in pixels that still matches, and that of a routine by its export
    // name where it differs.
    double tolerance = kMatchTolerance;
    std::map<QString, double> tolerances;
    // A routine's weight by its export name; 1 for the others.
    std::map<QString, double> weights;
    SceneSelection scenes = SceneSelection::All;
    // The processor time the module's workers may spend in all, in seconds (0: no limit); by
    // the clock, ten times that.
    double budgetSeconds = kDefaultBudgetSeconds;
    // What the module prints that is passed on, in bytes.
    qint64 outputBytes = OutputCap::kDefaultBytes;
    // The reference's drawings of these scenes, computed before (ComputeReferenceDrawings):
    // used instead of running the reference again when the file holds them.
    std::optional<QString> referenceDrawings;
    // For each routine that does not match: its telling scene drawn, into this folder.
    std::optional<QString> picturesFolder;
    // Without a sandbox for the module, run nothing and end with ExitCode::NoSandbox.
    bool requireSandbox = false;
    // Recorded with the grades, and part of the key of the reference's kept drawings.
    QString programVersion;
};

struct GradeOptions {
    // What every submission is checked with; its module is the submission's.
    CheckOptions check;
    QString outputFolder;
    // Module files or folders holding one; with merge, grade folders to join.
    QStringList submissions;
    // Checks at once; 0: as many as the processors and the memory allow.
    int jobs = 0;
    bool merge = false;
};

} // namespace crv415
