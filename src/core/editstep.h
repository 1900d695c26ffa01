#pragma once

#include "core/sessionstate.h"

#include <QString>

namespace crv415 {

// What a user did between two states of a session, in the words of the Edit menu ("Move Point",
// "Set Knots", "Change Degree"), for the undo step that goes from before to after. When several
// things changed at once, the one the user acted on comes first: the points, the knots, the
// algorithm, then the controls from top to bottom (a lower T value count moves the shell
// slider with it). Empty when nothing changed.
QString EditStepName(const SessionState &before, const SessionState &after);

} // namespace crv415
