// mouse_reader.cpp -- reads the mouse through a small routine in the emulated low memory.
//
// The routine calls the mouse driver (INT 33h) with the function asked for and stores its
// answers: buttons at 0AAAh, x at 0BBBh, y at 0CCCh, each low byte first.
#include <cstdint>

#include "game/game_routines.hpp"
#include "game/game_state.hpp"
#include "platform/platform.hpp"

using namespace platform;

namespace {

constexpr std::int32_t kRoutineOffset = 100;
constexpr std::int32_t kButtonsOffset = 2730;  // 0AAAh
constexpr std::int32_t kXOffset = 3003;        // 0BBBh
constexpr std::int32_t kYOffset = 3276;        // 0CCCh

void store_mouse_routine(std::int16_t function) {
    // clang-format off
    const std::int32_t routine[18] = {
        184, function & 255, 0,  // MOV AX, function
        205, 51,                 // INT 33h
        137, 30, 170, 10,        // MOV [0AAAh], BX
        137, 14, 187, 11,        // MOV [0BBBh], CX
        137, 22, 204, 12,        // MOV [0CCCh], DX
        203,                     // RETF
    };
    // clang-format on
    for (std::int32_t i = 0; i < 18; ++i) poke_byte(kRoutineOffset + i, routine[i]);
}

std::int16_t peek_word(std::int32_t offset) {
    int low = peek_byte(offset);
    int high = peek_byte(offset + 1);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low + 256 * high));
}

}  // namespace

void read_mouse(std::int16_t function) {
    store_mouse_routine(function);
    call_machine_code(0, kRoutineOffset);
    game.mouse_buttons = peek_byte(kButtonsOffset);  // the status's high byte is never set
    game.mouse_x = peek_word(kXOffset);
    game.mouse_y = peek_word(kYOffset);
}
