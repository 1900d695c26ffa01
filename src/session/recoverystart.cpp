/*
 * Runs the recovery steps of a start and gathers their messages into one notice. Adoption has to
 * come before Claim(), as a store that already has a slot adopts nothing.
 */
#include "session/recoverystart.h"

#include <QStringList>

namespace crv415 {

RecoveryStart OpenRecoveryStore(RecoveryStore &store) {
    QStringList notices;
    RecoveryStart start;
    start.orphan = store.AdoptOrphan([&notices](const QString &line) { notices << line; });
    // An adopted orphan brings its slot along.
    if (!start.orphan) {
        if (const QString error = store.Claim(); !error.isEmpty()) {
            notices << QStringLiteral("Your work cannot be kept for recovery after a crash: %1.")
                           .arg(error);
        }
    }
    start.notice = notices.join(QStringLiteral("\n\n"));
    return start;
}

} // namespace crv415
