// number_input.cpp -- reading one number field from the text of a sequential file.
#include "number_input.hpp"

#include <algorithm>
#include <string>

#include "errors.hpp"

namespace platform {
namespace {

constexpr char kEndOfText = 0x1A;  // Ctrl+Z ends a text file as its real end does
constexpr std::size_t kMostSignificantDigits = 256;
constexpr std::size_t kMostExponentDigits = 18;
// More integer digits than this can fit no field (2^31 has 10).
constexpr std::int64_t kMostIntegerDigits = 11;

// The bytes of the file up to their end or the first Ctrl+Z, with a read position.
class Cursor {
   public:
    Cursor(std::string_view text, std::size_t& position) : text_(text), position_(position) {}

    bool at_end() const { return position_ >= text_.size() || text_[position_] == kEndOfText; }
    char peek() const { return at_end() ? kEndOfText : text_[position_]; }
    void advance() { ++position_; }
    bool take(char c) {
        if (at_end() || text_[position_] != c) return false;
        ++position_;
        return true;
    }
    bool take_either(char upper) { return take(upper) || take(static_cast<char>(upper + 32)); }

   private:
    std::string_view text_;
    std::size_t& position_;
};

bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

// The value of c as a digit of `base` (2, 8, 10 or 16), or -1.
int digit_value(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    return value < base ? value : -1;
}

// A decimal number as scanned: value = digits * 10^exponent, digits without leading zeros.
struct DecimalNumber {
    bool negative = false;
    bool has_digits = false;
    std::string digits;  // the significant digits (kept up to one past the limit)
    std::size_t significant = 0;
    std::int64_t exponent = 0;
    bool exponent_too_long = false;
};

void scan_mantissa_digit(Cursor& in, DecimalNumber& number, bool after_point) {
    char c = in.peek();
    in.advance();
    number.has_digits = true;
    if (after_point) --number.exponent;
    if (c == '0' && number.significant == 0) return;  // a leading zero
    ++number.significant;
    if (number.digits.size() <= kMostSignificantDigits) number.digits.push_back(c);
}

void scan_mantissa(Cursor& in, DecimalNumber& number) {
    while (is_decimal_digit(in.peek())) scan_mantissa_digit(in, number, false);
    if (!in.take('.')) return;
    while (is_decimal_digit(in.peek())) scan_mantissa_digit(in, number, true);
}

// E or D, an optional sign and digits; an exponent without digits counts as 0.
void scan_exponent(Cursor& in, DecimalNumber& number) {
    if (!in.take_either('E') && !in.take_either('D')) return;
    bool negative = in.take('-');
    if (!negative) in.take('+');
    std::int64_t value = 0;
    std::size_t count = 0;
    for (; is_decimal_digit(in.peek()); in.advance()) {
        if (++count <= kMostExponentDigits) value = value * 10 + (in.peek() - '0');
    }
    number.exponent_too_long = count > kMostExponentDigits;
    number.exponent += negative ? -value : value;
}

DecimalNumber scan_decimal(Cursor& in) {
    DecimalNumber number;
    number.negative = in.take('-');
    if (!number.negative) in.take('+');
    scan_mantissa(in, number);
    if (number.has_digits) scan_exponent(in, number);
    return number;
}

// Rounds a non-zero digits * 10^exponent half to even; -1 when it has too many digits.
std::int64_t round_half_to_even(const std::string& digits, std::int64_t exponent) {
    std::int64_t integer_digits = static_cast<std::int64_t>(digits.size()) + exponent;
    if (integer_digits > kMostIntegerDigits) return -1;
    std::int64_t whole = 0;
    for (std::int64_t i = 0; i < integer_digits; ++i) {
        auto at = static_cast<std::size_t>(i);
        whole = whole * 10 + (at < digits.size() ? digits[at] - '0' : 0);
    }
    if (integer_digits < 0) return 0;  // below 0.1
    std::string_view fraction = std::string_view(digits).substr(
        std::min(digits.size(), static_cast<std::size_t>(integer_digits)));
    if (fraction.empty() || fraction[0] < '5') return whole;
    bool above_half = fraction[0] > '5' || fraction.find_first_not_of('0', 1) != fraction.npos;
    return (above_half || whole % 2 == 1) ? whole + 1 : whole;
}

NumberField fit_signed(std::int64_t value, int width_bits) {
    std::int64_t most = (std::int64_t{1} << (width_bits - 1)) - 1;
    if (value > most || value < -most - 1) return {kOverflow, 0};
    return {0, static_cast<std::int32_t>(value)};
}

NumberField decimal_value(const DecimalNumber& number, int width_bits) {
    if (number.significant > kMostSignificantDigits || number.exponent_too_long) {
        return {kOverflow, 0};
    }
    if (number.digits.empty()) return {0, 0};  // no digits, or only zeros
    std::int64_t magnitude = round_half_to_even(number.digits, number.exponent);
    if (magnitude < 0) return {kOverflow, 0};
    return fit_signed(number.negative ? -magnitude : magnitude, width_bits);
}

// &H, &O or &B and its digits, after the '&'. The value is a plain non-negative number and
// must fit the field's signed range like a decimal one: &HFFFF is "Overflow" in a 16-bit field.
NumberField scan_radix(Cursor& in, int width_bits) {
    int base = in.take_either('H') ? 16 : in.take_either('O') ? 8 : in.take_either('B') ? 2 : 0;
    if (base == 0) return {0, 0};
    const std::uint64_t most = (std::uint64_t{1} << (width_bits - 1)) - 1;
    std::uint64_t value = 0;
    bool too_large = false;
    for (int digit; (digit = digit_value(in.peek(), base)) >= 0; in.advance()) {
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (value > most) {
            too_large = true;
            value = 0;  // keeps scanning the digits without overflowing
        }
    }
    if (too_large) return {kOverflow, 0};
    return {0, static_cast<std::int32_t>(value)};
}

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

// CR, LF, CR LF or LF CR.
void take_line_end(Cursor& in) {
    char first = in.peek();
    in.advance();
    in.take(first == '\r' ? '\n' : '\r');
}

// Ends the field at the character after its number.
void take_separator(Cursor& in) {
    while (!in.at_end() && in.peek() != ',' && in.peek() != ' ' && !is_line_end(in.peek())) {
        in.advance();  // the rest of a field that is not a number ("12abc")
    }
    if (in.take(',')) return;
    if (in.peek() == ' ') {
        while (in.take(' ')) {
        }
        if (in.take(',')) return;
    }
    if (is_line_end(in.peek())) take_line_end(in);
}

}  // namespace

NumberField read_number_field(std::string_view text, std::size_t& position, int width_bits) {
    Cursor in(text, position);
    while (in.take(' ')) {
    }
    if (in.at_end()) return {kInputPastEndOfFile, 0};
    NumberField field =
        in.take('&') ? scan_radix(in, width_bits) : decimal_value(scan_decimal(in), width_bits);
    take_separator(in);
    return field;
}

}  // namespace platform
