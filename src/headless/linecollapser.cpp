/*
 * Takes text in pieces of any size, cuts it into lines and passes a run of like lines on as the
 * first one and a count. Add gathers a line in partial_ until its end arrives, Line compares it
 * with the one written last, and Finish must come at the end, or an unfinished line and a pending
 * count are lost.
 */
#include "headless/linecollapser.h"

namespace crv415 {

LineCollapser::LineCollapser(std::function<void(const QByteArray &)> write,
                             std::function<void(const QByteArray &)> note)
    : write_(std::move(write)), note_(note ? std::move(note) : write_) {}

namespace {

// The text of an echoed Debug Output line without its time stamp and number; any other line
// whole.
QByteArrayView Key(const QByteArray &line) {
    constexpr qsizetype kLongestStamp = 32;
    if (!line.startsWith('[')) {
        return line;
    }
    const qsizetype close = line.indexOf("] ");
    if (close < 0 || close > kLongestStamp) {
        return line;
    }
    qsizetype at = close + 2;
    const qsizetype digits = at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
        ++at;
    }
    if (at == digits || !QByteArrayView(line).sliced(at).startsWith(": ")) {
        return line;
    }
    // "[12:00:01] 7: x = 3" gives "x = 3". The result is a view into line and must not outlive it.
    return QByteArrayView(line).sliced(at + 2);
}

} // namespace

void LineCollapser::Add(const QByteArray &text) {
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype end = text.indexOf('\n', from);
        if (skipping_) {
            if (end < 0) {
                skipped_ += text.size() - from;
                return;
            }
            skipped_ += end - from;
            EndSkipping();
            from = end + 1;
            continue;
        }
        const qsizetype length = (end < 0 ? text.size() : end) - from;
        // partial_ never grows past kLongestLine here, so kept is not negative; the bytes beyond
        // are only counted until the line ends.
        if (partial_.size() + length > kLongestLine) {
            const qsizetype kept = kLongestLine - partial_.size();
            partial_ += QByteArrayView(text).sliced(from, kept);
            from += kept;
            skipping_ = true;
            continue;
        }
        partial_ += QByteArrayView(text).sliced(from, length + (end < 0 ? 0 : 1));
        // Without a line end this steps past the text and so ends the loop.
        from += length + 1;
        if (end >= 0) {
            Line(partial_);
            partial_.clear();
        }
    }
}

void LineCollapser::EndSkipping() {
    Line(partial_ + " [... the line goes on for " + QByteArray::number(skipped_) +
         " more bytes]\n");
    partial_.clear();
    skipping_ = false;
    skipped_ = 0;
}

void LineCollapser::Finish() {
    if (skipping_) {
        EndSkipping();
    }
    if (!partial_.isEmpty()) {
        Line(partial_ + '\n');
        partial_.clear();
    }
    // Comes after the partial line, which may itself be one more repeat.
    FlushRepeats();
    hasLast_ = false;
}

void LineCollapser::Line(const QByteArray &line) {
    if (hasLast_ && Key(line) == Key(last_)) {
        ++repeats_;
        return;
    }
    FlushRepeats();
    write_(line);
    last_ = line;
    hasLast_ = true;
}

void LineCollapser::FlushRepeats() {
    if (repeats_ > 0) {
        note_("... " + QByteArray::number(repeats_) +
              (repeats_ == 1 ? QByteArray(" more time\n") : QByteArray(" more times\n")));
        repeats_ = 0;
    }
}

} // namespace crv415
