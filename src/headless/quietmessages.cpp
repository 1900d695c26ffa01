/*
 * Puts a filter in front of the Qt message handler that was active before and forwards only the
 * serious types to it.
 */
#include "headless/quietmessages.h"

#include <QtGlobal>

namespace crv415 {

namespace {

QtMessageHandler toolkitHandler = nullptr;

void KeepSeriousOnly(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        toolkitHandler(type, context, message);
    }
}

} // namespace

void QuietToolkitMessages() {
    // Call this once: a second call would store the filter as its own target, and a critical
    // message would then recurse without end.
    toolkitHandler = qInstallMessageHandler(KeepSeriousOnly);
}

} // namespace crv415
