// The numeric field reader: one field at a time, and whole texts read field after field.
#include "platform/number_input.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

namespace platform {

// Checks the numeric field reader with tables of texts and expected results. One suite reads a
// single field from the start of a text and looks at notation, rounding, range and end of text;
// the other reads field after field, with one position carried from call to call, and so checks
// where each field ends. The operators and printers ahead of the tables let the test library
// compare results and describe failures.
bool operator==(const NumberField& a, const NumberField& b) {
    return a.error == b.error && a.value == b.value;
}

// Stands in the namespace of NumberField because the test library finds PrintTo by
// argument-dependent lookup.
void PrintTo(const NumberField& field, std::ostream* out) {
    if (field.error != 0) {
        *out << "error " << field.error;
    } else {
        *out << field.value;
    }
}

}  // namespace platform

namespace {

using platform::NumberField;

NumberField value(std::int32_t v) { return {0, v}; }
// Equality compares the value as well as the error, so a failed field must also give 0 to match
// these.
const NumberField kPastEnd{62, 0};
const NumberField kOverflow{6, 0};

// ---- one field ----

struct FieldCase {
    std::string text;
    // Size of the target integer in bits, 16 or 32 in these tables; it decides the signed range
    // and so where overflow begins.
    int width;
    NumberField expected;
};

// Cuts the text at 40 characters, since some cases are hundreds of digits long.
void PrintTo(const FieldCase& c, std::ostream* out) {
    *out << '"' << c.text.substr(0, 40) << (c.text.size() > 40 ? "..." : "") << "\" in " << c.width
         << " bits";
}

class ReadOneField : public testing::TestWithParam<FieldCase> {};

// Checks the result alone; where the position ends up shows in the field after field tests.
TEST_P(ReadOneField, GivesItsValueOrError) {
    const FieldCase& c = GetParam();
    std::size_t position = 0;
    EXPECT_EQ(platform::read_number_field(c.text, position, c.width), c.expected);
}

// D marks an exponent just as E does, and one without digits counts as zero: "1E+" is 1. "-4E-1"
// is -0.4, which rounds to 0.
INSTANTIATE_TEST_SUITE_P(
    DecimalNotation, ReadOneField,
    testing::Values(FieldCase{"5", 16, value(5)}, FieldCase{"   -7", 16, value(-7)},
                    FieldCase{"+12", 16, value(12)}, FieldCase{"007", 16, value(7)},
                    FieldCase{"5.", 16, value(5)}, FieldCase{"1E3", 16, value(1000)},
                    FieldCase{"1e3", 16, value(1000)}, FieldCase{"1D2", 16, value(100)},
                    FieldCase{"1d+2", 16, value(100)}, FieldCase{"-4E-1", 16, value(0)},
                    FieldCase{"1E", 16, value(1)}, FieldCase{"1E+", 16, value(1)},
                    FieldCase{"1E-9", 16, value(0)}, FieldCase{"0.0012E4", 16, value(12)}));

// Ties go to the even neighbour, and the exponent is applied before rounding: "25E-1" is 2.5 and
// gives 2, "35d-1" is 3.5 and gives 4. "2.50000001" is past the tie and gives 3.
INSTANTIATE_TEST_SUITE_P(
    RoundingHalfToEven, ReadOneField,
    testing::Values(FieldCase{"2.5", 16, value(2)}, FieldCase{"3.5", 16, value(4)},
                    FieldCase{"-2.5", 16, value(-2)}, FieldCase{"-3.5", 16, value(-4)},
                    FieldCase{"0.5", 16, value(0)}, FieldCase{".5", 16, value(0)},
                    FieldCase{"1.5", 16, value(2)}, FieldCase{"2.50000001", 16, value(3)},
                    FieldCase{"2.4999", 16, value(2)}, FieldCase{"25E-1", 16, value(2)},
                    FieldCase{"35d-1", 16, value(4)}, FieldCase{"0.05", 16, value(0)}));

// A field without usable digits is 0 and no error. A tab is not skipped like a leading space, so
// "\t5" is 0, and a sign before a radix prefix ends the number before it starts.
INSTANTIATE_TEST_SUITE_P(
    NoDigitsReadZero, ReadOneField,
    testing::Values(FieldCase{"abc", 16, value(0)}, FieldCase{"\t5", 16, value(0)},
                    FieldCase{",5", 16, value(0)}, FieldCase{"\r\n5", 16, value(0)},
                    FieldCase{"-", 16, value(0)}, FieldCase{"+", 16, value(0)},
                    FieldCase{".", 16, value(0)}, FieldCase{"E5", 16, value(0)},
                    FieldCase{"-&H1", 16, value(0)}, FieldCase{"&H", 16, value(0)},
                    FieldCase{"&X1", 16, value(0)}, FieldCase{"&", 16, value(0)}));

// Reading stops at the first character that is no digit of the base: "&B102" is binary 10, or 2,
// and "&O78" is 7.
INSTANTIATE_TEST_SUITE_P(
    RadixPrefixes, ReadOneField,
    testing::Values(FieldCase{"&HFF", 16, value(255)}, FieldCase{"&hfF", 16, value(255)},
                    FieldCase{"&O17", 16, value(15)}, FieldCase{"&o17", 16, value(15)},
                    FieldCase{"&B101", 16, value(5)}, FieldCase{"&b101", 16, value(5)},
                    FieldCase{"&B102", 16, value(2)}, FieldCase{"&O78", 16, value(7)}));

// Hexadecimal, octal and binary numbers have no sign: the field's signed range cuts them off
// at its largest value, as it does a decimal one.
INSTANTIATE_TEST_SUITE_P(
    RadixRangeOfTheWidth, ReadOneField,
    testing::Values(
        FieldCase{"&H7FFF", 16, value(32767)}, FieldCase{"&H00007FFF", 16, value(32767)},
        FieldCase{"&H8000", 16, kOverflow}, FieldCase{"&HFFFF", 16, kOverflow},
        FieldCase{"&H10000", 16, kOverflow}, FieldCase{"&O77777", 16, value(32767)},
        FieldCase{"&O100000", 16, kOverflow}, FieldCase{"&o177777", 16, kOverflow},
        FieldCase{"&B" + std::string(15, '1'), 16, value(32767)},
        FieldCase{"&B1" + std::string(15, '0'), 16, kOverflow},
        FieldCase{"&B" + std::string(16, '1'), 16, kOverflow},
        FieldCase{"&H8000", 32, value(32768)}, FieldCase{"&HFFFF", 32, value(65535)},
        FieldCase{"&H7FFFFFFF", 32, value(INT32_MAX)}, FieldCase{"&H80000000", 32, kOverflow},
        FieldCase{"&HFFFFFFFF", 32, kOverflow}, FieldCase{"&H100000000", 32, kOverflow},
        FieldCase{"&HFFFFFFFFFFFFFFFFFFFF", 32, kOverflow},
        FieldCase{"&O17777777777", 32, value(INT32_MAX)}, FieldCase{"&O20000000000", 32, kOverflow},
        FieldCase{"&B" + std::string(31, '1'), 32, value(INT32_MAX)},
        FieldCase{"&B1" + std::string(31, '0'), 32, kOverflow}));

// The range is tested after rounding: "32767.5" becomes 32768 and overflows, while "-32768.5" goes
// to the even -32768 and fits.
INSTANTIATE_TEST_SUITE_P(
    RangeOfTheWidth, ReadOneField,
    testing::Values(
        FieldCase{"32767", 16, value(32767)}, FieldCase{"32768", 16, kOverflow},
        FieldCase{"-32768", 16, value(-32768)}, FieldCase{"-32769", 16, kOverflow},
        FieldCase{"32767.4", 16, value(32767)}, FieldCase{"32767.5", 16, kOverflow},
        FieldCase{"-32768.5", 16, value(-32768)}, FieldCase{"40000", 16, kOverflow},
        FieldCase{"40000", 32, value(40000)}, FieldCase{"2147483647", 32, value(INT32_MAX)},
        FieldCase{"2147483648", 32, kOverflow}, FieldCase{"-2147483648", 32, value(INT32_MIN)},
        FieldCase{"-2147483649", 32, kOverflow}, FieldCase{"2147483646.5", 32, value(2147483646)},
        FieldCase{"2147483647.5", 32, kOverflow}, FieldCase{"99999999999999999999", 32, kOverflow},
        FieldCase{"1E999999999999999999", 32, kOverflow}));

// The limits count digits, not size: an exponent of 18 zeros is accepted and one of 19 overflows,
// though both mean 1E0. A zero mantissa stays 0 under a huge exponent, and a hugely negative
// exponent gives 0 without an error.
INSTANTIATE_TEST_SUITE_P(
    SizeLimits, ReadOneField,
    testing::Values(
        FieldCase{"1." + std::string(255, '0'), 16, value(1)},   // 256 significant digits
        FieldCase{"1." + std::string(256, '0'), 16, kOverflow},  // 257
        FieldCase{std::string(300, '0') + "5", 16, value(5)},    // leading zeros do not count
        FieldCase{"0." + std::string(300, '0') + "9", 16, value(0)},
        FieldCase{"1E" + std::string(18, '0'), 16, value(1)},
        FieldCase{"1E" + std::string(19, '0'), 16, kOverflow},
        FieldCase{"0E999999999999999999", 16, value(0)},
        FieldCase{"1E-999999999999999999", 16, value(0)}));

// The byte 0x1A ends the text even when more follows. The literal is split before "5" because a
// hex escape would otherwise take the 5 as one of its digits.
INSTANTIATE_TEST_SUITE_P(EndOfText, ReadOneField,
                         testing::Values(FieldCase{"", 16, kPastEnd},
                                         FieldCase{"    ", 16, kPastEnd},
                                         FieldCase{"\x1a"
                                                   "5",
                                                   16, kPastEnd},
                                         FieldCase{"  \x1a", 16, kPastEnd}));

// ---- a text read field after field, as the play log is read ----

// Reads one field per width, stopping after the first error as a file does.
std::vector<NumberField> read_fields(const std::string& text, const std::vector<int>& widths) {
    std::vector<NumberField> fields;
    // Passed by reference and moved on by each read, so the next one starts where the last
    // stopped.
    std::size_t position = 0;
    for (int width : widths) {
        fields.push_back(platform::read_number_field(text, position, width));
        // The failed field is already stored, so the list ends with its error and can be shorter
        // than the widths.
        if (fields.back().error != 0) break;
    }
    return fields;
}

// The play log's eight fields, then one more read past them.
const std::vector<int> kLogWidths = {32, 32, 16, 16, 16, 16, 16, 32, 32};

struct TextCase {
    std::string text;
    std::vector<int> widths;
    std::vector<NumberField> expected;
};

// PrintToString escapes control characters, which keeps line ends and 0x1A visible in a failure
// message.
void PrintTo(const TextCase& c, std::ostream* out) { *out << testing::PrintToString(c.text); }

class ReadFieldAfterField : public testing::TestWithParam<TextCase> {};

// Compares whole lists, so reading too many or too few fields fails as well as a wrong value.
TEST_P(ReadFieldAfterField, GivesEachFieldInTurn) {
    const TextCase& c = GetParam();
    EXPECT_EQ(read_fields(c.text, c.widths), c.expected);
}

// Wraps plain numbers as error-free fields; tail adds the error that ends the reading, as in
// values({12, 34}, {kPastEnd}).
std::vector<NumberField> values(std::initializer_list<std::int32_t> list,
                                std::vector<NumberField> tail = {}) {
    std::vector<NumberField> fields;
    for (std::int32_t v : list) fields.push_back(value(v));
    fields.insert(fields.end(), tail.begin(), tail.end());
    return fields;
}

// The seventh field has 16 bits, so 40000 overflows there and 975 is not read. A line end
// separates fields as a comma does, and "\n\r" counts as one just like "\r\n". In the row with
// "12abc" and "x", these give 12 and 0 without disturbing the 7 that follows.
INSTANTIATE_TEST_SUITE_P(
    PlayLogs, ReadFieldAfterField,
    testing::Values(TextCase{" 0  0  0  0  0  0  0  0 \r\n", kLogWidths,
                             values({0, 0, 0, 0, 0, 0, 0, 0}, {kPastEnd})},
                    TextCase{" 812  530  0  84  0  44 -216  975 \r\n", kLogWidths,
                             values({812, 530, 0, 84, 0, 44, -216, 975}, {kPastEnd})},
                    TextCase{"1,2,0,4,8,12,100,360", kLogWidths,
                             values({1, 2, 0, 4, 8, 12, 100, 360}, {kPastEnd})},
                    TextCase{"1 2\r\n0 4\n8\r12\n\r100\r\n360\r\n", kLogWidths,
                             values({1, 2, 0, 4, 8, 12, 100, 360}, {kPastEnd})},
                    TextCase{" 1  2  0  4  8  12  100 \r\n", kLogWidths,
                             values({1, 2, 0, 4, 8, 12, 100}, {kPastEnd})},
                    TextCase{" 1  2  0  4  8  12  40000  975 \r\n", kLogWidths,
                             values({1, 2, 0, 4, 8, 12}, {kOverflow})},
                    TextCase{" 1  2  0  4  8  12  &HFFFF  975 \r\n", kLogWidths,
                             values({1, 2, 0, 4, 8, 12}, {kOverflow})},
                    TextCase{"", kLogWidths, {kPastEnd}},
                    TextCase{" 9  9  0  2.5  3.5  12abc  x  7 \r\n", kLogWidths,
                             values({9, 9, 0, 2, 4, 12, 0, 7}, {kPastEnd})},
                    TextCase{" 1  2 \x1a 3 ", kLogWidths, values({1, 2}, {kPastEnd})}));

// Three reads for texts that mostly hold two numbers, so the third shows whether a separator was
// counted twice.
const std::vector<int> kThree = {32, 32, 32};

// What follows a number is skipped up to the next separator: "12-3 4" gives 12 and 4. A tab does
// not separate, so in "5\t6,7" the 6 is lost. Spaces merge with one comma or line end after them,
// but a second comma encloses an empty field: "1 ,,2" gives 1, 0, 2.
INSTANTIATE_TEST_SUITE_P(
    Separators, ReadFieldAfterField,
    testing::Values(TextCase{"12abc 34", kThree, values({12, 34}, {kPastEnd})},
                    TextCase{"12abc,34", kThree, values({12, 34}, {kPastEnd})},
                    TextCase{"12abc\r\n34", kThree, values({12, 34}, {kPastEnd})},
                    TextCase{"5\t6,7", kThree, values({5, 7}, {kPastEnd})},
                    TextCase{"1  ,2", kThree, values({1, 2}, {kPastEnd})},
                    TextCase{"1 ,,2", kThree, values({1, 0, 2})},
                    TextCase{"1, 2", kThree, values({1, 2}, {kPastEnd})},
                    TextCase{"1 \r\n 2", kThree, values({1, 2}, {kPastEnd})},
                    TextCase{"1\r\n\r\n2", kThree, values({1, 0, 2})},
                    TextCase{"1\n\r\n2", kThree, values({1, 0, 2})},
                    TextCase{"1 2 3", kThree, values({1, 2, 3})},
                    TextCase{"abc,5", kThree, values({0, 5}, {kPastEnd})},
                    TextCase{"- 5", kThree, values({0, 5}, {kPastEnd})},
                    TextCase{"1.2.3 4", kThree, values({1, 4}, {kPastEnd})},
                    TextCase{"12-3 4", kThree, values({12, 4}, {kPastEnd})},
                    TextCase{"1E2.5 4", kThree, values({100, 4}, {kPastEnd})}));

}  // namespace
