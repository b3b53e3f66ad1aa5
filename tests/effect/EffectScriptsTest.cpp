/*
 * Checks how script files become effects and movements: which files are read, which of two equal
 * names wins, and where labels come from. SetUp() lays out combined files, the script folder and
 * its sub-folders, and installs a trust hook that records each question. The tests then start the
 * service and compare orders, script texts, errors and the recorded questions. Calling
 * registerScripts() on a running service acts as a reload, which replaces texts but registers
 * nothing new. What a test adds for the first registration has to be written before start().
 */
#include "effect/EffectService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "RegistryFixture.h"
#include "effect/script/CameraScript.h"
#include "effect/script/ScriptFilter.h"
#include "effect/script/ScriptInput.h"
#include "effect/script/ScriptMovement.h"
#include "effect/item/EffectItemNumber.h"
#include "render/RenderVideoTargetObject.h"

namespace {

class EffectScriptsTest : public RegistryFixture {
protected:
    void SetUp() override
    {
        // The base class goes first, since the lines below already write into its install folder.
        RegistryFixture::SetUp();
        // A line beginning with @ opens a new script in a combined file, so this one holds two
        // effects, Combo and Pack2.
        writeText(install / "script.anm2", "@Combo\r\n-- combined\r\n@Pack2\r\n-- p\r\n");
        writeText(install / "script.tra2", "@CombMove\r\n-- m\r\n");
        // The same name in the newer and the older extension; the .obj2 file is registered first
        // and the .obj file becomes the duplicate.
        writeText(dataPath("Script/a.obj2"), "-- new a\r\n");
        writeText(dataPath("Script/a.obj"), "-- old a\r\n");
        writeText(dataPath("Script/Combo.anm2"), "-- from folder\r\n");
        // Named like the built-in text input, which is registered before the scripts and therefore
        // keeps the name.
        writeText(dataPath("Script/テキスト.anm2"), "-- clash\r\n");
        writeText(dataPath("Script/u.anm2"), "-- not trusted\r\n");
        writeText(dataPath("Script/m.tra2"), "-- move\r\n");
        writeText(dataPath("Script/Sub/s.anm2"), "-- sub\r\n");
        // Two levels below the script folder, where files are no longer picked up.
        writeText(dataPath("Script/Sub/Deep/d.anm2"), "-- too deep\r\n");
        writeText(dataPath("Script/.hidden/h.anm2"), "-- hidden\r\n");
        writeText(dataPath("Script/Sub2/t.cam2"), "-- camera\r\n");
        auto& hooks = Effect::effectHooks();
        // Records the question before answering, so refused files appear in the list too. Only
        // u.anm2 is refused. Files directly in the script folder come with an empty folder name,
        // hence entries such as "/a.obj2".
        hooks.checkTrust = [this](const std::wstring& file, const std::wstring& folder, int type) {
            trustAsked.emplace_back(System::wideToUtf8(folder) + "/" + System::wideToUtf8(file), type);
            return file != L"u.anm2";
        };
        hooks.moduleTypeLabel = [](int type) { return L"種類" + std::to_wstring(type); };
    }

    // Gives the script behind an effect and throws if the effect is not a script. findEffect()
    // raises for an unknown name, so a wrong name fails the test with a message. The reference
    // points into an object held by the service.
    static const Effect::ScriptResource& script(Effect::EffectService& service, const wchar_t* name)
    {
        auto* effect = dynamic_cast<Effect::ScriptEffect*>(service.findEffect(name).prototype.get());
        if (effect == nullptr) {
            throw std::runtime_error("not a script");
        }
        return *effect->getScriptResource();
    }

    // Folder, file name and type of each trust question, in the order asked.
    std::vector<std::pair<std::string, int>> trustAsked;
};

TEST_F(EffectScriptsTest, RegistrationFollowsThePrecedenceAndConsumesOrders)
{
    Effect::EffectService& service = start();
    // The filter object has the highest order among the built-ins, so the scripts are numbered
    // from the next one on.
    const int base = service.findEffect(L"フィルタオブジェクト").order + 1;

    EXPECT_EQ(service.findEffect(L"Combo").order, base);
    EXPECT_EQ(service.findEffect(L"Pack2").order, base + 1);
    EXPECT_EQ(service.findMovement(L"CombMove").order, base + 2);
    EXPECT_EQ(service.findEffect(L"a").order, base + 3);
    // Combo.anm2 (+4) and テキスト.anm2 (+5) are duplicates, u.anm2 is untrusted.
    EXPECT_EQ(service.findMovement(L"m").order, base + 6);
    // a.obj (+7) is a duplicate of a.obj2; then the sub-folders in name order.
    EXPECT_EQ(service.findEffect(L"s").order, base + 8);
    EXPECT_EQ(service.findEffect(L"t").order, base + 9);
    EXPECT_EQ(service.getRegistrationCount(), base + 10);

    const std::vector<std::wstring> expectedErrors = {
        L"Failed to register effect. [Combo]\n\nDuplicate effects with the same key exist.",
        L"Failed to register effect. [テキスト]\n\nDuplicate effects with the same key exist.",
        L"Failed to register effect. [a]\n\nDuplicate effects with the same key exist.",
    };
    // The errors come in registration order. The untrusted file adds none, so it is left out
    // silently.
    EXPECT_EQ(errors, expectedErrors);

    // The first registration wins: the combined file's Combo, the newer a, the built-in text input.
    EXPECT_EQ(script(service, L"Combo").text, "-- combined\r\n");
    EXPECT_EQ(script(service, L"a").text, "-- new a\r\n");
    EXPECT_FALSE(script(service, L"a").lua);
    // The extension decides the class: .obj2 makes an input effect and .cam2 a camera script.
    EXPECT_NE(dynamic_cast<Effect::ScriptInput*>(service.findEffect(L"a").prototype.get()), nullptr);
    EXPECT_NE(dynamic_cast<Effect::CameraScript*>(service.findEffect(L"t").prototype.get()), nullptr);
    EXPECT_EQ(service.findEffect(L"テキスト").prototype.get(), Effect::EffectService::getTextPrototype());

    // None of these was registered: u is untrusted, d lies too deep and h is in a hidden folder.
    EXPECT_EQ(service.createEffect(L"u"), nullptr);
    EXPECT_EQ(service.createEffect(L"d"), nullptr);
    EXPECT_EQ(service.createEffect(L"h"), nullptr);

    // Sub-folder scripts are labelled by their folder; the others keep their category.
    EXPECT_EQ(service.findEffect(L"s").label, L"Sub");
    EXPECT_EQ(service.findEffect(L"t").label, L"Sub2");
    EXPECT_EQ(service.findEffect(L"a").label, L"カスタムオブジェクト");
    EXPECT_EQ(service.findEffect(L"Combo").label, L"アニメーション効果");
    EXPECT_EQ(service.findMovement(L"m").label, L"");

    // Trust is asked for every file of the folder tree, never for the combined files.
    const std::vector<std::pair<std::string, int>> expectedTrust = {
        {"/a.obj2", 2}, {"/Combo.anm2", 2}, {"/u.anm2", 2}, {"/テキスト.anm2", 2}, {"/m.tra2", 2},
        {"/a.obj", 2},  {"Sub/s.anm2", 2},  {"Sub2/t.cam2", 2},
    };
    EXPECT_EQ(trustAsked, expectedTrust);
}

TEST_F(EffectScriptsTest, ScriptMovementsCarryTheirTextAndWarnWithoutAnEngine)
{
    Effect::EffectService& service = start();
    auto* movement = dynamic_cast<Effect::ScriptMovement*>(service.findMovement(L"m").movement.get());
    ASSERT_NE(movement, nullptr);
    EXPECT_EQ(movement->scriptText, "-- move\r\n");
    EXPECT_EQ(movement->folder, System::FileName::expandedPath(L"%Script%"));
    EXPECT_EQ(std::wstring(movement->name), L"m");
    EXPECT_EQ(movement->listed, 1);

    std::vector<Effect::EffectItem*> owner;
    Effect::EffectItemNumber item(owner, L"X", 0.0, -100.0, 100.0, 1.0);
    Render::RenderVideoTargetObject view;
    // No run hook here: the failure is logged and the value is 0.
    EXPECT_EQ(movement->getValue(item, view.sectionTime, view), 0.0);
    EXPECT_EQ(log.count("WARN|Effect::ScriptMovement::getValue|script exception: no script engine"), 1);
}

TEST_F(EffectScriptsTest, ModuleRowsListTheScriptsOfTheScriptFolderOnly)
{
    Effect::EffectService& service = start();
    std::vector<std::string> rows;
    for (const Effect::ModuleInfo& row : service.getModuleInfoList()) {
        rows.push_back(System::wideToUtf8(row.name) + " " + System::wideToUtf8(row.typeLabel) + " "
                       + std::to_string(row.type));
    }
    // Rows are grouped by type and not by registration order: s comes first although a was
    // registered before it. Combo and Pack2 come from the combined file and are absent, and so are
    // the refused and duplicate files.
    const std::vector<std::string> expected = {"s 種類1 1", "a 種類2 2", "t 種類3 3", "m 種類4 4"};
    EXPECT_EQ(rows, expected);
}

TEST_F(EffectScriptsTest, AReloadReplacesScriptTextsOnly)
{
    Effect::EffectService& service = start();
    // Both counts are taken after the first registration, so the last two checks show that the
    // reload uses no numbers and repeats no duplicate errors.
    const int count = service.getRegistrationCount();
    const std::size_t errorCount = errors.size();
    writeText(dataPath("Script/a.obj2"), "-- newer a\r\n");
    writeText(dataPath("Script/m.tra2"), "-- moved\r\n");
    writeText(dataPath("Script/n.anm2"), "-- new file\r\n");
    writeText(dataPath("Script/Combo.anm2"), "-- folder again\r\n");
    writeText(dataPath("Script/Sub/s.anm2"), "-- sub again\r\n");

    // The scripts are registered already, so this second call works as a reload.
    service.registerScripts();
    EXPECT_EQ(script(service, L"a").text, "-- newer a\r\n");
    EXPECT_EQ(script(service, L"s").text, "-- sub again\r\n");
    EXPECT_EQ(dynamic_cast<Effect::ScriptMovement&>(*service.findMovement(L"m").movement).scriptText,
              "-- moved\r\n");
    // Files that lost a duplicate do not overwrite the winner.
    EXPECT_EQ(script(service, L"Combo").text, "-- combined\r\n");
    // The built-in text input is a script effect too, with an empty text. It would hold "-- clash"
    // if the folder's file had overwritten it.
    EXPECT_EQ(script(service, L"テキスト").text, "");
    EXPECT_EQ(service.createEffect(L"n"), nullptr);
    EXPECT_EQ(service.getRegistrationCount(), count);
    EXPECT_EQ(errors.size(), errorCount);
}

TEST_F(EffectScriptsTest, AStoredSectionKeepsItsLabelAtTheNextStart)
{
    start();
    stop();
    std::string store = readText(data / "quelmo2.ini");
    // The search begins at the section of s, because "label=Sub" is also the beginning of the
    // "label=Sub2" that belongs to t.
    const std::size_t at = store.find("[Effect.s]");
    ASSERT_NE(at, std::string::npos);
    const std::size_t label = store.find("label=Sub", at);
    ASSERT_NE(label, std::string::npos);
    store.replace(label, 9, "label=Mine");
    writeText(data / "quelmo2.ini", store);

    Effect::EffectService& service = start();
    EXPECT_TRUE(service.findEffect(L"s").hadStoredSection());
    EXPECT_EQ(service.findEffect(L"s").label, L"Mine");
    // The label of t was not edited, so it must come out as before.
    EXPECT_EQ(service.findEffect(L"t").label, L"Sub2");
}

TEST_F(EffectScriptsTest, PackFilesOlderFilesAndHeaderLabelsRegisterAsTheirScriptsSay)
{
    std::vector<std::string> engines;
    // Notes the tag of each request and offers no engine, so the scripts must register without
    // one.
    Effect::effectHooks().findScriptEngine = [&engines](const char* tag) -> std::shared_ptr<Plugin::ScriptPlugin> {
        engines.push_back(tag != nullptr ? tag : "(default)");
        return nullptr;
    };
    // The leading @ in the file name marks a pack, whose scripts are named after both parts, as in
    // "Blur@fx". Text before the first @ line is dropped, and so is "lost", because the @ line
    // above it has no name.
    writeText(dataPath("Script/@fx.anm2"), "lead text\r\n@Blur\r\n--track0:Move,0,100,20\r\n@ \r\nlost\r\n");
    // "古い" in CP932, behind a CP932 "--label".
    writeText(dataPath("Script/old.anm"), "--track0:\x8c\xc3\x82\xa2,0,1,0\r\n");
    writeText(dataPath("Script/Sub/labelled.anm2"), "--label:Mine\r\n");
    Effect::EffectService& service = start();

    EXPECT_EQ(service.createEffect(L"Blur"), nullptr);
    EXPECT_EQ(std::wstring(service.findEffect(L"Blur@fx").prototype->category), L"アニメーション効果");
    const Effect::ScriptResource& blur = script(service, L"Blur@fx");
    EXPECT_EQ(blur.text, "--track0:Move,0,100,20\r\n");
    EXPECT_FALSE(blur.lua);
    ASSERT_EQ(blur.templates.size(), 1u);
    EXPECT_EQ(blur.templates[0]->first, "track0");

    const Effect::ScriptResource& old = script(service, L"old");
    // The older .anm file is converted from CP932, so its track name arrives as UTF-8.
    EXPECT_EQ(old.text, "--track0:古い,0,1,0\r\n");
    EXPECT_TRUE(old.lua);
    ASSERT_EQ(old.templates.size(), 1u);
    EXPECT_EQ(old.templates[0]->second->name, L"古い");

    // A label in the script's own header wins over the folder name; s, in the same folder, has
    // none and is labelled Sub.
    EXPECT_EQ(service.findEffect(L"labelled").label, L"Mine");
    EXPECT_EQ(service.findEffect(L"s").label, L"Sub");
    EXPECT_NE(std::find(engines.begin(), engines.end(), "lua"), engines.end());
}

}  // namespace

namespace {

TEST_F(EffectScriptsTest, MovementHeadersAreReadOnceAndTheirLabelFillsOnlyAnUnsavedOne)
{
    writeText(dataPath("Script/m.tra2"), "--label:曲線\r\n--param:間隔,15\r\n--speed:1,0\r\nreturn 0\r\n");
    writeText(dataPath("Script/Sub/n.tra2"), "--label:ヘッダ\r\n--twopoint\r\n");
    Effect::EffectService& service = start();
    // The same movement object stays in place through the reload, so this reference is used before
    // and after it.
    auto& m = dynamic_cast<Effect::ScriptMovement&>(*service.findMovement(L"m").movement);
    EXPECT_EQ(service.findMovement(L"m").label, L"曲線");
    // The header's label wins over the folder's while the user has saved none.
    EXPECT_EQ(service.findMovement(L"n").label, L"ヘッダ");
    EXPECT_EQ(m.paramNames, std::vector<std::wstring>{L"間隔"});
    EXPECT_EQ(m.defaultParams, std::vector<double>{15.0});
    // The two values of "--speed:1,0" go to acceleration and deceleration in that order.
    EXPECT_EQ(m.accelerateOption, 1);
    EXPECT_EQ(m.decelerateOption, 0);
    EXPECT_EQ(service.findMovement(L"n").movement->wholeObjectOption, 2);

    // A reload takes the new text only; the header read at registration stays.
    writeText(dataPath("Script/m.tra2"), "--label:別\r\n--param:他,1\r\n--twopoint\r\nreturn 1\r\n");
    service.registerScripts();
    EXPECT_EQ(m.scriptText, "--label:別\r\n--param:他,1\r\n--twopoint\r\nreturn 1\r\n");
    EXPECT_EQ(m.paramNames, std::vector<std::wstring>{L"間隔"});
    // Stays at 0 although the new text says --twopoint; the same line gave n the value 2 when it
    // was registered.
    EXPECT_EQ(m.wholeObjectOption, 0);
    EXPECT_EQ(service.findMovement(L"m").label, L"曲線");

    // Once saved, a label is the user's: the header does not overwrite it at the next start.
    stop();
    std::string store = readText(data / "quelmo2.ini");
    // Only n was registered with this label, so the search needs no section header first.
    const std::size_t at = store.find("label=ヘッダ");
    ASSERT_NE(at, std::string::npos);
    // The length is computed because the label takes several bytes per character in UTF-8.
    store.replace(at, std::string("label=ヘッダ").size(), "label=Mine");
    writeText(data / "quelmo2.ini", store);
    Effect::EffectService& again = start();
    EXPECT_EQ(again.findMovement(L"n").label, L"Mine");
}

}  // namespace
