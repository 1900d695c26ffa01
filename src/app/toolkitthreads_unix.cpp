#include "app/toolkitthreads.h"

namespace crv415 {

void PrepareToolkitForThreads() {}

} // namespace crv415
