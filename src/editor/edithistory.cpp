/*
 * Turns changes of the session into undo steps by comparing snapshots. Record captures the present
 * state, pushes a step if it differs from last_, and makes it the new last_. Undo and redo go
 * through Restore, whose Quiet blocks recording and refreshes last_ afterwards.
 */
#include "editor/edithistory.h"

#include "core/editstep.h"

#include <QUndoCommand>

namespace crv415 {

class EditHistory::Step final : public QUndoCommand {
public:
    Step(EditHistory &history, const QString &name, SessionState before, SessionState after)
        : QUndoCommand(name), history_(history), before_(std::move(before)),
          after_(std::move(after)) {}

    void undo() override { history_.Restore(after_, before_); }
    // The stack runs this as the step is pushed, when the window already shows it.
    void redo() override {
        if (done_) {
            history_.Restore(before_, after_);
        }
        done_ = true;
    }

private:
    EditHistory &history_;
    SessionState before_;
    SessionState after_;
    bool done_ = false;
};

// capture_ is called right here, so whatever it reads must exist before the history is made.
EditHistory::EditHistory(Capture capture, Apply apply, QObject *parent)
    : QObject(parent), capture_(std::move(capture)), apply_(std::move(apply)), last_(capture_()) {}

void EditHistory::Record(const QString &name) {
    if (quiet_ > 0) {
        return;
    }
    SessionState now = capture_();
    if (now == last_) {
        return;
    }
    // The name is derived before last_ is overwritten, since it needs both states.
    const QString text = name.isEmpty() ? EditStepName(last_, now) : name;
    SessionState before = std::exchange(last_, now);
    stack_.push(new Step(*this, text, std::move(before), std::move(now)));
}

void EditHistory::Reset() {
    stack_.clear();
    last_ = capture_();
}

void EditHistory::Restore(const SessionState &from, const SessionState &to) {
    const Quiet quiet(*this);
    apply_(from, to);
}

} // namespace crv415
