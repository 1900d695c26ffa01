#pragma once

#include <QString>

namespace crv415 {

// The exception being handled, in words: "exception std::out_of_range: vector::_M_range_check
// ...", "exception of type Oops". Only inside a catch block. Runs while the call still counts
// as module code, because what() is the module's own code and may fault too.
QString DescribeCurrentException();

} // namespace crv415
