#pragma once

#include "directcurves.h"

#include <array>
#include <string>

namespace crv415::bench {

class Scene;

// The figure every other is a variation of: the B-spline over 65 points at 100 T values.
inline constexpr int kScenePoints = 65;
inline constexpr int kSceneTValues = 100;

inline constexpr std::array<int, 5> kScalingPoints{1, 8, 16, 32, 65};
inline constexpr std::array<int, 3> kScalingTValues{1, 10, 100};

enum class Side { Host, Direct };
enum class Service { GetPointCount, GetTCount, GetKnots };
inline constexpr std::array<Service, 3> kServices{Service::GetPointCount, Service::GetTCount,
                                                  Service::GetKnots};

// Benchmark names, shared by the registration and the figures.
std::string RepaintName(Side side, Routine routine);
std::string DragStepName();
std::string DragRepaintName();
std::string ServiceName(Side side, Service service);
const char *ServiceLabel(Service service);
std::string GuardCallName(Side side);
std::string ScalingName(int points, int tValues);

// Registers every benchmark on the scene, which must outlive the run.
void RegisterBenchmarks(Scene &scene);

} // namespace crv415::bench
