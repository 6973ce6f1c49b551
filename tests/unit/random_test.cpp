// The 24-bit generator: its start state, its seeding and its first values.
#include "platform/random.hpp"

#include <gtest/gtest.h>

namespace {

using namespace platform;

// state' = (state × 16598013 + 12820163) mod 2^24, value = state' / 2^24.
TEST(Random, StartStateGivesItsFirstValue) {
    set_random_state(0x50000);
    // 327680 × 16598013 + 12820163 = 5438849720003 = 324180 × 2^24 + 11837123
    EXPECT_EQ(random_value(), 11837123.0f / 16777216.0f);
    EXPECT_EQ(random_state(), 11837123u);
}

// Seed 43200 (noon): the double 43200.0 is 0x40E51800_00000000, so w = 0x40E51800,
// w >> 16 = 0x40E5, (w xor w >> 16) mod 65536 = 0x58E5, and the state 0x58E5 << 8 = 5825792.
TEST(Random, SeedingThenTheFirstValues) {
    set_random_state(0x50000);
    seed_random(43200.0f);
    EXPECT_EQ(random_state(), 0x58E500u);
    // 5825792 × 16598013 + 12820163 = 96696584171459  = 5763565 × 2^24 + 9236419
    // 9236419 × 16598013 + 12820163 = 153306215455610 = 9137762 × 2^24 + 8625018
    // 8625018 × 16598013 + 12820163 = 143158173709397 = 8532892 × 2^24 + 1520725
    EXPECT_EQ(random_value(), 9236419.0f / 16777216.0f);
    EXPECT_EQ(random_value(), 8625018.0f / 16777216.0f);
    EXPECT_EQ(random_value(), 1520725.0f / 16777216.0f);
}

// Only bits 8 to 23 are set by the seed; bits 0 to 7 of the state stay.
TEST(Random, SeedingKeepsTheLowByte) {
    set_random_state(0xABCDEF);
    seed_random(43200.0f);
    EXPECT_EQ(random_state(), 0x58E5EFu);
    seed_random(0.0f);
    EXPECT_EQ(random_state(), 0x0000EFu);
}

}  // namespace
