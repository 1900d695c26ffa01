#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace curvetest {

// A signed integer of any size, for computing reference values exactly: sums and products
// only, and a ratio of two of them rounded once at the end. Small and slow on purpose; the
// tests check the curve library against it.
class BigInt {
public:
    BigInt() = default;

    explicit BigInt(int64_t value) : negative_(value < 0) {
        uint64_t magnitude =
            value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        while (magnitude != 0) {
            limbs_.push_back(static_cast<uint32_t>(magnitude));
            magnitude >>= 32;
        }
    }

    bool IsZero() const { return limbs_.empty(); }

    BigInt &operator+=(const BigInt &other) {
        Add(other.limbs_, other.negative_);
        return *this;
    }

    BigInt &operator-=(const BigInt &other) {
        Add(other.limbs_, !other.negative_);
        return *this;
    }

    BigInt &operator*=(const BigInt &other) {
        if (IsZero() || other.IsZero()) {
            *this = BigInt();
            return *this;
        }
        // Raw pointers: the tests run unoptimised builds, where every indexing of a vector
        // would be a call.
        std::vector<uint32_t> product(limbs_.size() + other.limbs_.size(), 0);
        const uint32_t *a = limbs_.data();
        const uint32_t *b = other.limbs_.data();
        uint32_t *out = product.data();
        const std::size_t bSize = other.limbs_.size();
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            // (2^32 - 1)^2 + 2 (2^32 - 1) = 2^64 - 1: the step cannot overflow.
            uint64_t carry = 0;
            for (std::size_t j = 0; j < bSize; ++j) {
                const uint64_t step = uint64_t{a[i]} * b[j] + out[i + j] + carry;
                out[i + j] = static_cast<uint32_t>(step);
                carry = step >> 32;
            }
            out[i + bSize] = static_cast<uint32_t>(carry);
        }
        limbs_ = std::move(product);
        negative_ = negative_ != other.negative_;
        Trim();
        return *this;
    }

    // Multiplies by 2^bits, bits >= 0.
    BigInt &operator<<=(int bits) {
        if (IsZero() || bits <= 0) {
            return *this;
        }
        const std::size_t whole = static_cast<std::size_t>(bits) / 32;
        const unsigned part = static_cast<unsigned>(bits) % 32;
        limbs_.insert(limbs_.begin(), whole, 0);
        if (part != 0) {
            uint32_t carry = 0;
            for (std::size_t i = whole; i < limbs_.size(); ++i) {
                const uint32_t limb = limbs_[i];
                limbs_[i] = (limb << part) | carry;
                carry = limb >> (32 - part);
            }
            if (carry != 0) {
                limbs_.push_back(carry);
            }
        }
        return *this;
    }

    friend BigInt operator+(BigInt a, const BigInt &b) { return a += b; }
    friend BigInt operator-(BigInt a, const BigInt &b) { return a -= b; }
    friend BigInt operator*(BigInt a, const BigInt &b) { return a *= b; }

    // numerator / denominator, rounded from at least 64 leading bits of each: a relative
    // error below 2^-62. The denominator must not be zero.
    friend long double Ratio(const BigInt &numerator, const BigInt &denominator) {
        int numeratorExponent = 0;
        int denominatorExponent = 0;
        const long double n = numerator.Leading(numeratorExponent);
        const long double d = denominator.Leading(denominatorExponent);
        return std::ldexp(n / d, numeratorExponent - denominatorExponent);
    }

private:
    // The value as m * 2^exponent, m from the three most significant limbs.
    long double Leading(int &exponent) const {
        const std::size_t taken = std::min<std::size_t>(3, limbs_.size());
        long double m = 0;
        for (std::size_t i = 0; i < taken; ++i) {
            m = m * 4294967296.0L + limbs_[limbs_.size() - 1 - i];
        }
        exponent = static_cast<int>(32 * (limbs_.size() - taken));
        return negative_ ? -m : m;
    }

    static int CompareMagnitude(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
        if (a.size() != b.size()) {
            return a.size() < b.size() ? -1 : 1;
        }
        for (std::size_t i = a.size(); i-- > 0;) {
            if (a[i] != b[i]) {
                return a[i] < b[i] ? -1 : 1;
            }
        }
        return 0;
    }

    // larger -= smaller, in magnitude.
    static void SubtractMagnitude(std::vector<uint32_t> &larger,
                                  const std::vector<uint32_t> &smaller) {
        int64_t borrow = 0;
        for (std::size_t i = 0; i < larger.size(); ++i) {
            int64_t step = int64_t{larger[i]} - borrow - (i < smaller.size() ? smaller[i] : 0);
            borrow = step < 0 ? 1 : 0;
            larger[i] = static_cast<uint32_t>(step + (borrow << 32));
        }
    }

    void Add(const std::vector<uint32_t> &other, bool otherNegative) {
        if (negative_ == otherNegative) {
            limbs_.resize(std::max(limbs_.size(), other.size()) + 1, 0);
            uint64_t carry = 0;
            for (std::size_t i = 0; i < limbs_.size(); ++i) {
                carry += uint64_t{limbs_[i]} + (i < other.size() ? other[i] : 0);
                limbs_[i] = static_cast<uint32_t>(carry);
                carry >>= 32;
            }
        } else if (CompareMagnitude(limbs_, other) >= 0) {
            SubtractMagnitude(limbs_, other);
        } else {
            std::vector<uint32_t> result = other;
            SubtractMagnitude(result, limbs_);
            limbs_ = std::move(result);
            negative_ = otherNegative;
        }
        Trim();
    }

    void Trim() {
        while (!limbs_.empty() && limbs_.back() == 0) {
            limbs_.pop_back();
        }
        if (limbs_.empty()) {
            negative_ = false;
        }
    }

    std::vector<uint32_t> limbs_; // least significant first, no leading zero limbs
    bool negative_ = false;
};

} // namespace curvetest
