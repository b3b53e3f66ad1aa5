/*
 * Drives the writer's settings action through a replaced dialog hook: showSetting calls the hook,
 * the hook edits the two names, and the test checks what the writer holds afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/ScopedHooks.h"
#include "plugin/AviFileSave.h"
#include "plugin/PluginHooks.h"

namespace {

// The format action hands the stored names to the dialog and keeps its answer only on OK.
TEST(AviFileSaveSettingTest, FormatDialogAnswerIsStoredOnOk)
{
    System::ScopedHooks<Plugin::PluginHooks> hooks{Plugin::pluginHooks()};
    Plugin::AviFileSave writer;
    writer.videoType = L"H264";
    writer.audioType = L"PCM16bit";
    std::wstring seenVideo;
    bool accept = true;
    // The fake writes its answer into both strings even when it returns false, so the first call
    // shows that refused edits never reach the writer.
    hooks->showAviFileSaveDialog = [&](std::wstring& video, std::wstring& audio) {
        seenVideo = video;
        video = L"RGB24bit";
        audio = L"PCM(float)32bit";
        return accept;
    };
    accept = false;
    writer.showSetting();
    EXPECT_EQ(seenVideo, L"H264");
    EXPECT_EQ(writer.videoType, L"H264");
    accept = true;
    writer.showSetting();
    EXPECT_EQ(writer.videoType, L"RGB24bit");
    EXPECT_EQ(writer.audioType, L"PCM(float)32bit");
    EXPECT_EQ(writer.getSettingText(), L"Video: RGB24bit / Audio: PCM(float)32bit");
}

}  // namespace
