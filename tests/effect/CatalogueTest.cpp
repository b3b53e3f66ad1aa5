#include "effect/EffectService.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "RegistryFixture.h"
#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "effect/EffectEvent.h"
#include "effect/item/EffectItemFontSelect.h"
#include "effect/FontFamilyList.h"
#include "render/RenderAudioTargetObject.h"
#include "render/RenderVideoTargetObject.h"

namespace {

struct Row {
    int position = 0;
    std::string className;
    std::string name;
    int kind = 0;
    int media = 0;
    int filterMedia = 0;
    std::string category;
    std::string flags;
};

struct Catalogue {
    std::vector<Row> rows;
    // Section body (lines without their CR LF) by effect name.
    std::map<std::string, std::vector<std::string>> bodies;
};

Catalogue readCatalogue()
{
    Catalogue catalogue;
    std::ifstream in(std::string(std::getenv("QV_SOURCE_DIR")) + "/tests/effect/data/catalogue.txt");
    std::string line;
    std::vector<std::string>* body = nullptr;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (line.rfind("== ", 0) == 0) {
            body = &catalogue.bodies[line.substr(3)];
            continue;
        }
        if (body != nullptr) {
            body->push_back(line);
            continue;
        }
        const auto fields = System::split(line, '|');
        if (fields.size() != 8) {
            throw std::runtime_error("bad catalogue line: " + line);
        }
        catalogue.rows.push_back({std::stoi(fields[0]), fields[1], fields[2], std::stoi(fields[3]),
                                  std::stoi(fields[4]), std::stoi(fields[5]), fields[6], fields[7]});
    }
    return catalogue;
}

std::string flagsOf(const Effect::EffectBase& effect)
{
    return std::string(effect.filterObject ? "F" : "") + (effect.sceneChange ? "S" : "")
           + (effect.extendedColor ? "X" : "");
}

std::vector<std::string> bodyLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = text.find("\r\n");
    while (start != std::string::npos && start + 2 < text.size()) {
        const std::size_t end = text.find("\r\n", start + 2);
        lines.push_back(text.substr(start + 2, end - start - 2));
        start = end;
    }
    return lines;
}

class CatalogueTest : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        // Font items write a family name: the same families on every machine.
        Effect::FontFamilyList::setNames({L"Noto Sans", L"Noto Sans CJK JP"});
        Effect::EffectItemFontSelect::resetFontList();
    }
};

TEST_F(CatalogueTest, TheFixtureHoldsTheWholeTable)
{
    const Catalogue catalogue = readCatalogue();
    ASSERT_EQ(catalogue.rows.size(), 87u);
    std::map<int, int> kinds;
    int filterObjects = 0;
    for (std::size_t i = 0; i < catalogue.rows.size(); ++i) {
        EXPECT_EQ(catalogue.rows[i].position, static_cast<int>(i + 1));
        ++kinds[catalogue.rows[i].kind];
        filterObjects += catalogue.rows[i].flags.find('F') != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(kinds[1], 12);
    EXPECT_EQ(kinds[2], 6);
    EXPECT_EQ(kinds[3], 62);
    EXPECT_EQ(kinds[4], 7);
    EXPECT_EQ(filterObjects, 36);
}

// Every registered built-in against its row, in registration order, with its section body.
TEST_F(CatalogueTest, EveryRegisteredBuiltinMatchesItsRowAndBody)
{
    const Catalogue catalogue = readCatalogue();
    std::map<std::string, const Row*> byName;
    for (const Row& row : catalogue.rows) {
        byName[row.name] = &row;
    }
    Effect::EffectService& service = start();
    const std::vector<Effect::EffectMenuDefine*> builtins = service.getEffectList();
    ASSERT_FALSE(builtins.empty());
    int lastPosition = 0;
    for (std::size_t i = 0; i < builtins.size(); ++i) {
        auto& define = dynamic_cast<Effect::EffectDefine&>(*builtins[i]);
        const std::string name = System::wideToUtf8(define.getName());
        SCOPED_TRACE(name);
        const auto found = byName.find(name);
        ASSERT_NE(found, byName.end()) << "not a built-in of the catalogue";
        const Row& row = *found->second;
        EXPECT_GT(row.position, lastPosition) << "out of catalogue order";
        lastPosition = row.position;
        EXPECT_EQ(define.order, static_cast<int>(11 + i));
        const Effect::EffectBase& prototype = *define.prototype;
        EXPECT_EQ(System::typeDisplayName(typeid(prototype).name()), "Effect::" + row.className);
        EXPECT_EQ(prototype.kind, row.kind);
        EXPECT_EQ(prototype.media, row.media);
        EXPECT_EQ(prototype.filterMedia, row.filterMedia);
        EXPECT_EQ(System::wideToUtf8(prototype.category), row.category);
        EXPECT_EQ(flagsOf(prototype), row.flags);
        EXPECT_FALSE(prototype.changed);

        define.saveDefaultParameter(prototype, nullptr);
        const std::vector<std::string> body = bodyLines(readText(data / "Default" / (name + ".effect")));
        const auto expected = catalogue.bodies.find(name);
        if (expected == catalogue.bodies.end()) {
            std::string shown;
            for (const std::string& line : body) {
                shown += line + "\n";
            }
            ADD_FAILURE() << "no body in the fixture; written:\n== " << name << "\n" << shown;
            continue;
        }
        EXPECT_EQ(body, expected->second);
    }
    if (builtins.size() == catalogue.rows.size()) {
        EXPECT_EQ(builtins.back()->order, 97);
    }
}

// Processing that a class overrides but that is not built yet raises "not built."
// naming the operation; each class written later adds its rows. Operations that
// give an image or a sample block join once those buffer types are complete.
TEST_F(CatalogueTest, OperationsWithoutABodyRaiseNotBuilt)
{
    Render::RenderVideoTargetObject video;
    Render::RenderAudioTargetObject audio;
    Effect::EffectEvent event{};
    using Call = std::function<void(Effect::EffectBase&)>;
    struct Slot {
        const wchar_t* effect;
        const char* place;
        Call call;
    };
    const Slot slots[] = {
        {L"テキスト", "Effect::TextInput::onEffectEvent", [&](Effect::EffectBase& e) { e.onEffectEvent(event); }},
        {L"時間制御(オブジェクト)", "Effect::TimeControl::preInputVideo",
         [&](Effect::EffectBase& e) { e.preInputVideo(video); }},
        {L"時間制御(オブジェクト)", "Effect::TimeControl::preInputAudio",
         [&](Effect::EffectBase& e) { e.preInputAudio(audio); }},
        {L"フィルタオブジェクト", "Effect::FilterObject::preInputVideo",
         [&](Effect::EffectBase& e) { e.preInputVideo(video); }},
        {L"フィルタオブジェクト", "Effect::FilterObject::anchorPass",
         [&](Effect::EffectBase& e) { e.anchorPass(video, 0, 0); }},
        {L"フィルタオブジェクト", "Effect::FilterObject::getOutputView",
         [&](Effect::EffectBase& e) { e.getOutputView(video); }},
        {L"フィルタオブジェクト", "Effect::FilterObject::controlVideo",
         [&](Effect::EffectBase& e) { e.controlVideo(video); }},
        {L"フィルタオブジェクト", "Effect::FilterObject::preInputAudio",
         [&](Effect::EffectBase& e) { e.preInputAudio(audio); }},
        {L"フィルタオブジェクト", "Effect::FilterObject::controlAudio",
         [&](Effect::EffectBase& e) { e.controlAudio(audio); }},
    };
    Effect::EffectService& service = start();
    for (const Slot& slot : slots) {
        SCOPED_TRACE(slot.place);
        auto effect = service.createEffect(slot.effect);
        ASSERT_TRUE(effect);
        try {
            slot.call(*effect);
            ADD_FAILURE() << "returned";
        } catch (const std::runtime_error& e) {
            const std::string text = e.what();
            EXPECT_EQ(text.rfind("not built.", 0), 0u) << text;
            EXPECT_NE(text.find(std::string(slot.place) + "()"), std::string::npos) << text;
        }
    }
}

TEST_F(CatalogueTest, TheTextInputTakesTextFilesOnly)
{
    Effect::EffectService& service = start();
    auto text = service.createEffect(L"テキスト");
    Effect::EffectEvent event{};
    EXPECT_TRUE(text->acceptsFileExtension(event, {L"/a/b.TXT"}));
    EXPECT_FALSE(text->acceptsFileExtension(event, {L"/a/b.txt.png", L"/a/c.txt"}));
    EXPECT_FALSE(text->acceptsFileExtension(event, {}));
}

}  // namespace
