#pragma once

namespace crv415::bench {

class Scene;

// Run before any timing, so that no figure compares unlike work. Each prints what is wrong
// to stderr and returns false.

// The baseline paints, routine by routine, exactly the picture of the main window.
bool CheckSamePictures(Scene &scene);

// A drag step, its release, a posted repaint and repaint() each paint the drawing area
// exactly once by the time they return; the press on the point paints nothing.
bool CheckRepaintsComplete(Scene &scene);

} // namespace crv415::bench
