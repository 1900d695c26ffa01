#pragma once

#include "headless/checkreport.h"
#include "headless/checkscenes.h"

#include <QColor>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace crv415 {

// The pictures a grade shows a student: for a routine that does not match the reference, the
// scene that tells why, drawn with the reference's pixels and the module's in two colours.

inline const QColor kReferenceColour{0x2f, 0x6f, 0xd6};
inline const QColor kModuleColour{0xe0, 0x4a, 0x1f};
// Where both drew.
inline const QColor kBothColour{0x40, 0x40, 0x40};
inline const QColor kMarkColour{0xc0, 0x00, 0xc0};

// The scene to show for the routine, by its index in report.scenes: where the distance is
// largest for one that differs (among the ordinary scenes, when any differs), the first fault or
// hang for one that faulted or hung, and for a missing one (or a fault before any scene) the first
// scene in which the reference draws (referenceDraws). None for a routine that matches or is not
// graded.
std::optional<size_t> TellingScene(const RoutineReport &routine, const CheckReport &report,
                                   const std::function<bool(size_t)> &referenceDraws);

// Writes folder/NAME.png, the two drawings of a picture of that size (the drawn pixels'
// indices, DrawnPixels), the scene's control points, and a ring where the distance between the
// two is largest; and folder/NAME.crv415, the scene as a session with the routine chosen and
// Compare with Reference on. Empty on success, otherwise what could not be written.
QString WriteScenePicture(const QString &folder, const QString &routine, const CheckScene &scene,
                          QSize size, const std::vector<uint32_t> &reference,
                          const std::vector<uint32_t> &module);

} // namespace crv415
