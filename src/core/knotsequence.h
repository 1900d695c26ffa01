#pragma once

// The knot sequence the B-spline routine reads: the key filter of the knot edit, the parsing of
// its text, and the extension to the length the plug-in needs. Plain standard C++ so that the
// fuzz target builds it without Qt.
//
// Text is single-byte and zero-terminated as the edit holds it: a NUL byte ends it, and bytes
// compare by their unsigned code, so bytes above 127 are never blanks or control characters.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crv415 {

enum class KnotKeyAction {
    Pass,    // the character goes on to the edit
    Apply,   // the knots are applied and the character is not passed on
    Discard, // the character is dropped
};

// What the knot edit does with a typed character. Only backspace, blank, ',', '-' and the
// decimal digits can be typed; Enter applies.
KnotKeyAction ClassifyKnotKey(char32_t character);

// Splits the edit text into items: commas and blanks (codes 1 to 32) separate, a double-quoted
// item may hold anything with "" standing for one quote. Two commas in a row, a leading comma
// and a comma that is the very last character each give an empty item; an empty or all-blank
// text gives none. A quoted item without its closing quote runs to the end of the text.
std::vector<std::string> SplitKnotText(std::string_view text);

// Converts one item: optional leading blanks, an optional sign, then either decimal digits in
// the 32-bit signed range or, after "$", "x", "X", "0x" or "0X", hexadecimal digits read as a
// 32-bit two's-complement pattern. Fails on anything else (empty, sign alone, trailing text).
// Like the text, the item ends at a NUL byte.
std::optional<int32_t> ConvertKnotItem(std::string_view item);

struct KnotApplyResult {
    std::vector<int32_t> knots; // non-decreasing
    bool rewritten = false;     // some item was dropped, so the edit must show `text`
    std::string text;           // the kept values joined by ","; empty unless rewritten
};

// Set Knots: keeps the values that convert and do not fall below the last value kept.
KnotApplyResult ApplyKnotText(std::string_view text);

// Lengthens `knots` to pointCount + degree + 1 values by counting on from the last value (from
// 0 when empty). Never shortens. Counting stops rising at the largest 32-bit value, so the
// sequence stays non-decreasing. Negative arguments count as 0.
void EnsureKnots(std::vector<int32_t> &knots, int32_t pointCount, int32_t degree);

} // namespace crv415
