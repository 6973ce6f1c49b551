// The bounds-checked game table: out-of-range indices raise 9 and reach the first element.
#include "platform/checked_array.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using platform::CheckedArray;

std::vector<int> raised() {
    std::vector<int> codes;
    for (const auto& error : platform::take_pending_errors()) codes.push_back(error.code);
    return codes;
}

class Table : public ::testing::Test {
   protected:
    void SetUp() override { platform::take_pending_errors(); }
};

TEST_F(Table, AnIndexOutsideRaisesNineAndUsesTheFirstElement) {
    CheckedArray<std::int16_t> table(-2, 3);
    table(-2) = 7;
    table(3) = 9;
    EXPECT_TRUE(raised().empty());
    for (std::int32_t outside : {-3, 4, INT_MIN, INT_MAX}) {
        EXPECT_EQ(table(outside), 7) << outside;
        EXPECT_EQ(raised(), std::vector<int>{platform::kSubscriptOutOfRange}) << outside;
    }
    table(4) = 5;  // a write outside lands on the first element too
    EXPECT_EQ(table(-2), 5);
    EXPECT_EQ(table(3), 9);
    raised();
}

// A table never dimensioned, or dimensioned backwards, has no first element to fall back on.
TEST_F(Table, ATableWithoutElementsRaisesAndReadsZero) {
    CheckedArray<std::int32_t> never;
    CheckedArray<std::int32_t> backwards(5, 1);
    for (CheckedArray<std::int32_t>* table : {&never, &backwards}) {
        EXPECT_EQ(table->size(), 0u);
        (*table)(0) = 42;
        EXPECT_EQ((*table)(0), 0);
        const CheckedArray<std::int32_t>& constant = *table;
        EXPECT_EQ(constant(1), 0);
        EXPECT_EQ(raised(), std::vector<int>(3, platform::kSubscriptOutOfRange));
    }
}

TEST_F(Table, BoundsAtTheEndsOfTheIndexRange) {
    CheckedArray<std::int16_t> low_end(INT_MIN, INT_MIN + 1);
    EXPECT_EQ(low_end.high(), INT_MIN + 1);
    EXPECT_TRUE(low_end.contains(INT_MIN + 1));
    EXPECT_FALSE(low_end.contains(INT_MAX));
    CheckedArray<std::int16_t> high_end(INT_MAX - 1, INT_MAX);
    EXPECT_TRUE(high_end.contains(INT_MAX));
    EXPECT_FALSE(high_end.contains(INT_MIN));
    EXPECT_TRUE(raised().empty());
}

}  // namespace
