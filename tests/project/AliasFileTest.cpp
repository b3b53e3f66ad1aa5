/*
 * Checks how alias text becomes objects: one object placed on a layer, an effect alias turned into
 * an object or inserted into an existing one, and a numbered list read into a detached buffer.
 * Each test loads text into an IniFile, calls one reader and compares frames, effects, groups or
 * the error message. The fixture gives each test a fresh effect registry and a layer 0 whose gaps
 * decide the expected placements. Tests that share the layers between cases compare the text from
 * layout, or take their object out again, so that one case does not disturb the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CatalogFixture.h"
#include "EditFixture.h"
#include "FileText.h"
#include "core/IniFile.h"
#include "core/LogCapture.h"
#include "core/ScopedHooks.h"
#include "core/Text.h"
#include "project/Group.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/ObjectAliasData.h"
#include "project/ProjectHooks.h"

namespace {

using Edit::LayerObjectManager;
using Edit::Object;

using TestSupport::crlf;

void load(System::IniFile& file, const std::string& text)
{
    file.loadMemory(crlf(text));
}

// What a raised error says first: its message, without note and place.
std::string messageOf(const std::exception& error)
{
    const std::string text = error.what();
    // Without a line break find returns npos, and substr then keeps the whole text.
    return text.substr(0, text.find('\n'));
}

// Every object of every layer as "layer:start-end".
std::string layout(const LayerObjectManager& layers)
{
    std::ostringstream out;
    for (const auto& entry : layers.entries) {
        for (const auto& object : entry->objects) {
            // Objects appear in their stored order and layers without objects add nothing, so two
            // equal texts mean the same placements in the same order.
            out << object->layer << ":" << object->frame.start << "-" << object->frame.end << " ";
        }
    }
    return out.str();
}

using Fixture::effectNames;

// Appended to an [Object] section by tests that need a valid effect but do not look at it.
const char* const OneEffect = "[Object.0]\neffect.name=テスト座標\n";

class AliasReaderTest : public testing::Test {
protected:
    AliasReaderTest()
    {
        // Layer 0: 100-199, 200-249, 300-399, 450-459.
        for (auto [start, end] : {std::pair{100, 199}, {200, 249}, {300, 399}, {450, 459}}) {
            // Both ends are inclusive, so the free places are 0-99, 250-299, 400-449 and
            // everything from 460 on. The two middle gaps hold 50 frames each, and there is none
            // between 199 and 200. Changing these numbers changes the expected results of the
            // placement tests.
            layers.addObject(0, start, end);
        }
        layers.updateLayerObjectList();
    }

    // Declared before the layers, so it is built first and destroyed last: the objects and their
    // effects are gone before the effect service is taken down.
    Fixture::Catalog catalog;
    LayerObjectManager layers;
};

// Traces placement by the `fit` flag. "0,149" at 150 starts inside 100-199, and 200-249 follows
// without a gap, so the start becomes 250; 150 frames would reach 399, but the object at 300 clips
// the end to 299. An object with points is moved whole instead: "0,30,79" needs 80 frames, the
// gaps at 250 and 400 hold 50, so it lands on 460-539.
TEST_F(AliasReaderTest, SingleObjectPlacement)
{
    struct Case {
        const char* name;
        // Null: no `frame` key.
        const char* frame;
        // With it, a blocked object is moved or clipped. Without it the object stays at the given
        // frame, and an overlap is an error, as ReaderErrors checks.
        bool fit;
        std::int32_t layer;
        // The frame asked for; `start` and `end` below are where the object must end up.
        std::int32_t at;
        std::int32_t start;
        std::int32_t end;
        // Points between the first and last value of the list, counted from the object's start and
        // sorted: "10,20,30" gives 20 - 10 = 10, wherever the object is placed.
        std::vector<std::int32_t> offsets;
    };
    // The default end is always the frame plus 80.
    const Case cases[] = {
        {"the list's length moves to the frame", "0,99", false, 0, 500, 500, 599, {}},
        {"equal first and last give two frames", "7,7", false, 0, 500, 500, 501, {}},
        {"a section without keys: defaults and the default length", nullptr, false, 0, 500, 500, 580, {}},
        {"one value takes the default length", "5", true, 0, 500, 500, 580, {}},
        {"a layer without entry has no objects", "0,99", false, 7, 150, 150, 249, {}},
        {"fit: a covered start moves behind, the length is kept", "0,9", true, 0, 150, 250, 259, {}},
        {"fit: the end is clipped before the next object", "0,99", true, 0, 250, 250, 299, {}},
        {"fit: moved and then clipped", "0,149", true, 0, 150, 250, 299, {}},
        {"fit: a free place stays", "0,20", true, 0, 400, 400, 420, {}},
        {"fit: after the last object nothing clips", "0,99", true, 0, 455, 460, 559, {}},
        {"fit with points: the first gap that holds it whole", "0,30,79", true, 0, 250, 460, 539, {30}},
        {"fit with points: a gap long enough stays", "0,20,40", true, 0, 250, 250, 290, {20}},
        {"fit with points: a covered start moves on", "10,20,30", true, 0, 120, 250, 270, {10}},
        {"points may come in any order", "0,60,30,99", false, 5, 0, 0, 99, {30, 60}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        System::IniFile file;
        std::string text = "[Object]\n";
        if (item.frame != nullptr) {
            text += std::string("frame=") + item.frame + "\n";
        }
        load(file, text + OneEffect);
        const std::string before = layout(layers);
        // The fourth argument is the default end. It counts when the list has fewer than two
        // values: "5" at 500 ends at 580, while "0,99" ends at 599.
        const auto object = layers.loadObjectAliasFile(file, item.layer, item.at, item.at + 80, item.fit);
        // An assertion, since the checks after it dereference the object.
        ASSERT_TRUE(object);
        EXPECT_EQ(object->layer, item.layer);
        EXPECT_EQ(object->frame.start, item.start);
        EXPECT_EQ(object->frame.end, item.end);
        EXPECT_EQ(object->frame.sectionOffsets, item.offsets);
        // Taken out again, so that every case sees the same layer.
        layers.findEntry(item.layer)->removeObject(*object);
        // Reading onto layer 7 leaves an entry behind, but layout prints objects only, so the
        // empty entry does not show.
        EXPECT_EQ(layout(layers), before);
    }
}

TEST_F(AliasReaderTest, SingleObjectReadsFlagsNameAndEffects)
{
    System::IniFile file;
    load(file, "[Object]\nframe=10,40,99\ncamera=0\nclipping=1\nname=雲\nlayer=9\n"
               "[Object.0]\neffect.name=文字入力\nX=12.5,20.0,直線移動,0\n"
               "[Object.1]\neffect.name=標準描画\n"
               "[Object.2]\neffect.name=テスト補正\nY=-3.0\n");
    const auto object = layers.loadObjectAliasFile(file, 2, 1000, 1080, true);
    EXPECT_EQ(object->layer, 2) << "the alias's own keys do not choose the layer";
    EXPECT_EQ(object->frame.start, 1000);
    // The list spans 99 - 10 = 89, so the end is 1000 + 89. The default end of 1080 is not used,
    // because the list gives its own.
    EXPECT_EQ(object->frame.end, 1089);
    EXPECT_EQ(object->frame.sectionOffsets, (std::vector<std::int32_t>{30}));
    EXPECT_FALSE(object->camera);
    EXPECT_TRUE(object->clipping);
    // The text has no key for this one, so the default is expected, unlike the two flags before
    // it.
    EXPECT_TRUE(object->groupControl);
    EXPECT_EQ(object->name, L"雲");
    EXPECT_EQ(effectNames(*object), (std::vector<std::wstring>{L"文字入力", L"標準描画", L"テスト補正"}));
    auto& input = Fixture::asTest(*object->effects.list[0]);
    EXPECT_DOUBLE_EQ(input.x->getPointValue(0), 12.5);
    // Two sections have three points: both ends and the one at offset 30. The item's text gives
    // just two values.
    EXPECT_EQ(input.x->points.size(), 3u) << "items know the object's two sections";
    layers.updateLayerObjectList();
    // The test never adds the object itself, so finding it here shows that the reader put it on
    // the layer.
    EXPECT_EQ(layers.getEntry(2).objects.size(), 1u);
}

TEST_F(AliasReaderTest, EffectAliasBecomesAPlacedObject)
{
    System::IniFile file;
    load(file, "[Effect.0]\neffect.name=テスト座標\nX=4.0\n[Effect.1]\neffect.name=テスト補正\n"
               "[Effect.3]\neffect.name=テストぼかし\n");
    struct Case {
        std::int32_t layer;
        std::int32_t at;
        std::int32_t end;
        std::int32_t placedStart;
        std::int32_t placedEnd;
    };
    // The caller gives the end here. 150-160 starts inside an object and moves to 250-260 with its
    // 11 frames kept; 260-500 is clipped to 299 by the object at 300. On the empty layer 12 a
    // single frame, 5-5, is kept, whereas an object alias with "7,7" gets two.
    for (const Case& item : {Case{0, 150, 160, 250, 260}, Case{0, 260, 500, 260, 299}, Case{12, 5, 5, 5, 5}}) {
        SCOPED_TRACE(item.at);
        const auto object = layers.loadObjectAliasFileEffect(file, item.layer, item.at, item.end);
        EXPECT_EQ(object->frame.start, item.placedStart);
        EXPECT_EQ(object->frame.end, item.placedEnd);
        EXPECT_EQ(effectNames(*object), (std::vector<std::wstring>{L"テスト座標", L"テスト補正"}))
            << "the run of sections ends at the first missing one";
        EXPECT_DOUBLE_EQ(Fixture::asTest(*object->effects.list[0]).x->getPointValue(0), 4.0);
        layers.findEntry(item.layer)->removeObject(*object);
    }
}

TEST_F(AliasReaderTest, EffectAliasGoesBeforeTheGivenEffect)
{
    System::IniFile file;
    load(file, "[Effect.0]\neffect.name=テスト座標\n[Effect.1]\neffect.name=映像音声フィルタ\n");
    auto object = std::make_shared<Object>(0, 0, 99);
    object->addEffect(L"文字入力");
    object->addEffect(L"テスト補正");
    object->addEffect(L"テストぼかし");
    // Index 3 although three effects were added: adding the first one, an input, also brings in
    // 標準描画, as the expected list below shows. Holding the shared pointer keeps the effect alive
    // while its raw pointer is passed on.
    const auto blur = object->effects.list[3];
    // Both alias effects go directly before the given one and keep the order they have in the
    // file.
    object->loadEffectAliasFile(file, blur.get());
    EXPECT_EQ(effectNames(*object), (std::vector<std::wstring>{L"文字入力", L"標準描画", L"テスト補正", L"テスト座標",
                                                               L"映像音声フィルタ", L"テストぼかし"}));
    object->loadEffectAliasFile(file, nullptr);
    EXPECT_EQ(effectNames(*object).back(), L"映像音声フィルタ") << "without a given effect, appended";
}

TEST_F(AliasReaderTest, ReaderErrors)
{
    // Fit and NoFit call the same reader and differ in its last argument; the other two stand for
    // the effect alias and list readers.
    enum class Reader { Fit, NoFit, EffectObject, List };
    struct Case {
        const char* name;
        Reader reader;
        const char* text;
        const char* message;
        std::int32_t layer = 0;
        // Frame 600 on layer 0 is free, since the last object ends at 459. Cases that leave these
        // defaults alone therefore fail because of their text, not their place.
        std::int32_t at = 600;
    };
    const std::string max = std::to_string(LayerObjectManager::MaxFrame);
    // The list's end is one past the highest frame allowed. The strings built here must outlive
    // the table, which stores pointers from c_str().
    const std::string tooLarge = "[0]\nlayer=0\nframe=0," + std::to_string(LayerObjectManager::MaxFrame + 1) +
                                 "\n[0.0]\neffect.name=テスト座標\n";
    const std::string alias = std::string("[Object]\nframe=0,9\n") + OneEffect;
    const std::string effect = "[Effect.0]\neffect.name=テスト座標\n";
    // Most cases break one rule in a text that is otherwise valid. For the overlap, "0,9" at 195
    // covers 195-204 and meets two objects. For the end, the same list at MaxFrame - 5 would
    // finish at MaxFrame + 4. In the last list 0-9 and 9-20 overlap, because both ends are
    // inclusive and share frame 9.
    const std::vector<Case> cases = {
        {"empty file", Reader::Fit, "", "no object section."},
        {"effect sections without the object section", Reader::Fit, "[Object.0]\neffect.name=テスト座標\n",
         "no object section."},
        {"overlap without fit", Reader::NoFit, alias.c_str(), "object overlap", 0, 195},
        {"a point on the start", Reader::Fit, "[Object]\nframe=0,0,9\n[Object.0]\neffect.name=テスト座標\n",
         "invalid frame number list."},
        {"a point outside", Reader::Fit, "[Object]\nframe=0,20,9\n[Object.0]\neffect.name=テスト座標\n",
         "invalid frame number list."},
        {"a point twice", Reader::Fit, "[Object]\nframe=0,5,5,9\n[Object.0]\neffect.name=テスト座標\n",
         "invalid frame number list."},
        {"a frame that is no number", Reader::Fit, "[Object]\nframe=a,9\n[Object.0]\neffect.name=テスト座標\n",
         "ini file parameter invalid format(int) or undefined."},
        {"no effects", Reader::Fit, "[Object]\nframe=0,9\n", "no effect defined."},
        {"effect without name", Reader::Fit, "[Object]\nframe=0,9\n[Object.0]\nX=1\n",
         "ini file parameter undefined."},
        {"unknown effect", Reader::Fit, "[Object]\nframe=0,9\n[Object.0]\neffect.name=無い効果\n",
         "not found effect."},
        {"an effect that does not fit", Reader::Fit,
         "[Object]\nframe=0,9\n[Object.0]\neffect.name=文字入力\n[Object.1]\neffect.name=音量調整\n",
         "different effect type."},
        {"layer above the model's", Reader::Fit, alias.c_str(), "invalid layer index.", 10000},
        {"layer below 0", Reader::NoFit, alias.c_str(), "invalid layer index.", -1},
        {"start before frame 0", Reader::NoFit, alias.c_str(), "invalid frame number list.", 3, -5},
        {"end past the last frame", Reader::Fit, alias.c_str(), "invalid frame number list.", 3,
         LayerObjectManager::MaxFrame - 5},
        {"effect alias without Effect.0", Reader::EffectObject, "[Effect.1]\neffect.name=テスト座標\n",
         "no effect defined."},
        {"effect alias with an unknown effect", Reader::EffectObject,
         "[Effect.0]\neffect.name=テスト座標\n[Effect.1]\neffect.name=無い効果\n", "not found effect."},
        {"effect alias past the last frame", Reader::EffectObject, effect.c_str(), "invalid frame number list.", 3,
         LayerObjectManager::MaxFrame - 5},
        {"effect alias on a layer below 0", Reader::EffectObject, effect.c_str(), "invalid layer index.", -1},
        {"list without layer", Reader::List, "[0]\nframe=0,9\n[0.0]\neffect.name=テスト座標\n",
         "ini file parameter undefined."},
        {"list with one frame", Reader::List, "[0]\nlayer=0\nframe=5\n[0.0]\neffect.name=テスト座標\n",
         "not enough frame number list."},
        {"list ending before it starts", Reader::List, "[0]\nlayer=0\nframe=9,5\n[0.0]\neffect.name=テスト座標\n",
         "invalid frame number list."},
        {"list with a bad point", Reader::List, "[0]\nlayer=0\nframe=0,9,9\n[0.0]\neffect.name=テスト座標\n",
         "invalid frame number list."},
        {"list past the last frame", Reader::List, tooLarge.c_str(), "invalid frame number list."},
        {"list with a layer below 0", Reader::List, "[0]\nlayer=-1\nframe=0,9\n[0.0]\neffect.name=テスト座標\n",
         "invalid layer index."},
        {"list whose second object fails", Reader::List,
         "[0]\nlayer=0\nframe=0,9\n[0.0]\neffect.name=テスト座標\n[1]\nlayer=1\nframe=0,9\n", "no effect defined."},
        {"list with two objects sharing a frame of one layer", Reader::List,
         "[0]\nlayer=3\nframe=0,9\n[0.0]\neffect.name=テスト座標\n"
         "[1]\nlayer=3\nframe=9,20\n[1.0]\neffect.name=テスト座標\n",
         "object overlap"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        System::IniFile file;
        load(file, item.text);
        // Taken before the reader runs, so that an object added before a late failure, such as an
        // unknown second effect, would show as a difference.
        const std::string before = layout(layers);
        try {
            switch (item.reader) {
            case Reader::Fit:
            case Reader::NoFit:
                layers.loadObjectAliasFile(file, item.layer, item.at, item.at + 80, item.reader == Reader::Fit);
                break;
            case Reader::EffectObject:
                layers.loadObjectAliasFileEffect(file, item.layer, item.at, item.at + 80);
                break;
            case Reader::List:
                // Static, with no layer or frame argument: the positions come from the keys of
                // each section.
                LayerObjectManager::loadObjectAliasFileToObjectList(file);
                break;
            }
            // Reached when the reader did not throw. It records the failure without leaving the
            // loop, so the layout check still runs.
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            // Compares the whole first line, so a different error raised earlier in the reader
            // also fails the case.
            EXPECT_EQ(messageOf(e), item.message);
        }
        // Brings the lists up to date before comparing, as the fixture did before the first layout
        // was taken.
        layers.updateLayerObjectList();
        EXPECT_EQ(layout(layers), before) << "nothing is left behind";
    }
}

TEST_F(AliasReaderTest, ObjectListHoldsDetachedCopiesWithTheirGroups)
{
    System::IniFile file;
    // Sections 0 and 2 share group 7 across different layers, section 3 has group 2 and section 1
    // none. Section 4 is missing, so section 5 must not be read.
    load(file, "[0]\nlayer=2\nframe=10,30,50\ngroup=7\nname=a\n[0.0]\neffect.name=テスト座標\nX=1.5\n"
               "[1]\nlayer=4\nframe=0,8\ngroup.control=0\n[1.0]\neffect.name=テスト補正\n"
               "[2]\nlayer=4\nframe=20,25\ngroup=7\n[2.0]\neffect.name=テスト座標\n"
               "[3]\nlayer=5\nframe=0,1\ngroup=2\n[3.0]\neffect.name=テスト座標\n"
               "[5]\nlayer=6\nframe=0,1\n[5.0]\neffect.name=テスト座標\n");
    // Taken before reading, so that a serial handed out during the read can be recognised by being
    // greater.
    const std::uint64_t serialBefore = Object::takeSerial();
    const auto buffer = LayerObjectManager::loadObjectAliasFileToObjectList(file);
    const auto& objects = buffer->objects;
    ASSERT_EQ(objects.size(), 4u) << "the run of sections ends at the first missing one";
    EXPECT_EQ(objects[0]->layer, 2);
    EXPECT_EQ(objects[0]->frame.start, 10);
    EXPECT_EQ(objects[0]->frame.end, 50);
    // The middle value less the first, 30 - 10 = 20. The object keeps the list's own frames, since
    // this reader moves nothing.
    EXPECT_EQ(objects[0]->frame.sectionOffsets, (std::vector<std::int32_t>{20}));
    EXPECT_EQ(objects[0]->name, L"a");
    EXPECT_DOUBLE_EQ(Fixture::asTest(*objects[0]->effects.list[0]).x->getPointValue(0), 1.5);
    EXPECT_FALSE(objects[1]->groupControl);
    EXPECT_EQ(effectNames(*objects[1]), std::vector<std::wstring>{L"テスト補正"});
    for (const auto& object : objects) {
        EXPECT_GT(object->serial, serialBefore);
    }
    ASSERT_TRUE(objects[0]->group);
    // Compares the group pointers: equal numbers in the file must lead to one shared group, not to
    // two alike.
    EXPECT_EQ(objects[0]->group, objects[2]->group);
    EXPECT_FALSE(objects[1]->group);
    ASSERT_TRUE(objects[3]->group);
    EXPECT_NE(objects[3]->group, objects[0]->group);
    EXPECT_TRUE(objects[0]->group->members.empty()) << "copies refer to their group without joining it";
    EXPECT_EQ(buffer->range.layerRanges.size(), 0u) << "the caller calculates the range";
}

}  // namespace
