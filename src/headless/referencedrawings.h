#pragma once

#include <QString>

namespace crv415 {

struct CheckOptions;

// The SHA-256 of the file at path in hexadecimal; empty, with the problem, when it cannot be
// read.
QString Sha256(const QString &path, QString &problem);

// The file of the reference's drawings of the check's scenes (check.referencePath, whose
// content has this sha256): kept in the user's cache folder by that content, the program's
// version and the scene set, so that the reference runs once for all the checks and grades
// to come; computed now and put there when it is not there yet, or into scratch when the
// cache folder cannot be used or the reference faulted or hung in a scene (what a time limit
// made of it is not kept). Empty, with the problem, when the reference did not finish
// its drawings; empty alone when they could not be kept.
QString KeptReferenceDrawings(const CheckOptions &check, const QString &sha256,
                              const QString &scratch, QString &problem);

} // namespace crv415
