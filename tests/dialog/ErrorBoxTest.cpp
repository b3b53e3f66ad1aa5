/*
 * Checks the two ways of reporting an error: showError, which logs and shows a box at once, and
 * postError and postException, which hand a copy of the text to the main window's queue. A message
 * box sink and a log handler record what would otherwise reach the user and the log.
 * RecordingChannel stands in for the queue and keeps the posted payloads for inspection. The cases
 * cover formatting in narrow and wide form, the length limit, ownership of the posted text,
 * refused posts and posting from a worker thread.
 */
#include "dialog/ErrorBox.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/Log.h"
#include "core/ScopedHooks.h"
#include "platform/ui/MessageBox.h"

namespace {

class ErrorBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Answers at once with OK, so showError comes back without anyone pressing a button.
        Platform::Ui::setMessageBoxSink([this](const Platform::Ui::MessageBoxRequest& r) {
            boxes.push_back(r);
            return Platform::Ui::kResultOk;
        });
        System::Log::handler = [this](const System::Log::Type* type, const char* source, const char* message) {
            lines.push_back({type, std::string(source) + ": " + message});
        };
    }
    void TearDown() override
    {
        // Both callbacks capture this fixture, so they must be replaced before it is destroyed.
        Platform::Ui::setMessageBoxSink({});
        System::Log::handler = System::Log::discardLine;
    }

    std::vector<Platform::Ui::MessageBoxRequest> boxes;
    // Holds the address of the log type, so a test compares it with &System::Log::ERROR rather
    // than by name.
    std::vector<std::pair<const System::Log::Type*, std::string>> lines;
};

TEST_F(ErrorBoxTest, ShowErrorFormatsLogsAndShowsWithoutOwnerBeforeTheWindows)
{
    Dialog::showError("cannot open %s (%d).", "a.avi", 3);
    Dialog::showError(L"読めません %ls", L"b.png");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, L"cannot open a.avi (3).");
    EXPECT_EQ(boxes[1].text, L"読めません b.png");
    for (const auto& box : boxes) {
        EXPECT_EQ(box.caption, L"Quelmo Vantor2");
        EXPECT_EQ(box.icon, Platform::Ui::MessageBoxIcon::Error);
        EXPECT_EQ(box.owner, nullptr);
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].first, &System::Log::ERROR);
    // The log gets a fixed first line and then the same text as the box. The wide message arrives
    // there as narrow text.
    EXPECT_EQ(lines[0].second, "Dialog::showError: show error dialog.\ncannot open a.avi (3).");
    EXPECT_EQ(lines[1].second, "Dialog::showError: show error dialog.\n読めません b.png");
}

TEST_F(ErrorBoxTest, ShowErrorCutsAt1023Characters)
{
    const std::string longText(2000, 'x');
    Dialog::showError("%s", longText.c_str());
    ASSERT_EQ(boxes.size(), 1u);
    // The excess is dropped silently: the box still appears, with the first 1023 of 2000
    // characters.
    EXPECT_EQ(boxes[0].text.size(), 1023u);
}

// The main window's queue, as the posting forms reach it.
class RecordingChannel final {
public:
    RecordingChannel()
    {
        // Captures this, so the channel must stay alive and in place while the hook is installed.
        hooks_->postCommand = [this](Event::EventCommandType type, std::intptr_t value,
                                     std::unique_ptr<Event::CommandPayload> payload) {
            return post(static_cast<int>(type), value, std::move(payload));
        };
        // Records nothing and answers false, so a form that sent its command instead of posting it
        // would leave posts empty.
        hooks_->sendCommand = [](Event::EventCommandType, std::intptr_t, Event::CommandPayload*) { return false; };
    }
    bool post(int type, std::intptr_t, std::unique_ptr<Event::CommandPayload> payload)
    {
        // Takes over the payload, which keeps it readable after the posting call has returned.
        posts.push_back({type, std::move(payload)});
        return true;
    }
    std::vector<std::pair<int, std::unique_ptr<Event::CommandPayload>>> posts;

private:
    // Declared after posts and therefore destroyed first, so the recorded payloads outlive the
    // hook that fills them.
    System::ScopedHooks<System::CoreHooks> hooks_{System::coreHooks()};
};

TEST_F(ErrorBoxTest, PostedFormsCarryOwnedCopiesToTheMainWindow)
{
    RecordingChannel channel;
    {
        // The inner scope destroys the exception before the payload is read, so a payload that
        // merely pointed to it would not pass.
        const std::runtime_error error("gone.");
        EXPECT_TRUE(Dialog::postException(error));
    }
    EXPECT_TRUE(Dialog::postError(L"%ls: %d%%", L"出力", 50));
    ASSERT_EQ(channel.posts.size(), 2u);
    // Command 8 carries the narrow text of an exception, command 9 the wide formatted text.
    EXPECT_EQ(channel.posts[0].first, 8);
    // The cast gives null for a payload of another type, and the ASSERT stops the test before it
    // is used.
    const auto* copy = dynamic_cast<const Event::Payload<std::string>*>(channel.posts[0].second.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->value, "gone.");
    EXPECT_EQ(channel.posts[1].first, 9);
    const auto* text = dynamic_cast<const Event::Payload<std::wstring>*>(channel.posts[1].second.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->value, L"出力: 50%");
    // Posting alone shows no box.
    EXPECT_TRUE(boxes.empty());
}

// A post the main window cannot take answers false; the queue frees the copy.
TEST_F(ErrorBoxTest, AFailedPostAnswersFalse)
{
    System::ScopedHooks<System::CoreHooks> hooks{System::coreHooks()};
    int dropped = 0;
    hooks->postCommand = [&](Event::EventCommandType, std::intptr_t, std::unique_ptr<Event::CommandPayload> payload) {
        // Counts only posts that carried a payload. The parameter owns it, so it is freed when the
        // lambda ends.
        dropped += payload ? 1 : 0;
        return false;
    };
    EXPECT_FALSE(Dialog::postError(L"%s", L"x"));
    EXPECT_FALSE(Dialog::postException(std::runtime_error("y")));
    EXPECT_EQ(dropped, 2);
    // An empty hook leaves nobody to take the post, and postError must answer false instead of
    // calling it.
    hooks->postCommand = nullptr;
    EXPECT_FALSE(Dialog::postError(L"%s", L"x")) << "no main window at all";
}

// From a worker thread the text is formatted there and posted as it stands.
TEST_F(ErrorBoxTest, PostErrorFromAWorkerThreadKeepsPercentSigns)
{
    RecordingChannel channel;
    // The percent signs are in the argument, not the format. A second formatting pass on the way
    // would turn %% into % and look for a number for %d.
    std::thread worker([] { EXPECT_TRUE(Dialog::postError(L"%s", L"100%d%% 読めません")); });
    // The channel has no lock, so posts may be read only once the worker has finished.
    worker.join();
    ASSERT_EQ(channel.posts.size(), 1u);
    const auto* text = dynamic_cast<const Event::Payload<std::wstring>*>(channel.posts[0].second.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->value, L"100%d%% 読めません");
}

TEST_F(ErrorBoxTest, RegistrationFailuresShowTheirTextsAndTheWideFormIsCutToo)
{
    Dialog::showError("Failed to register effect. [%s]\n\n%s", "Effect::BlurFilter", "broken");
    // In the wide form %s takes a wide string, just as %ls does above.
    Dialog::showError(L"Failed to register effect. [%s]\n\n%s", L"ぼかし", L"Duplicate effects with the same key exist.");
    // The temporary string lives until the end of the statement, so c_str stays valid for the
    // call.
    Dialog::showError(L"%s", std::wstring(3000, L'字').c_str());
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, L"Failed to register effect. [Effect::BlurFilter]\n\nbroken");
    EXPECT_EQ(boxes[1].text, L"Failed to register effect. [ぼかし]\n\nDuplicate effects with the same key exist.");
    EXPECT_EQ(boxes[2].text, std::wstring(1023, L'字'));
    for (const auto& box : boxes) {
        EXPECT_EQ(box.buttons, Platform::Ui::MessageBoxButtons::Ok);
    }
}

}  // namespace
