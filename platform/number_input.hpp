// number_input.hpp -- reading one number field from the text of a sequential file.
//
// The reader is pure: it works on the file's bytes and a position, so the rules can be tested
// without files. A field is read as:
//   - spaces (20h only) are skipped; the end of the text there is "Input past end of file";
//   - decimal: optional sign, digits with an optional point, optional exponent (E or D in
//     either case, optional sign, digits); or &H / &O / &B and digits of that base;
//   - a number without digits (a tab, a letter, a comma, a line end, a lone sign) reads 0;
//   - the separator: a comma, a line end (CR, LF, CR LF, LF CR), or a run of spaces together
//     with one comma or line end after it; any other character is skipped with the ones after
//     it up to the next comma, line end or space, which is then taken the same way;
//   - byte 1Ah ends the text;
//   - the value is rounded half to even and must fit the field's signed width, else
//     "Overflow"; so must the number's size (256 significant digits, 18 exponent digits).
// &H / &O / &B values are plain numbers under the same range rule: &H7FFF reads 32767 in a
// 16-bit field, &H8000 and &HFFFF are "Overflow" there and read 32768 and 65535 in a 32-bit
// one. A sign is not part of such a number ("-&H1" is a lone sign and reads 0), so these
// notations give no negative values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

struct NumberField {
    int error = 0;           // 0, or the error number (62 past the end, 6 overflow)
    std::int32_t value = 0;  // the value read; 0 on an error
};

// Reads the field that starts at `position` for a signed field of `width_bits` (16 or 32)
// and moves `position` past the number and its separator.
NumberField read_number_field(std::string_view text, std::size_t& position, int width_bits);

}  // namespace platform
