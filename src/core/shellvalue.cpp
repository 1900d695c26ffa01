#include "core/shellvalue.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>

namespace crv415 {

namespace {

// Every float is a dyadic fraction, so its decimal expansion ends; the smallest subnormal,
// 2^-149, needs the most fraction digits.
constexpr int kExactFractionDigits = 149;
constexpr std::size_t kSignificantDigits = 7;
constexpr std::size_t kDecimals = 2;
constexpr int kGeneralPrecision = 15;

// Digits are always ASCII; only the separator follows the locale. The C conversions are
// avoided because they read the process locale, which the application sets from the user's.
QString Localized(std::string_view text, const QLocale &locale) {
    QString localized = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    return localized.replace(QLatin1Char('.'), locale.decimalPoint());
}

// Rounds a magnitude up by one unit in its last digit; returns whether a new leading digit
// appeared.
bool IncrementDigits(std::string &digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return false;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

} // namespace

float ShellValue(int32_t position, int32_t maximum, int32_t low, int32_t high) {
    const double divisor = maximum == 0 ? 1.0 : static_cast<double>(maximum);
    // In doubles: the span of a wide range, such as -2^31 .. 2^31-1, does not fit an int32.
    const double span = static_cast<double>(high) - static_cast<double>(low);
    return static_cast<float>(position * span / divisor + low);
}

QString FormatShellValue(float value, const QLocale &locale) {
    if (std::isnan(value)) {
        return QStringLiteral("nan");
    }
    if (std::isinf(value)) {
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    }

    // Sign, 39 integer digits of the largest float, the point and the fraction.
    std::array<char, 200> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), static_cast<double>(value),
                      std::chars_format::fixed, kExactFractionDigits);
    Q_ASSERT(error == std::errc{});
    std::string_view exact(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    const bool negative = exact.front() == '-';
    if (negative) {
        exact.remove_prefix(1);
    }

    const std::size_t point = exact.find('.');
    std::string digits(exact.substr(0, point));
    digits.append(exact.substr(point + 1));
    std::size_t integerDigits = point;

    const std::size_t firstSignificant = std::min(digits.find_first_not_of('0'), digits.size());
    const std::size_t kept =
        std::min(integerDigits + kDecimals, firstSignificant + kSignificantDigits);
    // All fraction digits are present, so the digit after the kept ones always exists.
    const bool roundUp = digits[kept] >= '5';
    digits.resize(kept);
    if (roundUp && IncrementDigits(digits)) {
        ++integerDigits;
    }
    digits.resize(integerDigits + kDecimals, '0');

    const bool isZero = digits.find_first_not_of('0') == std::string::npos;
    std::string text = negative && !isZero ? "-" : "";
    text.append(digits, 0, integerDigits);
    text.push_back('.');
    text.append(digits, integerDigits, kDecimals);
    return Localized(text, locale);
}

QString FormatGeneralNumber(double value, const QLocale &locale) {
    // Negative zero would print as "-0".
    if (value == 0.0) {
        value = 0.0;
    }
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::general, kGeneralPrecision);
    Q_ASSERT(error == std::errc{});
    return Localized(std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data())),
                     locale);
}

QString ShellRangeMidpointText(int32_t low, int32_t high, const QLocale &locale) {
    // Summed as doubles: two 32-bit values can overflow an int but are exact here.
    return FormatGeneralNumber((static_cast<double>(low) + static_cast<double>(high)) * 0.5,
                               locale);
}

} // namespace crv415
