/*
 * These tests pin down how an effect's items are written to and read from ini text, in the current
 * section format and in an older one. The usual path is an effect object, its saved body as a
 * string, a parsed section, and a second effect whose items are compared with the first. Failure
 * cases feed in text that an item or flag rejects, then check the captured warnings and that the
 * keys after it were still read. The older-format cases also need a settings service built on a
 * fixture folder, which has to be in place before the load.
 */
#include "effect/EffectBase.h"

#include "AllItemsEffect.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/LogCapture.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/EffectPresetTargetList.h"
#include "FileText.h"
#include "InstallFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace effect_section_test {

namespace {

using TestSupport::readText;

namespace fs = std::filesystem;
using TestEffects::AllItems;

// QV_TEST_TMP has to be set, because a path cannot be built from the null pointer that getenv
// returns for a missing variable.
fs::path tempPath(const std::string& name)
{
    return fs::path(std::getenv("QV_TEST_TMP")) / name;
}

// Taken from QV_SOURCE_DIR, so the result does not depend on the directory the tests are started
// in.
fs::path goldenPath()
{
    return fs::path(std::getenv("QV_SOURCE_DIR")) / "tests/effect/golden/all-items.section";
}

// Goes through a real file so that the exact bytes, line endings included, can be compared. The
// file name is fixed: callers compare the returned strings, and test processes running side by
// side need separate QV_TEST_TMP folders.
std::string saveBody(const Effect::EffectBase& effect)
{
    const fs::path path = tempPath("body.section");
    System::IniFile::Save writer(System::utf8ToWide(path.string()));
    effect.saveIniSectionParameter(writer);
    writer.finish();
    return readText(path);
}

// The body placed under a section header, read back as the project reader would.
class Section {
public:
    // A saved body carries no header of its own, so one is put in front; its name must match the
    // one that get() and set() look up.
    explicit Section(const std::string& body)
    {
        file.loadMemory("[effect]\r\n" + body);
    }
    System::IniFile::SectionRef get() { return file.getSection("effect"); }
    // A value as no file reads it, for the paths that must not trust the reader.
    void set(const std::string& key, const std::string& text) { file.getValue("effect", key).text = text; }

private:
    System::IniFile file;
};

// Takes clones, because the effect's list holds pointers to its live items and would show later
// changes instead of the earlier values.
std::vector<std::unique_ptr<Effect::EffectItem>> snapshot(const Effect::EffectBase& effect)
{
    std::vector<std::unique_ptr<Effect::EffectItem>> result;
    for (const Effect::EffectItem* item : effect.items) {
        result.push_back(item->clone());
    }
    return result;
}

// The size check comes first to keep the index in range. Its ASSERT leaves only this helper, so
// the calling test carries on. Hidden marks are not looked at separately here; tests that care
// about them compare them on their own.
void expectValues(const Effect::EffectBase& effect, const std::vector<std::unique_ptr<Effect::EffectItem>>& values)
{
    ASSERT_EQ(effect.items.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_TRUE(effect.items[i]->equals(*values[i])) << System::wideToUtf8(effect.items[i]->name);
    }
}

// The resource lists are filled before the test body runs, so they are ready when a test
// constructs its first effect.
class EffectSectionTest : public testing::Test {
protected:
    void SetUp() override { TestEffects::fillResourceLists(); }
};

// Compares byte for byte, so a changed key order, escape or line ending shows up here even if the
// reader would accept both forms.
TEST_F(EffectSectionTest, SavedBodyEqualsTheGoldenFile)
{
    AllItems effect;
    TestEffects::changeEveryValue(effect);
    const std::string golden = readText(goldenPath());
    // An empty golden text would let the line-ending loop below pass without checking anything.
    ASSERT_FALSE(golden.empty());
    // The file must not begin with the UTF-8 byte order mark.
    EXPECT_NE(golden.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(saveBody(effect), golden);
    // Every line ends in CR LF.
    for (std::size_t i = 0; i < golden.size(); ++i) {
        // The test for i > 0 comes first, so a line feed at the very start fails the assertion
        // instead of indexing before the string.
        if (golden[i] == '\n') {
            ASSERT_TRUE(i > 0 && golden[i - 1] == '\r') << i;
        }
    }
}

// Checks the reader against values set in code, then saves the loaded effect again. The second
// step also catches a loss that equals() would not notice.
TEST_F(EffectSectionTest, GoldenFileLoadsIntoAFreshInstance)
{
    AllItems original;
    TestEffects::changeEveryValue(original);
    AllItems loaded;
    Section section(readText(goldenPath()));
    loaded.loadIniSectionParameter(section.get());
    EXPECT_TRUE(loaded.disable);
    EXPECT_TRUE(loaded.hide);
    EXPECT_TRUE(loaded.lock);
    ASSERT_EQ(loaded.items.size(), original.items.size());
    // Pairing by index works because both objects are of the same class and so list their items in
    // the same order.
    for (std::size_t i = 0; i < original.items.size(); ++i) {
        SCOPED_TRACE(System::wideToUtf8(original.items[i]->name));
        EXPECT_TRUE(loaded.items[i]->equals(*original.items[i]));
        EXPECT_EQ(loaded.items[i]->hidden, original.items[i]->hidden);
    }
    // The same body again: nothing was lost on the way.
    EXPECT_EQ(saveBody(loaded), readText(goldenPath()));
}

TEST_F(EffectSectionTest, DefaultInstanceWritesNameAndValueLinesOnly)
{
    AllItems effect;
    effect.group.hidden = true;  // a folded label: its ".hide" line but no value line
    const std::string body = saveBody(effect);
    // Searching backwards from position 0 can match only at position 0, so this asks whether the
    // body starts with the name line.
    EXPECT_EQ(body.rfind("effect.name=全項目\r\n", 0), 0u);
    // Flags that are off leave no line at all; a reader therefore has to take a missing flag as
    // off.
    EXPECT_EQ(body.find("effect.disable"), std::string::npos);
    EXPECT_EQ(body.find("display."), std::string::npos);
    EXPECT_EQ(body.find("基本="), std::string::npos);
    EXPECT_EQ(body.find("区切り"), std::string::npos);
    // The leading line break in the pattern makes it match a whole line, not the tail of a longer
    // key.
    EXPECT_NE(body.find("\r\n基本.hide=1\r\n"), std::string::npos);
    EXPECT_NE(body.find("\r\nボタン=\r\n"), std::string::npos);  // a button has a value line, empty
    // First and last match coincide when there is one match or none, and the check for the label's
    // line above has ruled out none.
    EXPECT_EQ(body.find(".hide"), body.rfind(".hide"));  // the label's line is the only one
}

// A missing line means two different things: a missing flag or hide mark is reset to off, while a
// missing value leaves the item as it was. The snapshot is taken after the values are changed, so
// falling back to defaults would fail too.
TEST_F(EffectSectionTest, BodyWithOnlyTheNameClearsFlagsAndHiddenMarksAndKeepsValues)
{
    AllItems effect;
    TestEffects::changeEveryValue(effect);
    const auto before = snapshot(effect);
    Section section("effect.name=全項目\r\n");
    effect.loadIniSectionParameter(section.get());
    EXPECT_FALSE(effect.disable);
    EXPECT_FALSE(effect.hide);
    EXPECT_FALSE(effect.lock);
    for (const Effect::EffectItem* item : effect.items) {
        EXPECT_FALSE(item->hidden) << System::wideToUtf8(item->name);
    }
    expectValues(effect, before);
}

// The text abc is no integer, so the item keeps its 10, yet the hide line right after it still
// applies. In the same way zz leaves X at its default while the colour and YUV lines behind it are
// read.
TEST_F(EffectSectionTest, RejectedValueMidBodyDoesNotStopTheReading)
{
    AllItems effect;
    LogCapture log;
    Section section(
        "effect.name=全項目\r\n"
        "チェック=1\r\n"
        "整数=abc\r\n"
        "整数.hide=1\r\n"
        "X=zz\r\n"
        "文字色=102030\r\n"
        "YUV=BT.709,2\r\n");
    effect.loadIniSectionParameter(section.get());
    EXPECT_TRUE(effect.check.value);
    EXPECT_EQ(effect.integer.value, 10);
    EXPECT_TRUE(effect.integer.hidden);
    EXPECT_EQ(effect.x.toString(), AllItems().x.toString());
    EXPECT_EQ(effect.color.toString(), "102030");
    EXPECT_EQ(effect.yuv.colorSpace, 2);
    EXPECT_EQ(effect.yuv.colorRange, 2);
    std::vector<std::string> warnings;
    for (const auto& line : log.lines) {
        // Log types are told apart by address, so the comparison is with the WARN object itself.
        if (line.type == &System::Log::WARN) {
            EXPECT_EQ(line.source, "Effect::EffectBase::loadIniSectionParameter");
            warnings.push_back(line.message);
        }
    }
    // Comparing whole vectors fixes the number and order of the warnings as well as their text.
    EXPECT_EQ(warnings, (std::vector<std::string>{"invalid stoi argument", "invalid stod argument"}));
}

// A flag that does not read costs only itself: the reading goes on, as for a bad value.
TEST_F(EffectSectionTest, BadFlagTextIsLoggedLeftOffAndTheRestRead)
{
    struct Case {
        const char* body;
        bool disable;
        bool hide;
        bool integerHidden;
    };
    // The first three rows hold one unreadable flag each, placed on a different key, next to lines
    // that must still be read. The last row has only good text and is the control without a
    // warning.
    const Case cases[] = {
        {"effect.disable=x\r\ndisplay.hide=1\r\n整数=5\r\n", false, true, false},
        {"effect.disable=1\r\ndisplay.hide=yes\r\n整数=5\r\n", true, false, false},
        {"整数=5\r\n整数.hide=[1\r\ndisplay.lock=1\r\n", false, false, false},
        {"整数=5\r\n整数.hide=1\r\n", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        AllItems effect;
        // Starting from the opposite of the expected result proves that the load sets the flag. In
        // the first row disable starts as true and must end as false, although its text x was
        // rejected.
        effect.disable = !c.disable;
        effect.hide = !c.hide;
        LogCapture log;
        Section section(std::string("effect.name=全項目\r\n") + c.body);
        effect.loadIniSectionParameter(section.get());
        EXPECT_EQ(effect.disable, c.disable);
        EXPECT_EQ(effect.hide, c.hide);
        EXPECT_EQ(effect.integer.value, 5);
        EXPECT_EQ(effect.integer.hidden, c.integerHidden);
        std::size_t warnings = 0;
        for (const auto& line : log.lines) {
            if (line.type == &System::Log::WARN) {
                EXPECT_EQ(line.source, "Effect::EffectBase::loadIniSectionParameter");
                EXPECT_NE(line.message.find("ini file parameter invalid format(int)."), std::string::npos) << line.message;
                ++warnings;
            }
        }
        // Only the control row expects a hidden integer, so that column also tells which row must
        // log nothing.
        EXPECT_EQ(warnings, c.integerHidden ? 0u : 1u);
    }
}

// A name of 60000 characters makes the path handling fail instead of the text parsing. Both path
// items must keep their defaults, and the integer after them must still arrive.
TEST_F(EffectSectionTest, PathValuesNoFileSystemTakesAreLoggedAndDropped)
{
    AllItems effect;
    LogCapture log;
    const std::string longPath = "%" + std::string(60000, 'a');
    Section section("effect.name=全項目\r\nファイル=" + longPath + "\r\nフォルダ=" + longPath + "\r\n整数=5\r\n");
    effect.loadIniSectionParameter(section.get());
    EXPECT_EQ(effect.file.toString(), AllItems().file.toString());
    EXPECT_EQ(effect.folder.toString(), AllItems().folder.toString());
    EXPECT_EQ(effect.integer.value, 5);
    std::vector<std::string> warnings;
    for (const auto& line : log.lines) {
        if (line.type == &System::Log::WARN) {
            // Only the first line of the message is compared. Without a line break find returns
            // npos, and substr then keeps the whole text.
            warnings.push_back(line.message.substr(0, line.message.find('\n')));
        }
    }
    EXPECT_EQ(warnings, (std::vector<std::string>{"invalid effect parameter.", "invalid effect parameter."}));
}

TEST_F(EffectSectionTest, PresetWritesOnlyCheckedItemsAndNoHideLines)
{
    AllItems effect;
    TestEffects::changeEveryValue(effect);
    Effect::EffectPresetTargetList::Target target;
    // The integer is listed twice, checked and then unchecked, and is still written once: the
    // later entry does not cancel the earlier one. The label is checked but has no value line, so
    // it adds nothing.
    target.items = {{L"整数", true}, {L"テキスト", true}, {L"チェック", false}, {L"整数", false}, {L"基本", true}};
    // The inner block ends the writer's life before the file is read back.
    const fs::path path = tempPath("preset.section");
    {
        System::IniFile::Save writer(System::utf8ToWide(path.string()));
        effect.savePresetSectionParameter(writer, target);
        writer.finish();
    }
    // The effect's own flags are written whatever the target lists. In the text value a line break
    // becomes backslash n and a backslash is doubled, which keeps the value on one line.
    EXPECT_EQ(readText(path),
              "effect.name=全項目\r\neffect.disable=1\r\ndisplay.hide=1\r\ndisplay.lock=1\r\n"
              "整数=5000\r\nテキスト=一行目\\n二行目\\\\終わり\r\n");
}

// Marking an item that the source leaves visible shows that marks are copied in both directions:
// the mark must be cleared here, not merely added where the source has one.
TEST_F(EffectSectionTest, SetItemDataCopiesValuesAndHiddenMarksButNotFlags)
{
    AllItems source;
    TestEffects::changeEveryValue(source);
    AllItems target;
    target.items[1]->hidden = true;  // not hidden in the source
    target.setItemData(source);
    EXPECT_FALSE(target.disable);
    EXPECT_FALSE(target.hide);
    EXPECT_FALSE(target.lock);
    for (std::size_t i = 0; i < source.items.size(); ++i) {
        SCOPED_TRACE(System::wideToUtf8(source.items[i]->name));
        EXPECT_TRUE(target.items[i]->equals(*source.items[i]));
        EXPECT_EQ(target.items[i]->hidden, source.items[i]->hidden);
    }
}

// Same registered name, fewer items.
class ShortAllItems : public Effect::EffectBase {
public:
    // Passing the shared name object gets this class past the type check, so setItemData reaches
    // the comparison of item counts.
    ShortAllItems()
        : EffectBase(TestEffects::allItemsName, Effect::EffectKind::Filter, Effect::EffectMedia::Video)
    {
    }
    std::shared_ptr<EffectBase> create() override { return std::make_shared<ShortAllItems>(); }
    // The item joins the list handed to it. The list belongs to the base class and is therefore
    // constructed before this member.
    Effect::EffectItemCheck check{items, L"チェック", true, true};
};

// Spells the same characters in a name of its own. It also has no items, so the message expected
// from it shows that the type is checked before the count.
class OtherEffect : public Effect::EffectBase {
public:
    OtherEffect() : EffectBase(L"全項目", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<OtherEffect>(); }
};

// One snapshot covers both attempts, since neither may leave a partly copied target behind. FAIL()
// is reached only if setItemData returns without throwing.
TEST_F(EffectSectionTest, SetItemDataRaisesBeforeChangingAnything)
{
    AllItems target;
    const auto before = snapshot(target);
    // Equal characters are not the same type: types are told apart by the name's identity.
    OtherEffect other;
    try {
        target.setItemData(other);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("different effect."));
        EXPECT_THAT(e.what(), testing::HasSubstr("Effect::EffectBase::setItemData"));
    }
    ShortAllItems shorter;
    try {
        target.setItemData(shorter);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("different number of items."));
    }
    expectValues(target, before);
}

// An effect whose item is named like the older format's name key.
class NamedLikeTheKey : public Effect::EffectBase {
public:
    // Uses the same registered name as AllItems, so the old key 旧整数 is tied to its integer item
    // here as well.
    NamedLikeTheKey()
        : EffectBase(TestEffects::allItemsName, Effect::EffectKind::Filter, Effect::EffectMedia::Video)
    {
    }
    std::shared_ptr<EffectBase> create() override { return std::make_shared<NamedLikeTheKey>(); }
    // If the loader took the name key for an item, this value would change from 元 to the name
    // given in the section.
    Effect::EffectItemString nameItem{items, L"_name", L"元"};
    Effect::EffectItemInteger integer{items, L"整数", 10, 0, 4000, true};
};

// The older export, with the effect settings of a fixture installation.
class OlderFormatTest : public EffectSectionTest {
protected:
    // The configuration files are put in place before the service is created, so that it starts
    // with the fixture's effect settings. Overwriting is allowed because copy_file otherwise fails
    // when the target already exists.
    void SetUp() override
    {
        EffectSectionTest::SetUp();
        const fs::path install = TestSupport::makeInstallFolder({"system.conf", "style.conf"});
        fs::copy_file(fs::path(std::getenv("QV_SOURCE_DIR")) / "tests/effect/fixture/effect.conf",
                      install / "effect.conf", fs::copy_options::overwrite_existing);
        settings = std::make_unique<System::Singleton<Setting::SettingService>>();
    }

    // Undoes the process-wide state in reverse, the service first and then the file name
    // variables, so that tests of the plain fixture run without effect settings.
    void TearDown() override
    {
        settings.reset();
        System::FileName::resetVariableList();
    }

    std::unique_ptr<System::Singleton<Setting::SettingService>> settings;
};

// Covers the ways a key can go: 旧整数 is translated and sets 42, チェック is matched by its current
// name, and 消えた項目 and 知らない lead to no item and are passed over.
TEST_F(OlderFormatTest, MigratedKeysLandOnTheirItemsAndOthersAreIgnored)
{
    AllItems effect;
    const auto before = snapshot(effect);
    Section section(
        "_name=全部\r\n"
        "_disable=1\r\n"
        "旧整数=42\r\n"
        "旧色=000000ff0000\r\n"  // no "color_yc" key: six-digit rule, wrong length keeps the colour
        "消えた項目=1\r\n"
        "知らない=1\r\n"
        "チェック=1\r\n");
    effect.loadVnjSectionParameter(section.get());
    EXPECT_TRUE(effect.disable);
    EXPECT_EQ(effect.integer.value, 42);
    EXPECT_TRUE(effect.check.value);
    EXPECT_EQ(effect.color.toString(), "ffffff");
    // Nothing else moved.
    for (std::size_t i = 0; i < effect.items.size(); ++i) {
        // The colour stays in this comparison on purpose: its key does find an item, but the value
        // is refused.
        if (effect.items[i] != &effect.integer && effect.items[i] != &effect.check) {
            EXPECT_TRUE(effect.items[i]->equals(*before[i])) << System::wideToUtf8(effect.items[i]->name);
        }
    }
    EXPECT_EQ(effect.findItemByOldName("旧整数"), &effect.integer);
    EXPECT_EQ(effect.findItemByOldName("消えた項目"), nullptr);
    // This lookup knows old names only. A current name gives null here even though the loader
    // accepts such a key.
    EXPECT_EQ(effect.findItemByOldName("整数"), nullptr);
}

TEST_F(OlderFormatTest, NameKeyIsNeverAnItemAndAFailingKeyIsLogged)
{
    NamedLikeTheKey effect;
    // Set beforehand so that a missing "_disable" line has something to reset.
    effect.disable = true;
    LogCapture log;
    Section section("_name=別名\r\n旧整数=abc\r\n整数=7\r\n");
    effect.loadVnjSectionParameter(section.get());
    EXPECT_FALSE(effect.disable);  // "_disable" missing
    EXPECT_EQ(effect.nameItem.value, L"元");
    // The failing migrated key is reported; the other key is still read.
    EXPECT_EQ(effect.integer.value, 7);
    std::vector<LogCapture::Line> warnings;
    for (const auto& line : log.lines) {
        if (line.type == &System::Log::WARN) {
            warnings.push_back(line);
        }
    }
    // Must be an ASSERT, since the next lines index the first element.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].source, "Effect::EffectBase::loadVnjSectionParameter");
    // The message names the effect and the key as it stands in the section, not the item that the
    // key was translated to.
    EXPECT_EQ(warnings[0].message, "ini file effect parameter invalid. [全項目](旧整数)");
}

// An unreadable flag ends up off, even though it was on before, and is reported under its own key.
TEST_F(OlderFormatTest, BadDisableFlagIsLoggedAndTheOtherKeysRead)
{
    NamedLikeTheKey effect;
    effect.disable = true;
    LogCapture log;
    Section section("_name=別名\r\n_disable=[1\r\n整数=7\r\n");
    effect.loadVnjSectionParameter(section.get());
    EXPECT_FALSE(effect.disable);
    EXPECT_EQ(effect.integer.value, 7);
    std::vector<std::string> warnings;
    for (const auto& line : log.lines) {
        if (line.type == &System::Log::WARN) {
            EXPECT_EQ(line.source, "Effect::EffectBase::loadVnjSectionParameter");
            warnings.push_back(line.message);
        }
    }
    EXPECT_EQ(warnings, (std::vector<std::string>{"ini file effect parameter invalid. [全項目](_disable)"}));
}

// Both loaders must refuse the value through the item itself. Had the carriage return been stored,
// the effect could no longer be saved, so the test goes on to save, load and save again.
TEST_F(OlderFormatTest, ValueThatWouldNotSaveIsLoggedAndTheItemKeepsItsValue)
{
    using namespace std::string_literals;
    struct Case {
        const char* name;
        bool older;
        std::string body;
    };
    // A value ending in a carriage return (no file reads one since a zero byte ends
    // its line, but the item must not trust that).
    const std::vector<Case> cases = {
        {"current", false, "effect.name=全項目\r\n整数=7\r\n"s},
        {"older", true, "_name=全部\r\n整数=7\r\n"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AllItems effect;
        LogCapture log;
        Section section(c.body);
        // Put in after parsing, since the parser would not deliver such a value.
        section.set("文字列", "a\r");
        if (c.older) {
            effect.loadVnjSectionParameter(section.get());
        } else {
            effect.loadIniSectionParameter(section.get());
        }
        // This is the default, still in place. Its equals sign also makes the round trip below
        // check that a value may contain one.
        EXPECT_EQ(effect.string.value, L"a=b");
        EXPECT_EQ(effect.integer.value, 7);
        std::size_t warnings = 0;
        for (const auto& line : log.lines) {
            warnings += line.type == &System::Log::WARN ? 1 : 0;
        }
        EXPECT_EQ(warnings, 1u);
        std::string body;
        ASSERT_NO_THROW(body = saveBody(effect));
        AllItems again;
        Section saved(body);
        again.loadIniSectionParameter(saved.get());
        EXPECT_EQ(saveBody(again), body);
    }
}

// Runs on the plain fixture, where no settings service has been created. The same name finds the
// integer item in the older-format fixture; here the lookup must give null instead of failing.
TEST_F(EffectSectionTest, WithoutEffectSettingsNoOldNameIsFound)
{
    AllItems effect;
    EXPECT_EQ(effect.findItemByOldName("旧整数"), nullptr);
}

}  // namespace

}  // namespace effect_section_test
