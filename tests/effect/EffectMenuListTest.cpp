/*
 * Checks which effects and aliases the service lists for a menu kind and media, in what order, and
 * how stored settings and alias files shape the entries. The fixture starts a service, registers
 * test effects A to H, then writes alias files and reloads them, because aliases take their
 * classification from the effects they name. Listings are compared as one string of names, cut
 * down to those the test owns. The stored-settings test runs the service once, edits the ini text
 * while it is stopped and looks at the result of the next start.
 */
#include "effect/EffectService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "RegistryFixture.h"
#include "TestEffects.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/Text.h"
#include "effect/AliasDefine.h"

namespace {

namespace EffectKind = Effect::EffectKind;
namespace EffectMedia = Effect::EffectMedia;

class EffectMenuListTest : public RegistryFixture {
protected:
    // Eight effects and three aliases, each of a kind, media and filter-object mark
    // that the four conditions of the listing treat differently.
    Effect::EffectService& startWithDefinitions()
    {
        Effect::EffectService& service = start();
        add(service, L"A", EffectKind::Input, EffectMedia::Video, false);
        add(service, L"B", EffectKind::Output, EffectMedia::Audio, false);
        add(service, L"C", EffectKind::Filter, EffectMedia::Video, true);
        add(service, L"D", EffectKind::Filter, EffectMedia::Audio, false);
        add(service, L"E", EffectKind::Control, EffectMedia::VideoAudio, true, EffectMedia::None);
        add(service, L"F", EffectKind::Control, EffectMedia::Video, false);
        // G is built by hand because add() has no parameter for a default input. The rows for kind
        // 200 expect G but not B, the other Output effect, which has no default input.
        RegistryTest::Shape g;
        g.name = L"G";
        g.kind = EffectKind::Output;
        // findEffect() raises for a name that is not registered, so A has to be added before this
        // line.
        g.defaultInput = &service.findEffect(L"A");
        service.registerEffect<RegistryTest::Sample>(g);
        add(service, L"H", EffectKind::Filter, EffectMedia::Camera, false);
        // oa's first effect is C (filter object), ea's is D; ob names no effect.
        // Registered after the effects, as start-up does.
        writeText(dataPath("Alias/oa.object"), "[Object]\r\nframe=0,10\r\n[Object.0]\r\neffect.name=C\r\n");
        // With no effect name to classify it, ob is expected only where the media argument is 0:
        // under kinds 0, 100 and 200.
        writeText(dataPath("Alias/ob.object"), "[Object]\r\nframe=0,10\r\n");
        writeText(dataPath("Alias/ea.effect"), "[Effect.0]\r\neffect.name=D\r\n");
        // start() has already read the alias folder, so files written after it are picked up only
        // by this call.
        service.reloadAlias();
        return service;
    }

    // E is the one effect that passes a filterMedia of its own; the others hand the default 0xFF
    // to the shape.
    static void add(Effect::EffectService& service, const wchar_t* name, std::uint8_t kind, std::uint8_t media,
                    bool filterObject, std::uint8_t filterMedia = 0xFF)
    {
        RegistryTest::Shape shape;
        shape.name = name;
        shape.kind = kind;
        shape.media = media;
        shape.filterObject = filterObject;
        shape.filterMedia = filterMedia;
        service.registerEffect<RegistryTest::Sample>(shape);
    }

    // The listed names among the test definitions, in list order.
    static std::string listed(Effect::EffectService& service, std::uint8_t kind, std::uint8_t media)
    {
        // A definition added to startWithDefinitions() needs its name here as well; without it the
        // listing would leave the new name out unnoticed.
        static const std::set<std::wstring> ours = {L"A", L"B", L"C", L"D", L"E", L"F",
                                                    L"G", L"H", L"oa", L"ob", L"ea"};
        std::string text;
        for (Effect::EffectMenuDefine* define : service.getEffectMenuList(kind, media)) {
            if (ours.count(define->getName()) != 0) {
                text += (text.empty() ? "" : " ") + System::wideToUtf8(define->getName());
            }
        }
        return text;
    }
};

TEST_F(EffectMenuListTest, KindsAndMediaCrossedOverDefinitionsAndAliases)
{
    // One menu kind with the names expected for the media arguments 0 to 3. An empty string means
    // that none of the test's names is listed.
    struct Case {
        std::uint8_t kind;
        const char* media0;
        const char* media1;
        const char* media2;
        const char* media3;
    };
    // Worked out from the four conditions: not hidden, kind, media fit (menu media as
    // host), filter-object mark. Media 5 lists nothing for any kind.
    const Case cases[] = {
        {0, "A B C D E F G H oa ob ea", "A C E F G oa", "B D E ea", "A B C D E F G oa ea"},
        {1, "A", "A", "", "A"},
        {2, "B G", "G", "B", "B G"},
        {4, "E", "E", "E", "E"},
        {200, "A F G ob", "A F G", "", "A F G"},
        {201, "C D H ea", "C", "D ea", "C D ea"},
        {202, "C E oa", "C E oa", "E", "C E oa"},
        {203, "C", "C", "", "C"},
    };
    Effect::EffectService& service = startWithDefinitions();
    for (const Case& c : cases) {
        // Without the cast the uint8_t would be printed as a character instead of a number.
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_EQ(listed(service, c.kind, 0), c.media0);
        EXPECT_EQ(listed(service, c.kind, 1), c.media1);
        EXPECT_EQ(listed(service, c.kind, 2), c.media2);
        EXPECT_EQ(listed(service, c.kind, 3), c.media3);
        EXPECT_TRUE(service.getEffectMenuList(c.kind, 5).empty());
    }
    // Kind 100 and 101 menus take their aliases only.
    EXPECT_EQ(listed(service, 100, 0), "oa ob");
    EXPECT_EQ(listed(service, 101, 0), "ea");
}

TEST_F(EffectMenuListTest, BuiltinsComeInCatalogueOrderAheadOfScriptsAndTheFilterObjectIsInNoMenu)
{
    // Written before start(), since the check on all.back() needs the script to be registered by
    // then.
    writeText(dataPath("Script/zz.anm2"), "-- script\r\n");
    Effect::EffectService& service = start();
    const std::vector<Effect::EffectMenuDefine*> all = service.getEffectMenuList(0, 0);
    // Built from the service's own effect list, so a new built-in does not break the test. The
    // comparison is by pointer: the menu has to hand out the same entries in the same order, not
    // copies of them.
    std::vector<Effect::EffectMenuDefine*> expected;
    for (Effect::EffectMenuDefine* define : service.getEffectList()) {
        if (define->getName() != L"フィルタオブジェクト") {
            expected.push_back(define);
        }
    }
    EXPECT_EQ(all, expected);
    // front() and back() are undefined on an empty vector, so the test has to end here in that
    // case.
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back()->getName(), L"zz");
    EXPECT_EQ(all.front()->getName(), L"動画ファイル");
    for (std::uint8_t kind : {0, 1, 2, 3, 4, 200, 201, 202, 203}) {
        for (std::uint8_t media : {0, 1, 2, 3}) {
            for (Effect::EffectMenuDefine* define : service.getEffectMenuList(kind, media)) {
                EXPECT_NE(define->getName(), L"フィルタオブジェクト");
            }
        }
    }
}

TEST_F(EffectMenuListTest, StoredSectionsAfterOneRunAndEditedValuesAtTheNextStart)
{
    start();
    stop();
    // A separate IniFile reads the file from disk after stop(), so the checks see what was really
    // stored and not the service's memory.
    System::IniFile store;
    store.loadFile((data / "quelmo2.ini").wstring());
    for (const char* section : {"Movement.移動無し", "Movement.移動量指定", "Effect.テキスト",
                                "Effect.時間制御(オブジェクト)", "Effect.フィルタオブジェクト"}) {
        SCOPED_TRACE(section);
        ASSERT_TRUE(store.hasSection(section));
        auto ref = store.getSection(section);
        // Counting the key tells a stored entry from an absent one whatever its value is.
        EXPECT_EQ(ref.map().count("label"), 1u);
        EXPECT_EQ(ref.map().count("order"), 1u);
        EXPECT_EQ(ref.map().count("hide"), 1u);
    }
    // 移動量指定 is the last of the eleven movements, and these are numbered from 0.
    EXPECT_EQ(store.getSection("Movement.移動量指定").findValue("order").text, "10");
    EXPECT_EQ(store.getSection("Effect.時間制御(オブジェクト)").findValue("label").text, "オブジェクト制御");
    EXPECT_EQ(store.getSection("Effect.テキスト").findValue("hide").text, "0");

    // The user moves the time control first and the random movement ahead of the rest.
    std::string text = readText(data / "quelmo2.ini");
    // The search for the key starts at the section header, because the same key occurs in every
    // section checked above. It does not stop at the next header, so the section must really hold
    // the key. A failing ASSERT leaves only this lambda, not the test.
    const auto replace = [&](const std::string& section, const std::string& from, const std::string& to) {
        const std::size_t at = text.find("[" + section + "]");
        ASSERT_NE(at, std::string::npos);
        const std::size_t key = text.find(from, at);
        ASSERT_NE(key, std::string::npos);
        text.replace(key, from.size(), to);
    };
    // The old number is not known here, so it is pushed onto a dummy key: "order=N" becomes
    // "order=-5" followed by "x=N".
    replace("Effect.時間制御(オブジェクト)", "order=", "order=-5\r\nx=");
    // The backslash must come back unchanged when the label is read at the next start.
    replace("Effect.時間制御(オブジェクト)", "label=オブジェクト制御", "label=私の\\制御");
    // Movements count from 0, so -1 puts this one first and leaves 移動無し, still at 0, in second
    // place.
    replace("Movement.ランダム移動", "order=", "order=-1\r\nx=");
    writeText(data / "quelmo2.ini", text);

    Effect::EffectService& service = start();
    const auto menu = service.getEffectMenuList(0, 0);
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu.front()->getName(), L"時間制御(オブジェクト)");
    EXPECT_EQ(menu.front()->label, L"私の\\制御");
    const auto movements = service.getMovementList();
    ASSERT_FALSE(movements.empty());
    EXPECT_EQ(movements.front()->getName(), L"ランダム移動");
    EXPECT_EQ(movements[1]->getName(), L"移動無し");
}

TEST_F(EffectMenuListTest, AliasFilesTakeTheFirstSectionWithEntries)
{
    // The last four fields are what the alias must answer once its file has been read.
    struct Case {
        const char* file;
        const char* text;
        std::uint8_t kind;
        std::uint8_t media;
        std::uint8_t filterMedia;
        bool filterObject;
    };
    // Each section names another effect, so the values tell which section was read.
    const Case cases[] = {
        {"t1.effect", "[Object.0]\r\neffect.name=D\r\n[Effect.0]\r\neffect.name=C\r\n", 101, 1, 1, true},
        {"t2.object", "[0.0]\r\neffect.name=D\r\n[Object.0]\r\neffect.name=E\r\n", 100, 3, 5, true},
        {"t3.object", "[0]\r\nlayer=1\r\n[0.0]\r\neffect.name=D\r\n", 100, 2, 2, false},
        {"t4.object", "[Effect.0]\r\n[Object.0]\r\neffect.name=H\r\n", 100, 4, 4, false},
        {"t5.effect", "[Effect.0]\r\nname=D\r\n[Object.0]\r\neffect.name=C\r\n", 101, 0, 0, false},
        {"t6.effect", "[Effect.0]\r\neffect.name=無い効果\r\n[Object.0]\r\neffect.name=C\r\n", 101, 0, 0, false},
        {"t7.object", "", 100, 0, 0, false},
        {"t8.x.object", "[Object.0]\r\neffect.name=C\r\n", 100, 1, 1, true},
    };
    for (const Case& c : cases) {
        writeText(dataPath(std::string("Alias/") + c.file), c.text);
    }
    // The files may be written before C, D, E and H exist, because startWithDefinitions() reloads
    // the aliases after registering the effects.
    Effect::EffectService& service = startWithDefinitions();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = c.file;
        // Split at the last dot, so "t8.x.object" gives the name "t8.x" and the extension
        // "object".
        const std::string extension = file.substr(file.rfind('.') + 1);
        const std::wstring name = System::utf8ToWide(file.substr(0, file.rfind('.')));
        Effect::AliasDefine* alias = nullptr;
        for (const auto& candidate : service.getAliases()) {
            // The name alone does not identify an alias, since an object and an effect alias may
            // share it.
            if (candidate->aliasName == name && candidate->extension == System::utf8ToWide(extension)) {
                alias = candidate.get();
            }
        }
        ASSERT_NE(alias, nullptr);
        // The extension comes before the name, as in "Effect.object.t8.x", which keeps aliases of
        // the same name in separate sections.
        EXPECT_EQ(alias->sectionName, "Effect." + extension + "." + System::wideToUtf8(name));
        EXPECT_EQ(alias->getName(), name);
        EXPECT_EQ(alias->getDisplayName(), name);
        EXPECT_EQ(alias->getKind(), c.kind);
        EXPECT_EQ(alias->getFilterMedia(), c.filterMedia);
        EXPECT_EQ(alias->isFilterObject(), c.filterObject);
        EXPECT_EQ(alias->getMedia(), c.media);
        EXPECT_FALSE(alias->isHiddenFromMenus());
        EXPECT_EQ(alias->getFilePath(), System::FileName::expandedPath(L"%Alias%/" + name + L"." +
                                                                       System::utf8ToWide(extension)));
    }
    // Filter-object entries: an object alias in the object menu, an effect alias among the filters of one.
    const auto names = [&](std::uint8_t kind) {
        std::string text;
        for (Effect::EffectMenuDefine* define : service.getEffectMenuList(kind, 0)) {
            const std::string name = System::wideToUtf8(define->getName());
            if (name.rfind("t", 0) == 0) {
                text += (text.empty() ? "" : " ") + name;
            }
        }
        return text;
    };
    EXPECT_EQ(names(Effect::MenuKind::FilterObject), "t2 t8.x");
    EXPECT_EQ(names(Effect::MenuKind::FilterOfFilterObject), "t1");
    // The plain filter menu takes effect aliases with or without the mark, so t5 and t6 appear
    // although neither found its effect.
    EXPECT_EQ(names(Effect::MenuKind::Filter), "t1 t5 t6");
}

TEST_F(EffectMenuListTest, AliasesReadTheirFirstEffectLazilyAndKeepTheirOwnSections)
{
    writeText(dataPath("Alias/x.object"), "[0]\r\nlayer=1\r\n[0.0]\r\neffect.name=テキスト\r\n");
    // Shares the name x with the object alias above, so only the extension can tell the two apart.
    writeText(dataPath("Alias/x.effect"), "[Effect.0]\r\neffect.name=時間制御(オブジェクト)\r\n");
    writeText(dataPath("Alias/a.b.object"), "[Object.0]\r\neffect.name=無い効果\r\n");
    Effect::EffectService& service = start();
    // The indices below rest on the list order: a.b before x, and the object alias x before the
    // effect alias x. After the reload at the end the list is fetched again instead of using this
    // reference.
    const auto& aliases = service.getAliases();
    ASSERT_EQ(aliases.size(), 3u);
    EXPECT_EQ(aliases[0]->aliasName, L"a.b");
    EXPECT_EQ(aliases[1]->aliasName, L"x");
    EXPECT_EQ(aliases[1]->sectionName, "Effect.object.x");
    EXPECT_EQ(aliases[2]->sectionName, "Effect.effect.x");
    EXPECT_EQ(aliases[1]->order + 1, aliases[2]->order);

    // Reading the field loads nothing, so it is still 0. This check has to stay ahead of
    // getMedia(), which reads the alias file.
    EXPECT_EQ(aliases[1]->media, 0);
    EXPECT_EQ(aliases[1]->getMedia(), EffectMedia::Video);
    EXPECT_EQ(aliases[2]->getFilterMedia(), EffectMedia::None);
    // A broken alias stays unclassified and is read again on the next query.
    writeText(dataPath("Alias/a.b.object"), "[Object.0]\r\neffect.name=テキスト\r\n");
    EXPECT_EQ(aliases[0]->getMedia(), EffectMedia::Video);

    // The label goes to the first alias of that name: the object alias.
    service.setAliasLabel(L"x", L"いつもの");
    EXPECT_EQ(aliases[1]->label, L"いつもの");
    EXPECT_EQ(aliases[2]->label, L"");
    const auto labels = service.getAliasLabelList();
    EXPECT_EQ(std::count(labels.begin(), labels.end(), L"いつもの"), 1);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), L"オブジェクト制御"), 1);
    // aliases[2] still has an empty label, and this must not become an entry of the label list.
    EXPECT_EQ(std::count(labels.begin(), labels.end(), L""), 0);
    // One line for each of the three alias files. The count has to be taken before the next
    // reload.
    EXPECT_EQ(messagesFrom("Effect::EffectService::reloadAlias").size(), 3u);

    // Reloading keeps the chosen label through the store.
    service.reloadAlias();
    EXPECT_EQ(service.getAliases()[1]->label, L"いつもの");
}

}  // namespace
