// The error queue: raised errors wait with their place until taken.
#include "platform/errors.hpp"

#include <gtest/gtest.h>

namespace {

// Checks that raised errors queue up in order with code, text, routine and line, that taking them
// empties the queue, and that each listed number has its fixed text; failing_routine exists so
// that the recorded routine name is known.
void failing_routine() { platform::raise_error(platform::kInvalidHandle); }

TEST(Errors, RaisedErrorsWaitWithTheirRoutineAndLine) {
    // Drops whatever is still queued, since one leftover would upset the count of two below.
    platform::take_pending_errors();
    failing_routine();
    // 999 has no text of its own: it is queued all the same and gets the fallback message.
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

// The texts the error report shows, exactly as the game's players know them.
TEST(Errors, EveryRaisedNumberHasItsMessage) {
    struct Case {
        int code;
        const char* message;
    };
    for (Case c : {Case{4, "Out of DATA"}, Case{5, "Illegal function call"}, Case{6, "Overflow"},
                   Case{9, "Subscript out of range"}, Case{52, "Bad file name or number"},
                   Case{53, "File not found"}, Case{62, "Input past end of file"},
                   Case{70, "Permission denied"}, Case{75, "Path/File access error"},
                   Case{258, "Invalid handle"}})
        EXPECT_STREQ(platform::error_message(c.code), c.message) << c.code;
}

}  // namespace
