/*
 * Turns typed text into a non-decreasing list of 32-bit knots, and lengthens a list that is too
 * short for a curve. ApplyKnotText drives the reading: SplitKnotText cuts the text into items,
 * ConvertKnotItem reads each as decimal or hexadecimal, and items that fail or would lower the
 * sequence are dropped. EnsureKnots works separately on an existing list, and the functions here
 * share no state.
 */
#include "core/knotsequence.h"

#include <algorithm>
#include <limits>

namespace crv415 {

namespace {

constexpr int32_t kMaxKnot = std::numeric_limits<int32_t>::max();

// The edit holds zero-terminated text: nothing after a NUL byte is part of it.
std::string_view UpToNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

unsigned Code(char c) {
    // Without the unsigned step, a char above 127 could be negative where char is signed, and so
    // end a plain item as if it were a blank.
    return static_cast<unsigned char>(c);
}

// Blanks and control characters; NUL never occurs inside the text.
bool IsSeparatorBlank(char c) {
    return Code(c) >= 1 && Code(c) <= 32;
}

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsSeparatorBlank(text[pos])) {
        ++pos;
    }
    return pos;
}

// Reads a quoted item starting at the opening quote; returns the position after the closing
// quote, or the end of the text when the quote is never closed.
std::size_t ReadQuotedItem(std::string_view text, std::size_t pos, std::string &item) {
    ++pos;
    while (pos < text.size()) {
        if (text[pos] != '"') {
            item += text[pos++];
        } else if (pos + 1 < text.size() && text[pos + 1] == '"') {
            item += '"';
            pos += 2;
        } else {
            return pos + 1;
        }
    }
    return pos;
}

std::size_t ReadPlainItem(std::string_view text, std::size_t pos, std::string &item) {
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] != ',' && Code(text[pos]) > 32) {
        ++pos;
    }
    item.assign(text.substr(start, pos - start));
    return pos;
}

std::optional<unsigned> HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<unsigned>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<unsigned>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<unsigned>(c - 'A' + 10);
    }
    return std::nullopt;
}

// The digits after a hexadecimal prefix, or nothing when the text has no such prefix.
std::optional<std::string_view> HexDigitsAfterPrefix(std::string_view text) {
    if (text.starts_with("0x") || text.starts_with("0X")) {
        return text.substr(2);
    }
    if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
        return text.substr(1);
    }
    return std::nullopt;
}

std::optional<int32_t> ReadHex(std::string_view digits, bool negative) {
    if (digits.empty()) {
        return std::nullopt;
    }
    uint32_t pattern = 0;
    for (const char c : digits) {
        const auto digit = HexDigitValue(c);
        // Checked before the shift, so that the four top bits are still free; leading zeros cost
        // nothing, and eight digits such as FFFFFFFF fit and become -1.
        if (!digit || pattern > 0x0FFFFFFFu) {
            return std::nullopt;
        }
        pattern = (pattern << 4) | *digit;
    }
    // The sign applies to the 32-bit pattern, wrapping as two's complement does.
    if (negative) {
        pattern = 0u - pattern;
    }
    return static_cast<int32_t>(pattern);
}

std::optional<int32_t> ReadDecimal(std::string_view digits, bool negative) {
    if (digits.empty()) {
        return std::nullopt;
    }
    // The negative range reaches one further, so -2147483648 is accepted and 2147483648 is not.
    // Testing after each digit also keeps the 64-bit value from overflowing on long input.
    const int64_t limit = negative ? int64_t{kMaxKnot} + 1 : int64_t{kMaxKnot};
    int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        if (value > limit) {
            return std::nullopt;
        }
    }
    return static_cast<int32_t>(negative ? -value : value);
}

std::string JoinKnots(const std::vector<int32_t> &knots) {
    std::string text;
    for (std::size_t i = 0; i < knots.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        text += std::to_string(knots[i]);
    }
    return text;
}

} // namespace

// The characters x and $, quotes and plus signs are discarded as keys, although the text functions
// below accept them.
KnotKeyAction ClassifyKnotKey(char32_t character) {
    if (character == 13) {
        return KnotKeyAction::Apply;
    }
    const bool typable = character == 8 || character == ' ' || character == ',' ||
                         character == '-' || (character >= '0' && character <= '9');
    return typable ? KnotKeyAction::Pass : KnotKeyAction::Discard;
}

std::vector<std::string> SplitKnotText(std::string_view text) {
    // Cutting at NUL also guarantees progress: a NUL is no blank, yet it ends a plain item, so the
    // loop below would stay on it for good.
    text = UpToNul(text);
    std::vector<std::string> items;
    std::size_t pos = SkipBlanks(text, 0);
    while (pos < text.size()) {
        std::string item;
        pos = text[pos] == '"' ? ReadQuotedItem(text, pos, item) : ReadPlainItem(text, pos, item);
        items.push_back(std::move(item));
        pos = SkipBlanks(text, pos);
        if (pos < text.size() && text[pos] == ',') {
            // A comma as the very last character leaves an empty item behind it, so "1," gives two
            // items; "1, " gives one, since a blank follows the comma.
            if (pos + 1 == text.size()) {
                items.emplace_back();
            }
            pos = SkipBlanks(text, pos + 1);
        }
    }
    return items;
}

std::optional<int32_t> ConvertKnotItem(std::string_view item) {
    item = UpToNul(item);
    std::size_t pos = 0;
    // Only spaces are skipped here, and only before the sign, so "- 5" fails.
    while (pos < item.size() && item[pos] == ' ') {
        ++pos;
    }
    bool negative = false;
    if (pos < item.size() && (item[pos] == '+' || item[pos] == '-')) {
        negative = item[pos] == '-';
        ++pos;
    }
    const std::string_view rest = item.substr(pos);
    if (const auto hexDigits = HexDigitsAfterPrefix(rest)) {
        return ReadHex(*hexDigits, negative);
    }
    return ReadDecimal(rest, negative);
}

KnotApplyResult ApplyKnotText(std::string_view text) {
    KnotApplyResult result;
    for (const std::string &item : SplitKnotText(text)) {
        const auto value = ConvertKnotItem(item);
        // Equal knots are kept, since only a lower value is refused. From "0,5,3,x,5" the 3 and
        // the x are dropped, leaving 0, 5, 5 and the text "0,5,5".
        if (!value || (!result.knots.empty() && *value < result.knots.back())) {
            result.rewritten = true;
            continue;
        }
        result.knots.push_back(*value);
    }
    if (result.rewritten) {
        result.text = JoinKnots(result.knots);
    }
    return result;
}

void EnsureKnots(std::vector<int32_t> &knots, int32_t pointCount, int32_t degree) {
    // For 4 points and degree 3 this asks for 8 knots; from 0, 2 the loop appends 3 to 8. A list
    // that is already longer is left as it is.
    const int64_t need = int64_t{std::max(pointCount, 0)} + std::max(degree, 0) + 1;
    const auto needed = static_cast<std::size_t>(need);
    if (knots.size() >= needed) {
        return;
    }
    int64_t next = knots.empty() ? 0 : int64_t{knots.back()} + 1;
    knots.reserve(needed);
    while (knots.size() < needed) {
        // At the top of the range the largest value repeats, so what is appended does not fall
        // below the last knot.
        knots.push_back(static_cast<int32_t>(std::min(next, int64_t{kMaxKnot})));
        ++next;
    }
}

} // namespace crv415
