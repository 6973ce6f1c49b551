// The built-in data list, read a word at a time.
#include "platform/data.hpp"

#include <gtest/gtest.h>

#include "platform/errors.hpp"

namespace {

using namespace platform;

TEST(Data, ReadsWordsInOrderThenRunsOutOfData) {
    take_pending_errors();
    restore_data("orange,bar,,cherry,");
    for (const char* word : {"orange", "bar", "", "cherry"}) EXPECT_EQ(read_data_word(), word);
    EXPECT_TRUE(take_pending_errors().empty());
    EXPECT_EQ(read_data_word(), "");
    auto errors = take_pending_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, kOutOfData);
    restore_data("bell");  // a last word without its comma still counts
    EXPECT_EQ(read_data_word(), "bell");
    EXPECT_EQ(read_data_word(), "");
    EXPECT_EQ(take_pending_errors().size(), 1u);
}

}  // namespace
