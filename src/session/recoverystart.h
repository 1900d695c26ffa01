#pragma once

#include "core/sessionstate.h"
#include "session/recoverystore.h"

#include <QString>

#include <optional>

namespace crv415 {

// What a start finds in the recovery folder.
struct RecoveryStart {
    // The session of an instance that ended abnormally, to offer back.
    std::optional<SessionState> orphan;
    // What the user is told once, at start: recovery files that could not be restored and
    // where they are kept, or a folder where nothing can be kept; empty when all is well.
    QString notice;
};

// Adopts the newest orphan of store's folder, or else takes a slot of its own at once, so that
// a folder that cannot be written is known before there is anything to lose.
RecoveryStart OpenRecoveryStore(RecoveryStore &store);

} // namespace crv415
