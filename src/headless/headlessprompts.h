#pragma once

#include "core/prompts.h"

#include <QStringList>

namespace crv415 {

// The prompts of the headless commands, set for as long as they live: what would be a box goes
// to standard error instead, and is kept; a question is answered No and a file dialog
// cancelled.
class HeadlessPrompts final : public Prompts {
public:
    HeadlessPrompts();
    ~HeadlessPrompts() override;
    HeadlessPrompts(const HeadlessPrompts &) = delete;
    HeadlessPrompts &operator=(const HeadlessPrompts &) = delete;

    // What the boxes said, each with its detail in brackets.
    const QStringList &Messages() const { return messages_; }

    void Message(const QString &text, const QString &detail, bool error) override;
    bool Question(const QString &text) override;
    QString FileName(FileDialogKind kind, QWidget *parent, const QString &suggested) override;

private:
    QStringList messages_;
};

} // namespace crv415
