#pragma once

#include "directcurves.h"

#include <array>
#include <string>

namespace crv415::bench {

class Scene;

// Algorithm › Compare with Reference over the benchmark scene, whose module is the reference
// module: compared with the reference module itself, the two drawings agree (the usual case
// for a module that is right), and with a module that draws only the control polygon moved
// 12 pixels down, they differ everywhere, so that both pictures are measured on every repaint.
enum class Reference { Same, Differing };
inline constexpr std::array<Reference, 2> kReferences{Reference::Same, Reference::Differing};

// Benchmark names: the repaint and the drag step with the comparison on, and the counted
// figure (the repaint with it on, against the same repaint with it off).
std::string CompareRepaintName(Reference reference, Routine routine);
std::string CompareDragName(Reference reference, Routine routine);
std::string CompareFigure(Reference reference, Routine routine);
// The counted drag step with the comparison on, against the same step with it off: every step
// changes both drawings, so that the distance is measured anew each time.
std::string CompareDragFigure(Reference reference, Routine routine);

// The comparison turned on in the scene's window for as long as it lives, then off.
class Comparing {
public:
    Comparing(Scene &scene, Reference reference);
    ~Comparing();
    Comparing(const Comparing &) = delete;
    Comparing &operator=(const Comparing &) = delete;

private:
    Scene &scene_;
};

} // namespace crv415::bench
