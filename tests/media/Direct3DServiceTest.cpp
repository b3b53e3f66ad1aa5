/*
 * Starts the Direct3D service on a software GPU under various settings and checks what it reads,
 * logs, saves and refuses. The fixture diverts log lines, the warning box and message box requests
 * into lists before a test builds its settings and then the service, which reads those settings
 * while being constructed. Ending the service's scope is part of some tests, because values are
 * written back to the user store at that point.
 */
#include "media/Direct3DService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Log.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "dialog/WarningBox.h"
#include "MediaTestSupport.h"
#include "media/MediaHooks.h"
#include "media/YUVformat.h"
#include "platform/ui/MessageBox.h"

namespace {

// MaskFormat is present but empty, which exercises the default beside two formats given as
// numbers. The three colour rows come back as the last three expected log lines.
const char* kSystemConf = R"([Config]
PixelFormat=10
MaskFormat=
ShadowBufferSize=256
[YUV2RGB]
0=BT.601,0,1.0,0.0,1.402,1.0,-0.344136,-0.714136,1.0,1.772,0.0
1=BT.709,720,1.0,0.0,1.5748,1.0,-0.187324,-0.468124,1.0,1.8556,0.0
[RGB2YUV]
0=BT.601,0,0.299,0.587,0.114,-0.168736,-0.331264,0.5,0.5,-0.418688,-0.081312
)";

// Log lines and box calls share one list, so their relative order can be checked, while the
// message box requests are kept apart with their text and icon.
class Direct3DServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        System::Log::handler = [this](const System::Log::Type*, const char* source, const char* message) {
            // Searching backwards from position 0 can match just the start of the string, so this
            // is a prefix test. Lines from other sources are dropped, or the exact line count
            // below would not hold.
            if (std::string(source).rfind("Media::", 0) == 0) {
                lines.emplace_back(message);
            }
        };
        hooks->showWarningBox = [this](const std::wstring& text, const std::wstring& caption) {
            // The marker records when the box came up among the log lines. The call is then passed
            // to the dialog function directly, since going through the hook would enter this
            // lambda again.
            lines.push_back("<warning box>");
            Dialog::showWarningBox(text, caption);
        };
        Platform::Ui::setMessageBoxSink([this](const Platform::Ui::MessageBoxRequest& request) {
            warnings.push_back(request);
            // Answering at once means that nobody has to press a button during the run.
            return Platform::Ui::kResultOk;
        });
    }
    void TearDown() override
    {
        // Both callbacks hold a pointer to this fixture, so they must be replaced before it is
        // destroyed.
        Platform::Ui::setMessageBoxSink({});
        System::Log::handler = System::Log::discardLine;
    }
    std::vector<Platform::Ui::MessageBoxRequest> warnings;
    System::ScopedHooks<Media::MediaHooks> hooks{Media::mediaHooks()};
    std::vector<std::string> lines;
};

TEST_F(Direct3DServiceTest, StartsOnSoftwareGpuAndLogsInOrder)
{
    MediaTest::Settings settings(kSystemConf);
    {
        // The service ends before the lines are compared, so anything it logged while shutting
        // down would count as well.
        System::Singleton<Media::Direct3DService> holder;
        auto& service = Media::Direct3DService::Get();
        EXPECT_EQ(service.pixelFormat, 10u);
        EXPECT_EQ(service.maskFormat, 65u);  // empty value: the default
        EXPECT_EQ(service.shadowBufferSize, 256);
        EXPECT_EQ(service.sampleDesc.count, 1u);
        // Only the start is compared, because the rest of the adapter name depends on the machine.
        EXPECT_EQ(service.gpuName.rfind(L"llvmpipe (", 0), 0u);
    }
    const std::vector<std::string> expected = {
        "D3D feature level : 0x0000b100",
        "GPU: llvmpipe (",
        "GPU Memory: 0MB",
        "D3D ROVsSupported : 0",
        "<warning box>",
        "D3D DXGI_FORMAT_R8G8B8A8_UNORM Texture2D Supported : 1",
        "D3D DXGI_FORMAT_B8G8R8A8_UNORM Texture2D Supported : 1",
        "D3D DXGI_FORMAT_A8_UNORM Texture2D Supported : 1",
        "D3D DXGI_FORMAT_R16G16B16A16_FLOAT Texture2D Supported : 1",
        "D3D DXGI_FORMAT_G8R8_G8B8_UNORM Texture2D Supported : 1",
        "D3D DXGI_FORMAT_R16G16B16A16_UNORM Texture2D Supported : 1",
        "D3D DXGI_FORMAT_R16G16B16A16_SNORM Texture2D Supported : 1",
        "[YUV2RGB] 0: BT.601",
        "[YUV2RGB] 1: BT.709",
        "[RGB2YUV] 0: BT.601",
    };
    const std::vector<std::string>& serviceLines = lines;
    // The equal count is settled first, as the loop indexes both lists. Entries are then matched
    // by prefix, so changing tails such as the GPU name do not matter.
    ASSERT_EQ(serviceLines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(serviceLines[i].rfind(expected[i], 0), 0u) << serviceLines[i];
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, L"D3D ROVs not supported.\n\n一部の機能が正しく動作しない可能性があります");
    EXPECT_EQ(warnings[0].icon, Platform::Ui::MessageBoxIcon::Warning);
}

// The first four cases lack a usable ShadowBufferSize, the fifth has a word for PixelFormat, and
// the last has a YUV2RGB row but no RGB2YUV row. The two integer messages differ right after
// "format(int)", so a prefix match still tells them apart.
TEST_F(Direct3DServiceTest, MissingOrBadSettingsStopStartUp)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"[Config]\nPixelFormat=10\n[YUV2RGB]\n", "ini file parameter invalid format(int) or undefined."},
        {"[Config]\nMaskFormat=\n", "ini file parameter invalid format(int) or undefined."},
        {"[Config]\nShadowBufferSize=\n", "ini file parameter invalid format(int) or undefined."},
        {"[Config]\nShadowBufferSize=abc\n", "ini file parameter invalid format(int) or undefined."},
        {"[Config]\nPixelFormat=ten\nShadowBufferSize=256\n", "ini file parameter invalid format(int)."},
        {"[Config]\nShadowBufferSize=256\n[YUV2RGB]\n0=A,0,1,0,0,0,1,0,0,0,1\n", "no yuv color setting"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        MediaTest::Settings settings(c.text);
        try {
            System::Singleton<Media::Direct3DService> holder;
            // This records a failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "started";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
        // A constructor that threw must not leave the instance registered, or the next case would
        // meet a half-built service.
        EXPECT_EQ(System::Singleton<Media::Direct3DService>::getInstance(), nullptr);
    }
}

// An absent key is created empty in the system settings and reads as its default.
TEST_F(Direct3DServiceTest, AbsentFormatsTakeTheirDefaults)
{
    // ShadowBufferSize is given because it has no default: leaving it out stops the start, as does
    // a colour section without rows.
    MediaTest::Settings settings("[Config]\nShadowBufferSize=64\n[YUV2RGB]\n0=A,0,1,0,0,0,1,0,0,0,1\n"
                                 "[RGB2YUV]\n0=A,0,1,0,0,0,1,0,0,0,1\n");
    System::Singleton<Media::Direct3DService> holder;
    auto& service = Media::Direct3DService::Get();
    EXPECT_EQ(service.pixelFormat, 10u);
    EXPECT_EQ(service.maskFormat, 65u);
    EXPECT_EQ(service.shadowBufferSize, 64);
    const auto* config = System::Singleton<Setting::SettingService>::getInstance()->system.findSectionMap("Config");
    ASSERT_NE(config, nullptr);
    // The count is checked first, so a missing key shows as a failed check and not as an exception
    // from at().
    ASSERT_EQ(config->count("PixelFormat"), 1u);
    EXPECT_EQ(config->at("PixelFormat").text, "");
    EXPECT_EQ(service.multiSampleCount, 8);
    EXPECT_EQ(service.highDpiMode, 1);
}

TEST_F(Direct3DServiceTest, SectionDirect3DLoadsAndSavesWithTheUserStore)
{
    MediaTest::Settings settings;
    auto* store = Setting::getUserSettingStore();
    ASSERT_NE(store, nullptr);
    // Values must be in the store before the service is constructed, since that is when it loads
    // them.
    store->getValue("Direct3D", "MultiSampleCount").text = "4";
    store->getValue("Direct3D", "OutputYUVColorSpace").text = "BT.709";
    {
        System::Singleton<Media::Direct3DService> holder;
        auto& service = Media::Direct3DService::Get();
        EXPECT_EQ(service.multiSampleCount, 4);
        EXPECT_EQ(service.maxAnisotropy, 16);
        EXPECT_EQ(service.outputYUVColorSpace, L"BT.709");
        // Changed on the live service only; the store is read after the scope has ended, when the
        // value has been saved.
        service.outputYUVColorRange = 1;
    }
    EXPECT_EQ(store->getValue("Direct3D", "OutputYUVColorRange").text, "1");
    EXPECT_EQ(store->getValue("Direct3D", "MultiSampleCount").text, "4");
}

TEST_F(Direct3DServiceTest, BindCacheSkipsRepeatedBinds)
{
    MediaTest::Settings settings(kSystemConf);
    System::Singleton<Media::Direct3DService> holder;
    auto& service = Media::Direct3DService::Get();
    std::shared_ptr<Platform::Gpu::BlendState> blend;
    ASSERT_EQ(service.device->createBlendState({}, blend), 0);
    std::shared_ptr<Platform::Gpu::RasterizerState> raster;
    ASSERT_EQ(service.device->createRasterizerState({}, raster), 0);
    // Start-up and object creation may have bound things already, so the checks use differences
    // from this count.
    const auto start = service.contextBindCount();
    service.bindRasterizerState(raster);
    service.bindRasterizerState(raster);
    // Two identical binds reach the context once; a blend state with a null factor is cached the
    // same way, giving start + 2.
    EXPECT_EQ(service.contextBindCount(), start + 1);
    service.bindBlendState(blend, nullptr);
    service.bindBlendState(blend, nullptr);
    EXPECT_EQ(service.contextBindCount(), start + 2);
    const float factor[4] = {1, 1, 1, 1};
    service.bindBlendState(blend, factor);  // a factor always reaches the context
    EXPECT_EQ(service.contextBindCount(), start + 3);
    // After a reset the cache no longer knows what is bound, so the same rasterizer state goes to
    // the context again, the fourth bind since start.
    service.resetBindCache();
    service.bindRasterizerState(raster);
    EXPECT_EQ(service.contextBindCount(), start + 4);
}

}  // namespace
