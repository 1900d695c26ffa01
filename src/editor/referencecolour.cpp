#include "editor/referencecolour.h"

#include <algorithm>
#include <cmath>

namespace crv415 {

namespace {

double Linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor &colour) {
    return 0.2126 * Linear(colour.red()) + 0.7152 * Linear(colour.green()) +
           0.0722 * Linear(colour.blue());
}

QColor Mix(const QColor &from, const QColor &to, double share) {
    const auto mix = [share](int a, int b) {
        return static_cast<int>(std::lround(a * (1 - share) + b * share));
    };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                  mix(from.blue(), to.blue()));
}

} // namespace

double ContrastRatio(const QColor &a, const QColor &b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReferenceColour(const QColor &background) {
    // Away from the background towards a blue and, where the blue is not enough (a grey
    // background of middle lightness), on towards black or white: whichever of the two stands
    // out more from the background reaches 3:1, since one of them always has at least 4.5:1.
    const bool darker =
        ContrastRatio(background, Qt::black) >= ContrastRatio(background, Qt::white);
    const QColor blue = darker ? QColor(30, 60, 150) : QColor(150, 185, 255);
    const QColor extreme = darker ? QColor(Qt::black) : QColor(Qt::white);
    constexpr int kSteps = 64;
    for (int step = 1; step <= 2 * kSteps; ++step) {
        const QColor candidate = step <= kSteps
                                     ? Mix(background, blue, double(step) / kSteps)
                                     : Mix(blue, extreme, double(step - kSteps) / kSteps);
        if (ContrastRatio(candidate, background) >= kGraphicsContrast) {
            return candidate;
        }
    }
    return extreme;
}

} // namespace crv415
