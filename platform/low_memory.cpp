// low_memory.cpp -- the emulated 64 KiB segment and a tiny 16-bit x86 interpreter.
//
// The game reads the mouse by storing a short routine (MOV AX,3 / INT 33h / three stores /
// RETF) and calling it. The interpreter knows exactly those instruction forms; anything
// else is an illegal function call, as is a routine that never reaches its RETF.
#include "low_memory.hpp"

#include <array>

#include "errors.hpp"
#include "events.hpp"
#include "input.hpp"

namespace platform {
namespace {

constexpr std::uint16_t kSegment = 0x1000;  // the one segment there is
constexpr std::int32_t kSegmentSize = 0x10000;
constexpr int kInstructionLimit = 100000;

std::array<std::uint8_t, kSegmentSize> memory{};  // program thread only

struct Registers {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

// Instruction bytes are fetched from ip on; running past the segment's end is a fault.
class Cpu {
   public:
    explicit Cpu(std::int32_t ip) : ip_(ip) {}

    // Runs to RETF; false on a fault (an unknown instruction, a runaway routine).
    bool run() {
        for (int executed = 0; executed < kInstructionLimit; ++executed) {
            std::uint8_t opcode = 0;
            if (!fetch(opcode)) return false;
            if (opcode == 0xCB) return true;  // RETF
            if (!execute(opcode)) return false;
        }
        return false;
    }

   private:
    bool fetch(std::uint8_t& byte) {
        if (ip_ >= kSegmentSize) return false;
        byte = memory[static_cast<std::size_t>(ip_++)];
        return true;
    }
    bool fetch_word(std::uint16_t& word) {
        std::uint8_t low = 0, high = 0;
        if (!fetch(low) || !fetch(high)) return false;
        word = static_cast<std::uint16_t>(low | high << 8);
        return true;
    }

    bool execute(std::uint8_t opcode) {
        switch (opcode) {
            case 0xB8:
                return fetch_word(registers_.ax);  // MOV AX, imm16
            case 0xCD:
                return interrupt();  // INT imm8
            case 0x89:
                return store_register();  // MOV [addr16], r16
            default:
                return false;
        }
    }

    bool interrupt() {
        std::uint8_t number = 0;
        if (!fetch(number) || number != 0x33) return false;
        if (registers_.ax == 3) {  // button status and pointer position, from one reading
            MouseReading reading = take_mouse_reading();
            registers_.bx = static_cast<std::uint16_t>(reading.buttons);
            registers_.cx = static_cast<std::uint16_t>(reading.x);
            registers_.dx = static_cast<std::uint16_t>(reading.y);
        }
        return true;  // other mouse functions leave the registers alone
    }

    // The ModR/M forms 1E, 0E, 16: BX, CX, DX to a direct address, low byte first.
    bool store_register() {
        std::uint8_t form = 0;
        std::uint16_t address = 0;
        if (!fetch(form) || !fetch_word(address)) return false;
        std::uint16_t value = 0;
        switch (form) {
            case 0x1E:
                value = registers_.bx;
                break;
            case 0x0E:
                value = registers_.cx;
                break;
            case 0x16:
                value = registers_.dx;
                break;
            default:
                return false;
        }
        memory[address] = static_cast<std::uint8_t>(value & 0xFF);
        memory[static_cast<std::uint16_t>(address + 1)] = static_cast<std::uint8_t>(value >> 8);
        return true;
    }

    std::int32_t ip_;
    Registers registers_;
};

bool in_segment(std::int32_t offset) { return offset >= 0 && offset < kSegmentSize; }

}  // namespace

std::uint16_t low_memory_area() {
    statement_boundary();
    return kSegment;
}

void poke_byte(std::int32_t offset, std::int32_t value, std::source_location where) {
    if (in_segment(offset)) {
        memory[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(value & 0xFF);
    } else {
        raise_error(kIllegalFunctionCall, where);
    }
    statement_boundary();
}

std::uint8_t peek_byte(std::int32_t offset, std::source_location where) {
    std::uint8_t byte = 0;
    if (in_segment(offset)) {
        byte = memory[static_cast<std::size_t>(offset)];
    } else {
        raise_error(kIllegalFunctionCall, where);
    }
    statement_boundary();
    return byte;
}

void call_machine_code(int argument_count, std::int32_t offset, std::source_location where) {
    // The game's routines take no arguments; there is no stack to pass them on.
    bool finished = argument_count == 0 && in_segment(offset) && Cpu(offset).run();
    if (!finished) raise_error(kIllegalFunctionCall, where);
    statement_boundary();
}

}  // namespace platform
