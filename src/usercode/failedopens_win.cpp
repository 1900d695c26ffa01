#include "usercode/failedopens.h"

namespace crv415 {

// Windows has no box that refuses a module's opens, and no opening functions of the program's
// own that a module's calls reach.
FailedOpens TakeFailedOpens() {
    return {};
}

} // namespace crv415
