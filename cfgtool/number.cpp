#include "cfgtool/number.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "cfgtool/errors.h"

namespace cfgtool {

namespace {

// A number so near to zero that a float cannot hold it (nearer than the smallest normal float).
constexpr const char* kTooNearToZero = " is too near to zero for the settings file";

bool IsSign(char c) {
    return c == '+' || c == '-';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// For a number beyond even a double's range: whether it is beyond it on the large side, that is
// whether the power of ten of its first significant digit is positive. `text` has the number's form
// already (digits, an optional dot and fraction, an exponent).
bool LargeBeyondDouble(const char* begin, const char* end) {
    constexpr int64_t kFarEnough = 1000000; // far past every float exponent; keeps the sums small
    const char* p = begin;
    if (p != end && IsSign(*p)) ++p;
    int64_t power = 0;
    int64_t integerDigits = 0;
    bool found = false;
    for (; p != end && IsDigit(*p); ++p, ++integerDigits)
        if (!found && *p != '0') {
            found = true;
            power = -integerDigits; // the digits after the first significant one are added below
        }
    if (found) power += integerDigits - 1;
    if (p != end && *p == '.') {
        ++p;
        for (int64_t place = 1; p != end && IsDigit(*p); ++p, ++place)
            if (!found && *p != '0') {
                found = true;
                power = -place;
            }
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p != end && *p == '-';
        if (p != end && IsSign(*p)) ++p;
        int64_t exponent = 0;
        for (; p != end && IsDigit(*p); ++p)
            if (exponent < kFarEnough) exponent = exponent * 10 + (*p - '0');
        power += negative ? -exponent : exponent;
    }
    return power > 0;
}

} // namespace

float ParseNumber(const std::string& label, const std::string& text, const std::string& nearZeroHint) {
    const std::string quoted = label + ": \"" + text + "\"";
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && IsSign(*begin) && begin + 1 != end && IsSign(begin[1]))
        throw BadInput(quoted + " has more than one sign");
    if (begin != end && *begin == '+') ++begin; // from_chars takes a minus only
    float v = 0.0f;
    const auto [ptr, ec] = std::from_chars(begin, end, v);
    if (ptr == begin || ec == std::errc::invalid_argument) throw BadInput(quoted + " is not a number");
    if (ptr != end)
        throw BadInput(quoted + " is not a number: write it with a dot for decimals and without a unit "
                                "(as in 90.5)");
    if (ec == std::errc::result_out_of_range) {
        double d = 0.0;
        const auto wide = std::from_chars(begin, end, d);
        const bool large = wide.ec == std::errc() ? std::fabs(d) > 1.0 : LargeBeyondDouble(begin, end);
        throw BadInput(quoted + (large ? " is too large" : kTooNearToZero + nearZeroHint));
    }
    if (!std::isfinite(v)) throw BadInput(quoted + " is not a finite number");
    if (v != 0.0f && std::fabs(v) < FLT_MIN) throw BadInput(quoted + kTooNearToZero + nearZeroHint);
    return v;
}

std::string NumberText(float v) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, v);
    return std::string(text, result.ptr);
}

} // namespace cfgtool
