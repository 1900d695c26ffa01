#include "editor/edithistory.h"

#include "core/editstep.h"
#include "core/sessionchange.h"

#include <QScopedValueRollback>
#include <QUndoCommand>

#include <utility>
#include <vector>

namespace crv415 {

class EditHistory::Step final : public QUndoCommand {
public:
    Step(EditHistory &history, const QString &name, SessionChange change)
        : QUndoCommand(name), history_(history), change_(std::move(change)),
          bytes_(static_cast<int64_t>(sizeof(Step) - sizeof(SessionChange) + change_.Bytes()) +
                 name.capacity() * static_cast<int64_t>(sizeof(QChar))) {
        history_.bytes_ += bytes_;
    }
    ~Step() override { history_.bytes_ -= bytes_; }
    Step(const Step &) = delete;
    Step &operator=(const Step &) = delete;

    void undo() override {
        if (!history_.rebuilding_) {
            SessionState to = history_.last_;
            change_.Undo(to);
            history_.Restore(history_.last_, to);
        }
    }
    // The stack runs this as the step is pushed, when the window already shows it.
    void redo() override {
        if (done_ && !history_.rebuilding_) {
            SessionState to = history_.last_;
            change_.Redo(to);
            history_.Restore(history_.last_, to);
        }
        done_ = true;
    }

    const SessionChange &Change() const { return change_; }
    int64_t Bytes() const { return bytes_; }

private:
    EditHistory &history_;
    SessionChange change_;
    int64_t bytes_;
    bool done_ = false;
};

EditHistory::EditHistory(Capture capture, Apply apply, QObject *parent)
    : QObject(parent), capture_(std::move(capture)), apply_(std::move(apply)), last_(capture_()) {
    stack_.setUndoLimit(limits_.steps);
}

void EditHistory::SetLimits(const UndoLimits &limits) {
    limits_ = limits;
    // The stack takes a limit only while it is empty.
    stack_.clear();
    stack_.setUndoLimit(limits_.steps);
    Reset();
}

void EditHistory::Record(const QString &name) {
    if (quiet_ > 0) {
        return;
    }
    SessionState now = capture_();
    if (now == last_) {
        return;
    }
    const QString text = name.isEmpty() ? EditStepName(last_, now) : name;
    SessionChange change(last_, now);
    last_ = std::move(now);
    stack_.push(new Step(*this, text, std::move(change)));
    KeepWithinBytes();
}

void EditHistory::Reset() {
    stack_.clear();
    last_ = capture_();
}

// The stack cannot let its oldest commands go but by its step limit, so it is built again from
// the newest steps. They are kept to three quarters of the limit, so that this happens once in
// many steps, not at every step once the limit is reached. It runs after a push, so there is
// nothing to redo; the saved state stays where it was among the steps kept.
void EditHistory::KeepWithinBytes() {
    if (bytes_ <= limits_.bytes) {
        return;
    }
    const int count = stack_.count();
    int first = count;
    int64_t kept = 0;
    while (first > 0) {
        const int64_t bytes = static_cast<const Step *>(stack_.command(first - 1))->Bytes();
        if (kept + bytes > limits_.bytes / 4 * 3) {
            break;
        }
        kept += bytes;
        --first;
    }
    std::vector<std::pair<QString, SessionChange>> steps;
    for (int i = first; i < count; ++i) {
        const auto *step = static_cast<const Step *>(stack_.command(i));
        steps.emplace_back(step->text(), step->Change());
    }
    const int clean = stack_.cleanIndex() - first;
    const QScopedValueRollback<bool> rebuilding(rebuilding_, true);
    stack_.clear();
    stack_.resetClean();
    for (size_t i = 0; i < steps.size(); ++i) {
        if (std::cmp_equal(i, clean)) {
            stack_.setClean();
        }
        stack_.push(new Step(*this, steps[i].first, std::move(steps[i].second)));
    }
    if (std::cmp_equal(steps.size(), clean)) {
        stack_.setClean();
    }
}

void EditHistory::Restore(const SessionState &from, const SessionState &to) {
    const Quiet quiet(*this);
    apply_(from, to);
}

} // namespace crv415
