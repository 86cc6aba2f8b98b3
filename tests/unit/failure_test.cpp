#include "platform/failure.h"
#include "support/exhausted_heap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Console, NestedCapturesKeepTheOuterBuffer) {
    // A run captured inside another captured run: the inner one takes its own
    // buffer and gives the outer one back when it ends.
    std::string outer;
    std::string inner;
    std::string* before = platform::capture_console(&outer);
    platform::say("a");
    std::string* restored = platform::capture_console(&inner);
    EXPECT_EQ(restored, &outer);
    platform::say("b");
    EXPECT_EQ(platform::capture_console(restored), &inner);
    platform::say("c");
    EXPECT_EQ(platform::capture_console(before), &outer);
    EXPECT_EQ(outer, "ac");
    EXPECT_EQ(inner, "b");
}

TEST(Failure, FixedMessagesNeedNoMemory) {
    // With nothing left to allocate, the fixed messages still come through
    // whole; a message built at run time is carried as it was built.
    for (const std::string expected :
         {"Out of memory\r\n", "addtkstr(): Out of memory\r\n", "readtok(): Out of memory\r\n"}) {
        SCOPED_TRACE(expected);
        std::string message = "<no failure>";
        try {
            testsupport::exhausted_heap heap(0);
            if (expected[0] == 'O') {
                platform::fail("Out of memory\r\n");
            } else if (expected[0] == 'a') {
                platform::fail("addtkstr(): Out of memory\r\n");
            } else {
                platform::fail("readtok(): Out of memory\r\n");
            }
        } catch (const platform::failure& f) {
            message = f.message;
        } catch (const std::bad_alloc&) {
            message = "std::bad_alloc";
        }
        EXPECT_EQ(message, expected);
    }
    try {
        platform::fail("Out of memory\r\n");
    } catch (const platform::failure& f) {
        EXPECT_STREQ(f.message.c_str(), "Out of memory\r\n");
    }
    try {
        platform::fail(platform::format("File '%s', line %d: x\r\n", "a", 12));
    } catch (const platform::failure& f) {
        EXPECT_EQ(f.message, "File 'a', line 12: x\r\n");
        EXPECT_STREQ(f.message.c_str(), "File 'a', line 12: x\r\n");
    }
}

} // namespace
