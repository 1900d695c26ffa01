#pragma once

#include "headless/checkscenes.h"
#include "headless/exitcode.h"

#include <QString>

namespace crv415 {

struct CheckOptions;
struct ModuleOptions;

// `crv415 check`: runs every routine the module exports over the fixed scenes, in a worker
// process of its own, and reports per routine; with a reference module, compares what the
// two draw, the reference's drawings read from where an earlier check or grade kept them
// (referencedrawings.h), or made now in another worker and kept. It ends as
// CheckReport::Exit() says, or with ExitCode::ReportNotWritten.
ExitCode RunCheck(const CheckOptions &options);

// Runs the reference over the scenes once, in a worker, leaving its drawings in recordsPath
// for checks to come (CheckOptions::referenceDrawings). Empty when they are all there,
// otherwise why not.
QString ComputeReferenceDrawings(const ModuleOptions &reference, SceneSelection scenes,
                                 const QString &recordsPath);

} // namespace crv415
