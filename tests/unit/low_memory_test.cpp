// The emulated segment and the interpreter behind the game's mouse routine.
#include "platform/low_memory.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/errors.hpp"
#include "platform/image.hpp"
#include "platform/input.hpp"

namespace {

using namespace platform;

// Pokes small machine code routines into the emulated segment, runs them with call_machine_code
// and checks the bytes they store and the errors they raise. Mouse events sent beforehand supply
// what INT 33h puts into the registers. Segment, input state and pending errors are shared by the
// whole process; the fixture resets input, images and errors but not memory, so tests poke the
// bytes they depend on.
class LowMemory : public ::testing::Test {
   protected:
    void SetUp() override {
        reset_input();
        reset_images();
        select_screen(create_image(300, 400));
        // Drops errors left from earlier, so that raised() reports just those of the test itself.
        take_pending_errors();
    }
    void TearDown() override {
        reset_input();
        reset_images();
        take_pending_errors();
    }
    static void poke_all(std::int32_t offset, std::initializer_list<int> bytes) {
        for (int byte : bytes) poke_byte(offset++, byte);
    }
    static int word_at(std::int32_t offset) {
        return peek_byte(offset) | peek_byte(offset + 1) << 8;
    }
    // Taking the errors also empties the list, so a second call in the same test sees just what
    // was raised in between.
    static std::vector<int> raised() {
        std::vector<int> codes;
        for (const auto& error : take_pending_errors()) codes.push_back(error.code);
        return codes;
    }
    // MOV AX,f / INT 33h / MOV [0AAAh],BX / MOV [0BBBh],CX / MOV [0CCCh],DX / RETF
    static void store_mouse_routine(int function = 3) {
        // Fills offsets 100 to 117. Addresses are stored low byte first: 170, 10 is 0x0AAA = 2730,
        // 187, 11 is 3003 and 204, 12 is 3276, the offsets the tests read back.
        poke_all(100, {184, function, 0, 205, 51, 137, 30, 170, 10, 137, 14, 187, 11, 137, 22, 204,
                       12, 203});
    }
};

TEST_F(LowMemory, PokeStoresTheLowByteAndOffsetsOutsideAreIllegal) {
    poke_byte(65535, 0x1234);
    EXPECT_EQ(peek_byte(65535), 0x34);
    poke_byte(0, -1);
    EXPECT_EQ(peek_byte(0), 0xFF);
    EXPECT_TRUE(raised().empty());
    poke_byte(65536, 1);
    poke_byte(-1, 1);
    EXPECT_EQ(peek_byte(70000), 0);
    EXPECT_EQ(raised(), std::vector<int>(3, kIllegalFunctionCall));
}

TEST_F(LowMemory, TheGamesMouseRoutineLeavesOneReadingAtItsThreeOffsets) {
    mouse_button_event(kRightButton, true, 1000, 2000);  // clamped to 299, 399
    // 259 is 1 * 256 + 3, so its two bytes differ and a swapped byte order would show.
    mouse_button_event(kLeftButton, true, 259, 300);
    poke_byte(2731, 0x55);
    store_mouse_routine();
    call_machine_code(0, 100);
    EXPECT_TRUE(raised().empty());
    EXPECT_EQ(peek_byte(2730), 3);
    EXPECT_EQ(peek_byte(2731), 0);  // the status's high byte is written too
    EXPECT_EQ(word_at(3003), 259);
    EXPECT_EQ(word_at(3276), 300);
    EXPECT_EQ(peek_byte(3003), 3);  // low byte first
    EXPECT_EQ(peek_byte(3004), 1);
}

TEST_F(LowMemory, OtherMouseFunctionsLeaveTheRegisters) {
    mouse_button_event(kLeftButton, true, 10, 20);
    // A nonzero marker: the stores still run for function 0, so finding 0 afterwards proves that
    // BX was written.
    poke_byte(2730, 0x77);
    store_mouse_routine(0);
    call_machine_code(0, 100);
    EXPECT_TRUE(raised().empty());
    EXPECT_EQ(peek_byte(2730), 0);  // BX as it was when the call began
    EXPECT_EQ(word_at(3003), 0);
}

TEST_F(LowMemory, AnythingElseIsAnIllegalFunctionCall) {
    struct Case {
        const char* what;
        std::int32_t at;
        std::initializer_list<int> bytes;
    };
    // Each case must raise exactly one error. The last two end at offset 65535: one has a complete
    // MOV AX and fails at the next fetch, the other lacks the address word of its store.
    for (const Case& c : {
             Case{"unknown opcode", 200, {0x90, 0xCB}},
             Case{"other interrupt", 200, {0xCD, 0x21, 0xCB}},
             Case{"other store form", 200, {0x89, 0x06, 0, 1, 0xCB}},
             Case{"runs off the segment", 65533, {0xB8, 1, 2}},
             Case{"operand past the end", 65534, {0x89, 0x1E}},
         }) {
        poke_all(c.at, c.bytes);
        call_machine_code(0, c.at);
        EXPECT_EQ(raised(), std::vector<int>{kIllegalFunctionCall}) << c.what;
    }
    poke_byte(300, 0xCB);
    call_machine_code(1, 300);  // there is no stack to pass arguments on
    call_machine_code(0, 70000);
    EXPECT_EQ(raised(), std::vector<int>(2, kIllegalFunctionCall));
    // The same lone RETF runs cleanly here, so the two errors above came from the argument count
    // and the offset.
    call_machine_code(0, 300);
    EXPECT_TRUE(raised().empty());
}

TEST_F(LowMemory, AFaultStopsBeforeTheStoresThatFollow) {
    poke_byte(2730, 9);
    // 0xF4 is not understood and stands between the interrupt and the store to 2730. With no
    // button held that store would write 0, so a remaining 9 shows it was not reached.
    poke_all(400, {0xB8, 3, 0, 0xCD, 0x33, 0xF4, 0x89, 0x1E, 0xAA, 0x0A, 0xCB});
    call_machine_code(0, 400);
    EXPECT_EQ(raised(), std::vector<int>{kIllegalFunctionCall});
    EXPECT_EQ(peek_byte(2730), 9);
}

}  // namespace
