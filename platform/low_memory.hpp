// low_memory.hpp -- the emulated 16-bit memory and its machine-code call.
//
// A 64 KiB segment that poke_byte and peek_byte address, and an interpreter for the few
// 16-bit x86 instruction forms that small helper routines use: MOV AX, imm16; INT imm8;
// MOV [addr16], BX/CX/DX; RETF. INT 33h answers mouse function 3 from the mouse state.
#pragma once

#include <cstdint>
#include <source_location>

namespace platform {

// The segment that poke_byte, peek_byte and call_machine_code address (its base as a
// 16-bit segment number; the platform never changes it).
std::uint16_t low_memory_area();

void poke_byte(std::int32_t offset, std::int32_t value,
               std::source_location where = std::source_location::current());
std::uint8_t peek_byte(std::int32_t offset,
                       std::source_location where = std::source_location::current());

// Runs code from `offset` until RETF. Any other instruction byte raises error 5 and returns.
void call_machine_code(int argument_count, std::int32_t offset,
                       std::source_location where = std::source_location::current());

}  // namespace platform
