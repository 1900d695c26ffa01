#pragma once

#include "core/prompts.h"

namespace crv415 {

// The program's questions as the toolkit's modal dialogs, over the active
// window.
class DialogPrompts final : public Prompts {
public:
    void Message(const QString &text, const QString &detail, bool error) override;
    bool Question(const QString &text) override;
    SaveChoice SaveQuestion(const QString &text) override;
    QString FileName(FileDialogKind kind, QWidget *parent, const QString &suggested) override;
};

} // namespace crv415
