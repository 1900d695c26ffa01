/*
 * Fills the version macro CRV415_VERSION into a fixed text and shows it through ShowMessage, which
 * gets the remark about licensing the user's own module as a separate argument.
 */
#include "ui/aboutbox.h"

#include "core/prompts.h"

namespace crv415 {

QString AboutText() {
    return QStringLiteral("CRV415 %1\n"
                          "Place control points and watch your own module draw curves "
                          "through them.\n\n"
                          "Copyright 2026 The CRV415 developers.\n"
                          "Released under the MIT licence.")
        .arg(QStringLiteral(CRV415_VERSION));
}

void ShowAbout() {
    ShowMessage(AboutText(), QStringLiteral("A module you write is yours to license as you like."));
}

} // namespace crv415
