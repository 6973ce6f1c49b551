// The error queue: raised errors wait with their place until taken.
#include <gtest/gtest.h>

#include "platform/errors.hpp"

namespace {

void failing_routine() { platform::raise_error(platform::kInvalidHandle); }

TEST(Errors, RaisedErrorsWaitWithTheirRoutineAndLine) {
    platform::take_pending_errors();
    failing_routine();
    platform::raise_error(999);
    auto errors = platform::take_pending_errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].code, 258);
    EXPECT_EQ(errors[0].message, "Invalid handle");
    EXPECT_EQ(errors[0].routine, "failing_routine");
    EXPECT_GT(errors[0].line, 0u);
    EXPECT_EQ(errors[1].message, "Unprintable error");
    EXPECT_TRUE(platform::take_pending_errors().empty());
}

}  // namespace
