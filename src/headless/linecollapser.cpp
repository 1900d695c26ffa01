/*
 * Cuts incoming text into lines and holds back repeats of the last line written; Add and Finish
 * both feed Line, which decides.
 */
#include "headless/linecollapser.h"

namespace crv415 {

LineCollapser::LineCollapser(std::function<void(const QByteArray &)> write)
    : write_(std::move(write)) {}

void LineCollapser::Add(const QByteArray &text) {
    partial_ += text;
    qsizetype start = 0;
    for (qsizetype end = partial_.indexOf('\n'); end >= 0; end = partial_.indexOf('\n', start)) {
        Line(partial_.mid(start, end - start + 1));
        start = end + 1;
    }
    // Keeps only the unfinished rest: "a\nb" passes on "a\n" and leaves "b".
    partial_.remove(0, start);
}

void LineCollapser::Finish() {
    if (!partial_.isEmpty()) {
        Line(partial_ + '\n');
        partial_.clear();
    }
    FlushRepeats();
    hasLast_ = false;
}

void LineCollapser::Line(const QByteArray &line) {
    if (hasLast_ && line == last_) {
        ++repeats_;
        return;
    }
    // The count goes out before the new line: a, a, a, b becomes a, "... 2 more times", b.
    FlushRepeats();
    write_(line);
    last_ = line;
    hasLast_ = true;
}

void LineCollapser::FlushRepeats() {
    if (repeats_ > 0) {
        write_("... " + QByteArray::number(repeats_) +
               (repeats_ == 1 ? QByteArray(" more time\n") : QByteArray(" more times\n")));
        repeats_ = 0;
    }
}

} // namespace crv415
