#include <gtest/gtest.h>

#include "ScriptHarness.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "effect/EffectHooks.h"
#include "effect/object/TextInput.h"
#include "media/Direct2DService.h"
#include "media/ResourceBuffer.h"
#include "media/ShaderTestSupport.h"
#include "script/EffectScriptRun.h"

namespace {

// Text objects whose script blocks run on the real engine, in the restricted state.
class TextInputScriptTest : public testing::Test {
protected:
    TextInputScriptTest()
    {
        ShaderTest::shared();
        hooks->runTextScripts = &Plugin::runTextScripts;
        hooks->defaultScriptEngine = [this]() -> std::shared_ptr<Plugin::ScriptPlugin> { return h.engine; };
        prototype.createResource();
        effect = std::static_pointer_cast<Effect::TextInput>(prototype.create());
        effect->shareResource(prototype);
        effect->alignment.value = 4;
    }

    // The drawn pixels of a text, and the centre offset it was given.
    ShaderTest::Image draw(const std::wstring& text)
    {
        effect->text.text = text;
        const std::unique_ptr<Media::ResourceBuffer> image = effect->inputVideo(h.context);
        return image ? ShaderTest::readBack(*image) : ShaderTest::Image{0, 0, {}};
    }

    std::wstring expand(const std::wstring& text)
    {
        return Effect::TextInput::expandText(text, [this](const std::vector<std::string>& blocks) {
            return Plugin::runTextScripts(*effect, h.context, blocks);
        });
    }

    std::vector<std::string> warnings() const
    {
        std::vector<std::string> found;
        for (const auto& line : h.log.lines) {
            if (line.source == "Effect::TextInput::expandScript") {
                found.push_back(line.message);
            }
        }
        return found;
    }

    ScriptHarness h;
    System::Singleton<Media::Direct2DService> direct2D;
    System::ScopedHooks<Effect::EffectHooks> hooks{Effect::effectHooks()};
    Effect::TextInput prototype;
    std::shared_ptr<Effect::TextInput> effect;
};

TEST_F(TextInputScriptTest, ABlockIsDrawnAsWhatItGave)
{
    const ShaderTest::Image three = draw(L"3");
    ASSERT_GT(three.width, 0);
    const ShaderTest::Image block = draw(L"<?=1+2?>");
    EXPECT_EQ(block.width, three.width);
    EXPECT_EQ(block.height, three.height);
    EXPECT_EQ(block.pixels, three.pixels);
    // A text of nothing but a block that gave nothing has no image.
    EXPECT_EQ(draw(L"<?x = 1?>").width, 0);
}

TEST_F(TextInputScriptTest, BlocksRunRestrictedInOneStateOfTheirOwn)
{
    const struct Row {
        const char* name;
        std::wstring text;
        std::wstring expanded;
    } rows[] = {
        {"the = form", L"<?=1+2?>", L"3"},
        {"mes in a block", L"a<?mes('b') mes('c')?>d", L"abcd"},
        {"globals pass to later blocks of the text", L"<?n = 6?>[<?=n * 7?>]", L"[42]"},
        {"identical blocks run once", L"<?k = (k or 0) + 1 mes(k)?><?k = (k or 0) + 1 mes(k)?>", L"11"},
        {"no io", L"<?=tostring(io)?>", L"nil"},
        {"no os", L"<?=tostring(os)?>", L"nil"},
        {"no package", L"<?=tostring(package)?>", L"nil"},
        {"no file loading", L"<?=tostring(dofile)?>", L"nil"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(expand(row.text), row.expanded);
    }
    // A global of one text is gone by the next: every expansion has a fresh state.
    EXPECT_EQ(expand(L"<?=tostring(n)?>"), L"nil");
    EXPECT_TRUE(warnings().empty());
}

TEST_F(TextInputScriptTest, AFailingBlockIsLoggedAndTheOthersStillRun)
{
    // The block ends at the first "?>", inside the string: its code does not compile.
    EXPECT_EQ(expand(L"<?mes(\"a?>b\")?>|<?=io.open('x')?>|<?=2?>"), L"b\")?>||2");
    const std::vector<std::string> logged = warnings();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].rfind("script exception: ", 0), 0u) << logged[0];
    EXPECT_NE(logged[1].find("io"), std::string::npos) << logged[1];
}

}  // namespace
