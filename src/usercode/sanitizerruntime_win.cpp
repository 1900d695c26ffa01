#include "usercode/sanitizerruntime.h"

namespace crv415 {

// A module needs no runtime preloaded on Windows (WithSanitizerRuntime finds none), so nothing
// asks for this process to start again.
void ExecuteAgain(const QProcessEnvironment &) {}

} // namespace crv415
