#pragma once

#include <QString>

#include <cstdint>

namespace crv415 {

// Where an instruction of a loaded module lies, in the terms of whoever wrote the module:
// "at DrawSpline+0x2a (mycurves.c:54)", "at DrawSpline+0x2a" when the module has no debug
// information. Empty when the address is not in a module's code (the program's own code, the
// C library), since a place there tells the module's author nothing.
//
// Reads the module's file: call it after a fault has been left, never in a signal handler.
QString DescribeCodePlace(uintptr_t address);
// The same for an instruction of the module file at path, loaded at loadBase in a process of
// its own.
QString DescribeCodePlaceIn(const QString &path, uintptr_t loadBase, uintptr_t address);

// A C++ name as its source spells it ("std::out_of_range", "Spline::Draw()"); any other name
// as it is.
QString DemangledName(const char *name);

} // namespace crv415
