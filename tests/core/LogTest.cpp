/*
 * Exercises the logging front ends by swapping the process-wide handler and looking at what
 * reaches it. A call such as info or warnW formats its text, converts wide input to narrow, and
 * hands type, source and message to System::Log::handler, where the LogTest fixture's LogCapture
 * stores them. Tests outside that fixture work on the handler slot itself: its discarding state,
 * an empty handler, and replacement while another thread is inside. Because the slot is shared by
 * the whole process, a test that installs its own handler has to leave the discarding one behind.
 */
#include "core/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/LogCapture.h"
#include "platform/os/Locale.h"

namespace {

class LogTest : public testing::Test {
protected:
    static void SetUpTestSuite() { Platform::Os::setupLocale(); }
    // Built anew for each test, after SetUpTestSuite has run, so lines starts empty and index 0 is
    // the first line the test logs.
    LogCapture capture;
};

TEST(LogTypeTest, SixTypes)
{
    // INFO, SCRIPT and PLUGIN share level 2, so a threshold on the level alone cannot tell them
    // apart.
    const struct {
        const System::Log::Type* type;
        const char* name;
        int level;
    } types[] = {
        {&System::Log::VERBOSE, "VERBOSE", 1}, {&System::Log::INFO, "INFO", 2},   {&System::Log::SCRIPT, "SCRIPT", 2},
        {&System::Log::PLUGIN, "PLUGIN", 2},   {&System::Log::WARN, "WARN", 3},   {&System::Log::ERROR, "ERROR", 4},
    };
    for (const auto& t : types) {
        EXPECT_STREQ(t.type->name, t.name);
        EXPECT_EQ(t.type->level, t.level);
    }
}

TEST(LogDiscardTest, LinesBeforeTheLoggerAreDropped)
{
    using Function = void (*)(const System::Log::Type*, const char*, const char*);
    const System::Log::Handler current = System::Log::handler;
    // target() gives null unless the stored callable has exactly this pointer type, hence the
    // ASSERT before it is dereferenced.
    const Function* target = current.target<Function>();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(*target, &System::Log::discardLine);
    EXPECT_TRUE(System::Log::handler.discarding());
    System::Log::info("Test", "%s", "lost");
    System::Log::errorW("Test", L"%s", L"lost");
    System::Log::script(nullptr, "%s", "lost");
    System::Log::write(&System::Log::INFO, L"Test", L"lost");
}

TEST_F(LogTest, FrontEndsTagTypeAndSource)
{
    System::Log::verbose("Place::a", "%d", 1);
    // In the wide front ends a plain %s takes a wide string, the same as %ls does for Place::h
    // below.
    System::Log::verboseW("Place::b", L"%s=%d", L"x", 2);
    System::Log::info("Place::c", "%s", "i");
    System::Log::infoW("Place::d", L"%s", L"\x8868");
    System::Log::warn("Place::e", "w%c", '!');
    System::Log::warnW("Place::f", L"w%c", L'\x3042');
    // 2.25 is exact in binary, so the tie rounds to the even digit: 2.2, then zero-padded to width
    // five as 002.2.
    System::Log::error("Place::g", "%05.1f", 2.25);
    System::Log::errorW("Place::h", L"%ls", L"e");
    System::Log::script(L"\x30B9\x30AF\x30EA\x30D7\x30C8", "%s", "s");
    System::Log::scriptW(L"name", L"%s", L"\x8868");
    // write takes finished text, not a format, so the %s has to come through untouched.
    System::Log::write(&System::Log::PLUGIN, L"Plugin::\x8868", L"as is %s");

    const struct {
        const System::Log::Type* type;
        const char* source;
        const char* message;
    } expected[] = {
        {&System::Log::VERBOSE, "Place::a", "1"},
        {&System::Log::VERBOSE, "Place::b", "x=2"},
        {&System::Log::INFO, "Place::c", "i"},
        {&System::Log::INFO, "Place::d", "\xE8\xA1\xA8"},
        {&System::Log::WARN, "Place::e", "w!"},
        {&System::Log::WARN, "Place::f", "w\xE3\x81\x82"},
        {&System::Log::ERROR, "Place::g", "002.2"},
        {&System::Log::ERROR, "Place::h", "e"},
        {&System::Log::SCRIPT, "\xE3\x82\xB9\xE3\x82\xAF\xE3\x83\xAA\xE3\x83\x97\xE3\x83\x88", "s"},
        {&System::Log::SCRIPT, "name", "\xE8\xA1\xA8"},
        {&System::Log::PLUGIN, "Plugin::\xE8\xA1\xA8", "as is %s"},
    };
    // Stops the test on a wrong count, since the loop below indexes capture.lines by the expected
    // size.
    ASSERT_EQ(capture.lines.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(capture.lines[i].type, expected[i].type) << i;
        EXPECT_EQ(capture.lines[i].source, expected[i].source) << i;
        EXPECT_EQ(capture.lines[i].message, expected[i].message) << i;
    }
}

TEST_F(LogTest, LongMessagesAreCutAt1023Characters)
{
    const std::string narrow(2000, 'n');
    const std::wstring wide(2000, L'w');
    const std::wstring japanese(2000, L'\x8868');
    System::Log::info("Test", "%s", narrow.c_str());
    System::Log::infoW("Test", L"%s", wide.c_str());
    // The limit counts characters, not bytes: 1023 of these become 3069 bytes.
    System::Log::warnW("Test", L"%s", japanese.c_str());
    System::Log::script(L"s", "%s%s", narrow.c_str(), narrow.c_str());
    ASSERT_EQ(capture.lines.size(), 4u);
    EXPECT_EQ(capture.lines[0].message, narrow.substr(0, 1023));
    EXPECT_EQ(capture.lines[1].message, std::string(1023, 'w'));
    // Cut at 1023 wide characters, then converted: three bytes each.
    std::string cutJapanese;
    for (int i = 0; i < 1023; ++i) {
        cutJapanese += "\xE8\xA1\xA8";
    }
    EXPECT_EQ(capture.lines[2].message, cutJapanese);
    EXPECT_EQ(capture.lines[3].message, narrow.substr(0, 1023));
}

TEST_F(LogTest, CharacterMissingFromTheCodePageBecomesItsDefault)
{
    // A lone high surrogate has no valid encoding; it alone turns into '?', and the letters around
    // it stay.
    System::Log::infoW("Test", L"a%sb", L"\xD800");
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0].message, "a?b");
}

// The owner of a handler may be destroyed once it has put another in place:
// assigning waits for the thread inside the old handler, and that thread may
// still log from inside it meanwhile.
TEST(LogHandlerSlotTest, AssigningWaitsForTheThreadInsideTheHandler)
{
    std::promise<void> entered;
    std::promise<void> proceed;
    std::shared_future<void> mayProceed = proceed.get_future().share();
    std::atomic<int> oldCalls{0};
    std::atomic<bool> leftOld{false};
    System::Log::handler = [&](const System::Log::Type*, const char*, const char* message) {
        // fetch_add returns the old count, so only the first call gets 0. The nested call gets 1
        // and skips the branch; otherwise it would recurse and set the promise twice, which
        // throws.
        if (oldCalls.fetch_add(1) == 0) {
            entered.set_value();
            mayProceed.wait();
            System::Log::info("Test", "nested %s", message);
            leftOld = true;
        }
    };
    std::thread logging([] { System::Log::info("Test", "%s", "first"); });
    // The swap may start only once the logging thread is known to be inside the old handler;
    // otherwise there would be nothing to wait for.
    entered.get_future().wait();

    std::vector<std::string> newLines;
    std::atomic<bool> assigned{false};
    std::thread swapping([&] {
        System::Log::handler = [&](const System::Log::Type*, const char*, const char* message) {
            newLines.push_back(message);
        };
        assigned = true;
    });
    // Not proof of waiting, but an assignment that did not wait is seen here.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(assigned.load());
    // Must come before both joins: the logging thread is blocked on this promise, and the swapping
    // thread on the logging thread.
    proceed.set_value();
    logging.join();
    swapping.join();
    EXPECT_TRUE(leftOld.load());
    EXPECT_EQ(oldCalls.load(), 2);  // the nested line reached the old handler
    System::Log::info("Test", "%s", "second");
    EXPECT_EQ(newLines, (std::vector<std::string>{"second"}));
    // The installed lambda refers to newLines on this stack frame, so it must be out of the slot
    // before the test returns.
    System::Log::handler = System::Log::discardLine;
    EXPECT_TRUE(System::Log::handler.discarding());
}

TEST(LogHandlerSlotTest, AnEmptyHandlerDiscards)
{
    // The slot replaces an empty function with discardLine, so the copy read back below is
    // callable and logging needs no check for emptiness.
    System::Log::handler = System::Log::Handler();
    EXPECT_TRUE(System::Log::handler.discarding());
    System::Log::info("Test", "%s", "lost");
    const System::Log::Handler current = System::Log::handler;
    ASSERT_TRUE(current);
    using Function = void (*)(const System::Log::Type*, const char*, const char*);
    EXPECT_EQ(*current.target<Function>(), &System::Log::discardLine);
}

}  // namespace
