/*
 * Holds the registered built-in effects against the catalogue text, matching the two by effect
 * name. The totals of the table are checked first, then each effect's class, properties and
 * written default section, and then the operations its class declares without a body. For these,
 * OperationCaller turns an operation's name into a real call, and the message raised must name the
 * place the catalogue gives. Two further tests need no catalogue: one covers how operation tables
 * are merged and refused, the other which files the text effect takes.
 */
#include "effect/EffectService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "AnchorFrame.h"
#include "CatalogueFile.h"
#include "MessageOf.h"
#include "OwnedBuffers.h"
#include "RegistryFixture.h"
#include "core/Singleton.h"
#include "effect/AnchorEffectBase.h"
#include "effect/EffectBase.h"
#include "effect/EffectEvent.h"
#include "effect/item/EffectItemFontSelect.h"
#include "effect/FontFamilyList.h"
#include "effect/OperationTable.h"
#include "effect/filter/AngleClipFilter.h"
#include "effect/filter/BlurDirectionFilter.h"
#include "effect/filter/BlurFilter.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/ChromaKeyFilter.h"
#include "effect/filter/LineClipFilter.h"
#include "effect/item/EffectItemButton.h"
#include "effect/object/InputMovieEffect.h"
#include "media/ResourceBuffer.h"
#include "project/Scene.h"
#include "render/RenderAudioTargetObject.h"
#include "render/RenderVideoTargetObject.h"

namespace {

// The letters come in the fixed order F, S, X and are compared as a string, so a catalogue row
// must write them the same way: a filter object with extended colour is "FX", never "XF".
std::string flagsOf(const Effect::EffectBase& effect)
{
    return std::string(effect.filterObject ? "F" : "") + (effect.sceneChange ? "S" : "")
           + (effect.extendedColor ? "X" : "");
}

// Drops the first line, the section heading, and returns the rest without their CR LF. For
// "[a]\r\nx=1\r\ny=2\r\n" start goes 3, 8, 13 and the result is x=1 and y=2; at 13 nothing follows
// the line end, so no empty line is added. A last line without CR LF is kept, because substr cuts
// the oversized length at the end of the text.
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
    // The four counts add up to 87, so no row can have another kind.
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
    // The pointers lead into catalogue.rows, which must outlive this map and not grow.
    std::map<std::string, const CatalogueRow*> byName;
    for (const CatalogueRow& row : catalogue.rows) {
        byName[row.name] = &row;
    }
    Effect::EffectService& service = start();
    EXPECT_TRUE(errors.empty());
    const std::vector<Effect::EffectMenuDefine*> builtins = service.getEffectList();
    ASSERT_FALSE(builtins.empty());
    int lastPosition = 0;
    for (std::size_t i = 0; i < builtins.size(); ++i) {
        auto& define = dynamic_cast<Effect::EffectDefine&>(*builtins[i]);
        const std::string name = System::wideToUtf8(define.getName());
        SCOPED_TRACE(name);
        const auto found = byName.find(name);
        ASSERT_NE(found, byName.end()) << "not a built-in of the catalogue";
        const CatalogueRow& row = *found->second;
        // Positions must rise but may skip numbers, so a row whose effect is not registered passes
        // while two effects in swapped order do not.
        EXPECT_GT(row.position, lastPosition) << "out of catalogue order";
        lastPosition = row.position;
        // Counts registered effects, not catalogue positions: the first gets 11 and a skipped row
        // leaves no gap.
        EXPECT_EQ(define.order, static_cast<int>(11 + i));
        const Effect::EffectBase& prototype = *define.prototype;
        EXPECT_EQ(System::typeDisplayName(typeid(prototype).name()), "Effect::" + row.className);
        EXPECT_EQ(prototype.kind, row.kind);
        EXPECT_EQ(prototype.media, row.media);
        EXPECT_EQ(prototype.filterMedia, row.filterMedia);
        EXPECT_EQ(System::wideToUtf8(prototype.category), row.category);
        EXPECT_EQ(flagsOf(prototype), row.flags);
        EXPECT_FALSE(prototype.changed);
        // What menus and object creation read through the definition is the prototype's.
        EXPECT_EQ(define.getKind(), row.kind);
        EXPECT_EQ(define.getMedia(), row.media);
        EXPECT_EQ(define.getFilterMedia(), row.filterMedia);
        EXPECT_EQ(define.isFilterObject(), row.flags.find('F') != std::string::npos);
        EXPECT_EQ(define.isHiddenFromMenus(), row.className == "FilterObject");
        const std::shared_ptr<Effect::EffectBase> created = define.createEffect();
        EXPECT_EQ(System::typeDisplayName(typeid(*created).name()), "Effect::" + row.className);

        // The section is compared as it is written to disk, so the defaults are saved first and
        // the file is read back from the fixture's data folder.
        define.saveDefaultParameter(prototype, nullptr);
        const std::vector<std::string> body = bodyLines(readText(data / "Default" / (name + ".effect")));
        const auto expected = catalogue.bodies.find(name);
        // The lines are shown under a "== " heading, the form the catalogue uses, and the loop
        // goes on, so one run reports each effect that lacks a body.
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
    // With all 87 rows registered the last index is 86, and 11 + 86 = 97.
    if (builtins.size() == catalogue.rows.size()) {
        EXPECT_EQ(builtins.back()->order, 97);
    }
}

// Calls one declared operation by its name. Stand-ins for the records the
// operations receive but never reach before raising.
class OperationCaller {
public:
    void call(Effect::EffectBase& effect, const std::string& operation)
    {
        using namespace Effect;
        Render::RenderVideoTargetObject video;
        Render::RenderAudioTargetObject audio;
        EffectEvent event{};
        event.kind = 1;
        double time = 0.0;
        float centerX = 0.0f;
        float centerY = 0.0f;
        // Building the map runs none of the calls. This matters for the casts inside them: a
        // dynamic_cast to BokashiFilter& throws std::bad_cast for an effect of another class, so
        // only the entry looked up may run.
        const std::map<std::string, std::function<void()>> calls = {
            {"inputVideo", [&] { effect.inputVideo(video); }},
            {"preInputVideo", [&] { effect.preInputVideo(video); }},
            {"outputVideo", [&] { effect.outputVideo(video, as<Media::RenderBuffer>(), nullptr); }},
            {"anchorPass", [&] { effect.anchorPass(video, 0, 0); }},
            {"getOutputView", [&] { effect.getOutputView(video); }},
            {"filterVideo", [&] { effect.filterVideo(video, nullptr); }},
            {"controlVideo", [&] { effect.controlVideo(video); }},
            {"inputAudio", [&] { effect.inputAudio(audio); }},
            {"preInputAudio", [&] { effect.preInputAudio(audio); }},
            {"outputAudio", [&] { effect.outputAudio(audio, as<Media::AudioBuffer>(), nullptr); }},
            {"filterAudio", [&] { effect.filterAudio(audio, nullptr); }},
            {"controlAudio", [&] { effect.controlAudio(audio); }},
            {"getDisplayName", [&] { effect.getDisplayName(); }},
            {"getAudioTrackInfo", [&] { effect.getAudioTrackInfo(1); }},
            {"getSourceSize", [&] { effect.getSourceSize(); }},
            {"getWaveform", [&] { effect.getWaveform(video); }},
            {"getWaveformPosition", [&] { effect.getWaveformPosition(video); }},
            {"usesReferenceScene", [&] { effect.usesReferenceScene(scene); }},
            {"getReferenceSceneTime", [&] { effect.getReferenceSceneTime(scene, 3, time); }},
            {"getReferenceSceneIndex", [&] { effect.getReferenceSceneIndex(); }},
            {"anchorEvent", [&] { effect.anchorEvent(as<Anchor::AnchorItemParam>(), 0); }},
            {"onEffectEvent", [&] { effect.onEffectEvent(event); }},
            {"acceptsFileExtension", [&] { effect.acceptsFileExtension(event, {L"/media/a.txt"}); }},
            {"updateItemVisibility", [&] { effect.updateItemVisibility(); }},
            {"setupEffectSetting", [&] { effect.setupEffectSetting(as<Component::EffectSetting>()); }},
            {"createAnchors", [&] { dynamic_cast<AnchorEffectBase&>(effect).createAnchors(video, 0, 0); }},
            {"updateMediaInfo", [&] { effect.getInputMovieEffect()->updateMediaInfo(); }},
            // The routines other effects call on the registered instance.
            {"blur", [&] { dynamic_cast<BokashiFilter&>(effect).blur(nullptr, 5, 0.0f, 1); }},
            {"boxBlur", [&] { dynamic_cast<BokashiFilter&>(effect).boxBlur(nullptr, 5, 2); }},
            {"radialBlur",
             [&] {
                 dynamic_cast<BlurFilter&>(effect).radialBlur(as<Media::ResourceBuffer>(), centerX, centerY, 20.0f,
                                                              0.0f, 0.0f, false);
             }},
            {"directionBlur",
             [&] {
                 dynamic_cast<BlurDirectionFilter&>(effect).directionBlur(as<Media::ResourceBuffer>(), 20.0f, 50.0f,
                                                                          1.0f, true);
             }},
            {"clipLine",
             [&] { dynamic_cast<LineClipFilter&>(effect).clipLine(as<Media::ResourceBuffer>(), 45.0f, 0, 0, 0, 1); }},
            {"clipAngle",
             [&] {
                 dynamic_cast<AngleClipFilter&>(effect).clipAngle(as<Media::ResourceBuffer>(), 0.0f, 90.0f, 0.0f,
                                                                  0.0f, 1, false);
             }},
            {"createKeyMap",
             [&] {
                 dynamic_cast<ChromaKeyFilter&>(effect).createKeyMap(
                     as<Media::ResourceBuffer>(), Media::ColorF{0.0f, 1.0f, 0.0f, 1.0f}, 16.0f, 96.0f, 1, false, false);
             }},
            // A static routine, reached through the button that calls it.
            {"showPresetMenu", [&] { buttonNamed(effect, L"波形のプリセット").onClick(); }},
        };
        const auto found = calls.find(operation);
        // An operation that is new to the catalogue needs an entry above; until then this message
        // takes the place of the expected "not built." one and the test fails.
        if (found == calls.end()) {
            throw std::logic_error("no call for " + operation);
        }
        found->second();
    }

private:
    template <class T>
    static T& as()
    {
        // No T is constructed here: the reference only fills a parameter of an operation that
        // raises before it uses it.
        alignas(std::max_align_t) static unsigned char storage[1024];
        return *reinterpret_cast<T*>(storage);
    }

    static Effect::EffectItemButton& buttonNamed(Effect::EffectBase& effect, const std::wstring& name)
    {
        for (Effect::EffectItem* item : effect.items) {
            if (item->name == name) {
                // An item that has the name but is not a button ends in std::bad_cast, not in the
                // error below.
                return dynamic_cast<Effect::EffectItemButton&>(*item);
            }
        }
        throw std::logic_error("no such button");
    }

    Edit::Scene scene{1, 1};
};

// An edit-preview anchor pass of the effect on a focused object of its own.
void collectAnchors(const std::shared_ptr<Effect::EffectBase>& effect)
{
    // The frame makes the effect's object the focused one and gives the pass a list to fill. The
    // list goes away with the frame, since callers only look at whether the pass raises.
    TestSupport::AnchorFrame frame({effect});
    effect->anchorPass(frame.context, 0, 0);
}

std::string notBuilt(const std::string& place)
{
    return "not built.\n\n[Place]\n" + place + "()";
}

std::string operationOf(const std::string& place)
{
    // Takes what follows the last "::", so Effect::A::blur gives blur.
    return place.substr(place.rfind("::") + 2);
}

// Each class's declared operations without a body are the catalogue's, and each
// raises "not built." naming the stating class and the operation; so landing a
// filter changes its table and its row, nothing here.
TEST_F(CatalogueTest, DeclaredOperationsWithoutABodyMatchTheCatalogueAndRaiseNotBuilt)
{
    const Catalogue catalogue = readCatalogue();
    Effect::EffectService& service = start();
    OperationCaller caller;
    for (const CatalogueRow& row : catalogue.rows) {
        SCOPED_TRACE(row.className);
        const std::shared_ptr<Effect::EffectBase> effect = service.createEffect(System::utf8ToWide(row.name));
        ASSERT_NE(effect, nullptr);
        const Effect::OperationTable* declared = effect->declaredOperations();
        ASSERT_NE(declared, nullptr) << "no declared table";
        std::vector<std::string> pending = declared->pending();
        // Sorting works on copies, as the order of declaration is not compared. row.pending itself
        // must keep its order, because operations is filled from it below and shares its indices.
        std::vector<std::string> expected = row.pending;
        std::sort(pending.begin(), pending.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(pending, expected);
        EXPECT_NO_THROW(declared->check());
        std::vector<std::string> operations;
        for (const std::string& place : row.pending) {
            SCOPED_TRACE(place);
            operations.push_back(operationOf(place));
            EXPECT_EQ(TestSupport::messageOf([&] { caller.call(*effect, operations.back()); }), notBuilt(place));
        }
        // The handle pass of an unlocked handle effect reaches its handle builder;
        // a locked one collects nothing.
        const bool ownPass = std::find(operations.begin(), operations.end(), "anchorPass") != operations.end();
        const auto builder = std::find(operations.begin(), operations.end(), "createAnchors");
        // Concerns effects whose class leaves only createAnchors without a body: the pass itself
        // runs and raises from inside, so the place named is the builder's.
        if (!ownPass && builder != operations.end()) {
            // The builder may be stated by a base class, so its full place is taken from the row
            // at the same index.
            const std::string place = row.pending[static_cast<std::size_t>(builder - operations.begin())];
            EXPECT_EQ(TestSupport::messageOf([&] { collectAnchors(effect); }), notBuilt(place));
            effect->lock = true;
            EXPECT_EQ(TestSupport::messageOf([&] { collectAnchors(effect); }), "no error");
            effect->lock = false;
        }
        if (ownPass) {
            // A class that states the pass itself raises even while locked.
            effect->lock = true;
            // The expected place uses the row's own class, so a pass that the row lists under a
            // base would fail here. The lock needs no reset, as the effect is dropped at the end
            // of this round.
            EXPECT_EQ(TestSupport::messageOf([&] { caller.call(*effect, "anchorPass"); }),
                      notBuilt("Effect::" + row.className + "::anchorPass"));
        }
    }
}

TEST(OperationTableTest, ARowOfADerivedClassReplacesItsBasesAndBadTablesAreRefused)
{
    using Effect::OperationTable;
    // The second field says whether the operation has a body. The tables are static so that they
    // can point to one another as constants and the lambdas below can use them without a capture.
    static constexpr OperationTable::Row baseRows[] = {{"filterVideo", false}, {"createAnchors", false}};
    static constexpr OperationTable base{"Effect::Base", baseRows};
    static constexpr OperationTable::Row rows[] = {{"filterVideo", true}, {"anchorEvent", false}};
    static constexpr OperationTable derived{"Effect::Derived", rows, &base};
    // The derived row for filterVideo has a body and hides the base's row, so that operation is no
    // longer pending. createAnchors has no derived row and stays pending under Effect::Base,
    // listed after the derived class's own.
    EXPECT_EQ(derived.pending(),
              (std::vector<std::string>{"Effect::Derived::anchorEvent", "Effect::Base::createAnchors"}));
    // require passes for an operation with a body and for one that no table states, and raises
    // only for a pending one, naming the class that states it. raise does not look at the rows:
    // radialBlur is in neither table and still raises under the derived name.
    EXPECT_EQ(TestSupport::messageOf([] { derived.require("filterVideo"); }), "no error");
    EXPECT_EQ(TestSupport::messageOf([] { derived.require("inputVideo"); }), "no error");
    EXPECT_EQ(TestSupport::messageOf([] { derived.require("createAnchors"); }),
              notBuilt("Effect::Base::createAnchors"));
    EXPECT_EQ(TestSupport::messageOf([] { derived.raise("radialBlur"); }), notBuilt("Effect::Derived::radialBlur"));
    EXPECT_EQ(TestSupport::messageOf([] { derived.check(); }), "no error");

    // A name may be repeated between a class and its base, as derived shows, but not within one
    // table, even when the two rows differ in their second field.
    static constexpr OperationTable::Row twice[] = {{"filterVideo", false}, {"filterVideo", true}};
    static constexpr OperationTable doubled{"Effect::Doubled", twice};
    // Only part of the message is compared here, unlike the full texts above.
    EXPECT_NE(TestSupport::messageOf([] { doubled.check(); }).find("operation stated twice."), std::string::npos);
    static constexpr OperationTable::Row unnamed[] = {{"", false}};
    static constexpr OperationTable empty{"Effect::Empty", unnamed, &base};
    EXPECT_NE(TestSupport::messageOf([] { empty.check(); }).find("operation without a name."), std::string::npos);
}

TEST_F(CatalogueTest, TheTextInputTakesTextFilesOnly)
{
    Effect::EffectService& service = start();
    auto text = service.createEffect(L"テキスト");
    Effect::EffectEvent event{};
    EXPECT_TRUE(text->acceptsFileExtension(event, {L"/a/b.TXT"}));
    // The ending is compared without regard to case, and only the last one counts, so b.txt.png is
    // no text file. The c.txt beside it does not save the list, and an empty list is refused as
    // well.
    EXPECT_FALSE(text->acceptsFileExtension(event, {L"/a/b.txt.png", L"/a/c.txt"}));
    EXPECT_FALSE(text->acceptsFileExtension(event, {}));
}

}  // namespace
