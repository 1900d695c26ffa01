#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>

namespace crv415 {

// The parameter value of the displayed shell: the slider position mapped linearly onto the
// range (low, high), so that position 0 gives low and position maximum gives high. A reversed
// range (high < low) runs the other way. A maximum of 0 counts as 1. The span and the sum are
// taken without integer wrap-around, so even the widest 32-bit range gives a value inside it.
// The result is rounded to a 32-bit float, the precision the label works with.
float ShellValue(int32_t position, int32_t maximum, int32_t low, int32_t high);

// The shell label's text: fixed notation with exactly two decimals, rounded half away from
// zero on the float's exact decimal value at the second decimal, or at the seventh significant
// digit if that comes first (places after it print as zeros, so 123456789 shows 123456800.00).
// A leading '-' for negative values, none for a value that rounds to zero; the locale's
// decimal separator and no group separators. Infinities and NaN print as inf, -inf and nan.
QString FormatShellValue(float value, const QLocale &locale = QLocale());

// General number format: at most 15 significant digits, no trailing zeros, the locale's
// decimal separator, no group separators (0.5, 3.5, 5, -0.5). Magnitudes of 1e15 and above or
// below 1e-4 switch to exponent notation.
QString FormatGeneralNumber(double value, const QLocale &locale = QLocale());

// The caption under the middle of the shell slider: the midpoint of (low, high).
QString ShellRangeMidpointText(int32_t low, int32_t high, const QLocale &locale = QLocale());

} // namespace crv415
