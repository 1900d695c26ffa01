#pragma once

#include "headless/exitcode.h"

namespace crv415 {

struct GradeOptions;

// `crv415 grade`: checks every submission against the reference, up to options.jobs at once,
// each check in a process of its own (`crv415 check`) that is given the reference's drawings
// computed once for the whole run (and kept in the user's cache folder for the next), and
// writes the gradebook, the pages and the report into the output folder. With merge, joins
// grade folders instead. Exit codes: 0 written; 1 the output folder cannot be written; 2 the
// reference cannot be read or loaded, or the folders to merge are not grade folders or were
// graded differently.
ExitCode RunGrade(const GradeOptions &options);

} // namespace crv415
