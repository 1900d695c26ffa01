#pragma once

#include "core/sessionstate.h"
#include "core/undolimits.h"

#include <QObject>
#include <QUndoStack>

#include <functional>

namespace crv415 {

// The undo history of a session: one step per thing the user did, each holding what it changed
// (SessionChange), so that undoing gives back exactly what was there. The window says
// when a change is complete (a drag at its release, a slider at its release); what changed is
// found by comparing with the state the last step ended in. Changes the user did not make (the
// module's own service calls, a reload) become the start of the next step instead of a step.
// The stack's clean state is the session's saved state. The history keeps within its limits by
// letting the oldest steps go.
class EditHistory : public QObject {
    Q_OBJECT

public:
    using Capture = std::function<SessionState()>;
    // Makes the window show to, changing only what differs from from.
    using Apply = std::function<void(const SessionState &from, const SessionState &to)>;

    EditHistory(Capture capture, Apply apply, QObject *parent);

    QUndoStack &Stack() { return stack_; }

    // Sets the limits and starts an empty history.
    void SetLimits(const UndoLimits &limits);
    const UndoLimits &Limits() const { return limits_; }
    // What the steps hold, in bytes.
    int64_t Bytes() const { return bytes_; }

    // Makes what changed since the last step a step of its own, named after what changed unless
    // name is given. Nothing happens while a step is undone or redone or the history is quiet.
    void Record(const QString &name = {});
    // No steps; the session as it is now is the saved one.
    void Reset();
    // The session as it is now is not saved anywhere (a recovered one).
    void MarkUnsaved() { stack_.resetClean(); }
    void MarkSaved() { stack_.setClean(); }
    bool IsModified() const { return !stack_.isClean(); }

    // While one lives, changes are not steps; at its end the session as it is becomes the start
    // of the next step.
    class Quiet {
    public:
        explicit Quiet(EditHistory &history) : history_(history) { ++history_.quiet_; }
        ~Quiet() {
            if (--history_.quiet_ == 0) {
                history_.last_ = history_.capture_();
            }
        }
        Quiet(const Quiet &) = delete;
        Quiet &operator=(const Quiet &) = delete;

    private:
        EditHistory &history_;
    };

private:
    class Step;
    void Restore(const SessionState &from, const SessionState &to);
    // Lets the oldest steps go while the steps hold more than the limit allows.
    void KeepWithinBytes();

    Capture capture_;
    Apply apply_;
    UndoLimits limits_;
    // Counted by the steps as they are made and deleted: declared before the stack that owns
    // them, so that it outlives them.
    int64_t bytes_ = 0;
    // While the stack is built again from steps it held, which changes nothing in the session.
    bool rebuilding_ = false;
    QUndoStack stack_;
    // The session as the last step left it.
    SessionState last_;
    int quiet_ = 0;
};

} // namespace crv415
