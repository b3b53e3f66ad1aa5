/*
 * Checks that an effect name leads to a defaults file only when it is one plain file name. The
 * fixture registers a sample effect under each name and drives its define through load, save and
 * reset. For bad names a file is first placed where the joined path would lead, and it has to
 * survive save and reset unchanged. For an ordinary name the save must create the file, and the
 * reset must remove it and restore the value.
 */
#include "effect/EffectDefine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "RegistryFixture.h"
#include "TestEffects.h"

namespace {

// Names of script and plug-in effects come from outside. A name that is no single file name
// must neither read, write nor delete a defaults file outside "%Default%".
class EffectDefaultNameTest : public RegistryFixture {
protected:
    Effect::EffectDefine& add(Effect::EffectService& service, const wchar_t* name)
    {
        RegistryTest::Shape shape;
        shape.name = name;
        service.registerEffect<RegistryTest::Sample>(shape);
        return service.findEffect(name);
    }
    // Reads the first point of the prototype, the object that the defaults are loaded into.
    static double level(Effect::EffectDefine& define)
    {
        return dynamic_cast<RegistryTest::Sample&>(*define.prototype).level.getPointValueDouble(0);
    }
    static std::string message(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no error";
    }
};

TEST_F(EffectDefaultNameTest, NamesThatAreNoFileNameHaveNoDefaultsFile)
{
    struct Case {
        const wchar_t* name;
        // Where "%Default%" + name + ".effect" would lead, relative to the data folder.
        const char* reached;
    };
    // The path is joined as plain text, so "../victim" would give Default/../victim.effect, which
    // is victim.effect in the data folder itself.
    const Case cases[] = {
        {L"..", "Default/...effect"},
        {L".", "Default/..effect"},
        {L"../victim", "victim.effect"},
        {L"sub/victim", "Default/sub/victim.effect"},
        {L"back\\victim", "Default/back\\victim.effect"},
    };
    Effect::EffectService& service = start();
    const std::string stored = "[0]\r\neffect.name=x\r\n強さ=77.0\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.name));
        const std::filesystem::path reached = data / c.reached;
        std::filesystem::create_directories(reached.parent_path());
        writeText(reached, stored);
        Effect::EffectDefine& define = add(service, c.name);
        EXPECT_FALSE(define.hasDefaultFileName());

        // Clearing the flag makes the load run again instead of returning at once as already done.
        define.defaultsLoaded = false;
        define.loadDefaultParameter();
        EXPECT_EQ(level(define), 10.0) << "a file outside the defaults folder was read";

        // The load above passes over a bad name quietly; save and reset must raise.
        const std::string saved = message([&] { define.saveDefaultParameter(*define.prototype, nullptr); });
        EXPECT_NE(saved.find("invalid effect name."), std::string::npos) << saved;
        EXPECT_EQ(readText(reached), stored) << "the save wrote outside the defaults folder";

        const std::string reset = message([&] { define.resetDefaultParameter(); });
        EXPECT_NE(reset.find("invalid effect name."), std::string::npos) << reset;
        EXPECT_TRUE(std::filesystem::exists(reached)) << "the reset deleted outside the defaults folder";
    }
}

TEST_F(EffectDefaultNameTest, AnOrdinaryNameKeepsItsDefaultsFile)
{
    Effect::EffectService& service = start();
    // A dot inside a longer name is fine, unlike the names "." and ".." above.
    Effect::EffectDefine& define = add(service, L"普通.名前");
    EXPECT_TRUE(define.hasDefaultFileName());
    // 42.0 differs from the built-in 10.0, so the last check shows that the reset restores the
    // value as well as deleting the file.
    dynamic_cast<RegistryTest::Sample&>(*define.prototype).level.setValueAt(42.0, 0);
    define.saveDefaultParameter(*define.prototype, nullptr);
    const std::filesystem::path file = data / "Default" / "普通.名前.effect";
    ASSERT_TRUE(std::filesystem::exists(file));
    define.resetDefaultParameter();
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(level(define), 10.0);
}

}  // namespace
