#pragma once

#include "core/prompts.h"
#include "editor/framework.h"

#include <QSize>
#include <QStringList>

#include <memory>

namespace crv415 {

struct ModuleOptions;

// The main window as the headless commands use it: made, created and shown on the offscreen
// platform at the given size, with the module the options name. What would be a box goes to
// standard error instead, and is kept; a question is answered No and a file dialog cancelled.
class HeadlessWindow final : public Prompts {
public:
    HeadlessWindow(const ModuleOptions &module, QSize size);
    ~HeadlessWindow() override;
    HeadlessWindow(const HeadlessWindow &) = delete;
    HeadlessWindow &operator=(const HeadlessWindow &) = delete;

    TfrmCRV415 &operator*() const { return *window_; }
    TfrmCRV415 *operator->() const { return window_.get(); }

    // What the boxes said, each with its detail in brackets.
    const QStringList &Messages() const { return messages_; }

    void Message(const QString &text, const QString &detail, bool error) override;
    bool Question(const QString &text) override;
    QString FileName(FileDialogKind kind, QWidget *parent, const QString &suggested) override;

private:
    QStringList messages_;
    std::unique_ptr<TfrmCRV415> window_;
};

} // namespace crv415
