#pragma once

#include "core/prompts.h"

#include <QStringList>

namespace crv415::bench {

// Keeps what the program would show in boxes instead of showing it; questions are answered No
// and file dialogs cancelled.
class CollectedMessages final : public Prompts {
public:
    void Message(const QString &text, const QString &, bool) override { messages.append(text); }
    bool Question(const QString &) override { return false; }
    QString FileName(FileDialogKind, QWidget *, const QString &) override { return {}; }

    QStringList messages;
};

} // namespace crv415::bench
