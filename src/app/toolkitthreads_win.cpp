#include "app/toolkitthreads.h"

#include <QByteArray>

namespace crv415 {

// Qt reads the variable once, when it first compiles a pattern for matching.
void PrepareToolkitForThreads() {
    qputenv("QT_ENABLE_REGEXP_JIT", QByteArrayLiteral("0"));
}

} // namespace crv415
