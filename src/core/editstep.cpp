/*
 * Names the edit between two session states purely by comparing them. Points come first, and the
 * shape of the two lists tells add, delete, clear and move apart; with equal points, the first
 * differing field in a fixed order gives the name. An empty string means none of the compared
 * fields differ.
 */
#include "core/editstep.h"

#include <algorithm>

namespace crv415 {

namespace {

using Points = std::vector<TPoint>;

// after is before with one point more at the end, the oldest dropped when before was full.
bool IsAddition(const Points &before, const Points &after) {
    if (after.empty()) {
        return false;
    }
    // At equal sizes the first old point is skipped: from A B C to B C D, B C is compared with B C
    // and D is free.
    const size_t kept = before.size() == after.size() ? 1 : 0;
    return after.size() == before.size() + 1 - kept &&
           std::equal(before.begin() + static_cast<std::ptrdiff_t>(kept), before.end(),
                      after.begin());
}

// after is before with one point taken out anywhere.
bool IsDeletion(const Points &before, const Points &after) {
    // This size check keeps the mismatch and the step past the removed point inside before. From A
    // B C to A C, the mismatch stops at C against B, then C matches C.
    if (after.size() + 1 != before.size()) {
        return false;
    }
    const auto differs = std::mismatch(after.begin(), after.end(), before.begin());
    return std::equal(differs.first, after.end(), differs.second + 1);
}

QString PointStepName(const Points &before, const Points &after) {
    if (after.empty()) {
        return before.size() == 1 ? QStringLiteral("Delete Point") : QStringLiteral("Clear");
    }
    if (IsAddition(before, after)) {
        return QStringLiteral("Add Point");
    }
    if (IsDeletion(before, after)) {
        return QStringLiteral("Delete Point");
    }
    return QStringLiteral("Move Point");
}

} // namespace

QString EditStepName(const SessionState &before, const SessionState &after) {
    if (before.points != after.points) {
        return PointStepName(before.points, after.points);
    }
    // The order decides when several fields differ: a new algorithm together with a new degree is
    // named Choose Algorithm.
    const std::pair<bool, const char *> changes[] = {
        {before.knotText != after.knotText, "Set Knots"},
        {before.algorithm != after.algorithm, "Choose Algorithm"},
        {before.tValues != after.tValues, "Change T Values"},
        {before.shell != after.shell, "Change Displayed Shell"},
        {before.displayShells != after.displayShells, "Display Shells"},
        {before.degree != after.degree, "Change Degree"},
        {before.endpointContinuity != after.endpointContinuity, "Endpoint Continuity"},
        {before.levels != after.levels, "Change Approximation Levels"},
        {before.displayPolyline != after.displayPolyline, "Display Polyline"},
    };
    for (const auto &[changed, name] : changes) {
        if (changed) {
            return QString::fromLatin1(name);
        }
    }
    return QString();
}

} // namespace crv415
