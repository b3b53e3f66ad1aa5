/*
 * Exercises the import of the older CP932 project format, from single values up to the edit
 * service. A case builds its project text in UTF-8, has iconv turn it into CP932, loads it into a
 * scene and compares a one-line-per-object text of the result, or the error message. Track values,
 * effect names and number items are also tested directly, without a file on disk. Expected results
 * depend on the conversion table the test's file services were given, so those services have to
 * exist before any conversion runs. One test reads the shipped table instead, and the last ones
 * check that an import either adds a current scene or leaves the project as it was.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FileFixture.h"
#include "FileText.h"
#include "IniOutsideCheck.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/movement/MovementBase.h"
#include "effect/movement/MovementLookup.h"
#include "core/EventService.h"
#include "core/LogCapture.h"
#include "core/Text.h"
#include "effect/item/EffectItemFile.h"
#include "effect/item/EffectItemString.h"
#include "project/EditService.h"
#include "project/GroupIdMap.h"
#include "project/Group.h"
#include "project/Object.h"
#include "project/ProjectConvert.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"

namespace vnj_import_test {

namespace fs = std::filesystem;

namespace {

// The conversion tables the tests rely on; the shipped file has its own numbers.
const std::string kEffectConf =
    "[OldScript]\r\n旧入力=試験入力\r\n旧フィルタ=試験フィルタ\r\n旧制御=グループ制御\r\n旧カメラフィルタ=試験カメラフィルタ\r\n"
    "[OldScript.trackmode]\r\n0=移動無し\r\n1=直線移動\r\n2=補間移動\r\nSingleSection=2\r\n"
    "[OldScript.カスタムオブジェクト]\r\n3=試験入力\r\n"
    "[OldScript.アニメーション効果]\r\n"
    "[OldScript.カメラ効果]\r\n"
    "[OldScript.試験入力]\r\nx=X\r\ny=Y\r\n";

// An input whose names and paths carry the characters whose second CP932 byte is a backslash.
class PathInput : public Effect::EffectBase {
public:
    // The base class is built before the members, so its item list already exists when file and
    // label are handed it.
    PathInput()
        : EffectBase(L"表ソ入力", Effect::EffectKind::Input, Effect::EffectMedia::Video),
          file(items, L"ファイル", L"", L"AllFile (*.*)"), label(items, L"名前", L"")
    {
    }
    // dump compares a loaded effect with what create returns, so this has to give an instance with
    // untouched defaults.
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PathInput>(); }

    // The declaration order fixes the order of the values in dump's brackets: the path first, then
    // the name, as in "(/素材/表ソ\表.png;ソース表)".
    Effect::EffectItemFile file;
    Effect::EffectItemString label;
};

std::wstring wide(const fs::path& path)
{
    return System::utf8ToWide(path.string());
}

// UTF-8 text written out in CP932 by the system's iconv, as the older program wrote it.
void writeCp932(const fs::path& path, const std::string& utf8)
{
    // The UTF-8 text goes to a neighbour of the target, because the shell truncates the output
    // file before iconv starts reading.
    const fs::path source = path.string() + ".utf8";
    TestSupport::writeText(source, utf8);
    const std::string command = "iconv -f UTF-8 -t CP932 '" + source.string() + "' > '" + path.string() + "'";
    // ASSERT leaves just this helper, not the calling test, so a failed conversion is recorded
    // while the caller carries on. The UTF-8 source then stays on disk.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    fs::remove(source);
}

std::string readBytes(const fs::path& path)
{
    return TestSupport::readText(path);
}

// A complete header that the cases put before their objects. It sets no audio_rate, and its last
// line is "scale=1", which the failed-import test cuts off.
const std::string kHeader = "[vantor]\r\nwidth=640\r\nheight=360\r\nrate=30\r\nscale=1\r\n";

// "[n]" with its keys and one effect section of that older name.
std::string object(int n, const std::string& keys, const std::string& effect = "旧入力")
{
    std::string text = "[" + std::to_string(n) + "]\r\n" + keys;
    if (!effect.empty()) {
        // The effect section comes last, so a line appended to the returned text lands in [n.0]:
        // object(3, ...) + "x=12.5\r\n" sets a value of that effect. An empty effect name leaves
        // the section out altogether, which is how the cases make an object without effects.
        text += "[" + std::to_string(n) + ".0]\r\n_name=" + effect + "\r\n";
    }
    return text;
}

// Layers, frames, section points, flags, groups, effects and item texts.
std::string dump(const Edit::Scene& scene)
{
    std::ostringstream out;
    for (const auto& entry : scene.layers.entries) {
        for (const auto& object : entry->objects) {
            // Frames are printed as the scene keeps them, from 0 and with the end included:
            // start=1, end=30 in the file reads "0-29" on layer "L0".
            out << "L" << object->layer << " " << object->frame.start << "-" << object->frame.end;
            for (auto offset : object->frame.sectionOffsets) {
                // Section offsets count from the object's start, and adding it gives scene frames.
                // An object at 0-29 with offsets 10 and 20 prints "@10 @20".
                out << " @" << object->frame.start + offset;
            }
            if (!object->camera) {
                out << " nocamera";
            }
            if (object->group) {
                out << " grouped";
            }
            for (const auto& effect : object->effects.list) {
                out << " " << System::wideToUtf8(effect->name);
                // Only the values read from the file: those that differ from a fresh instance's.
                const auto fresh = effect->create();
                // Values are joined with ";" and printed without their item names. A file value
                // equal to the default leaves no trace here, so cases must use values that differ
                // from it.
                std::string values;
                for (std::size_t i = 0; i < effect->items.size(); ++i) {
                    const std::string text = effect->items[i]->toString();
                    // Both instances are of one effect, so the same index means the same item in
                    // each.
                    if (text != fresh->items[i]->toString()) {
                        values += (values.empty() ? "" : ";") + text;
                    }
                }
                if (!values.empty()) {
                    out << "(" << values << ")";
                }
            }
            out << "\n";
        }
    }
    return out.str();
}

class VnjImportTest : public ::testing::Test {
protected:
    VnjImportTest()
    {
        // The effects are registered after the services member was built, since members are
        // initialised before the constructor body runs.
        auto* service = System::Singleton<Effect::EffectService>::getInstance();
        // The specs are static, so they outlive the fixture object that gtest builds anew for each
        // test.
        static const Fixture::EffectSpec control{L"グループ制御", 4, 1, 1, true, true};
        static const Fixture::EffectSpec cameraFilter{L"試験カメラフィルタ", 3, 4, 4};
        // Registers this effect just when the service cannot create it yet.
        if (!service->createEffect(control.name)) {
            service->registerEffect<Fixture::TestEffect>(control);
        }
        service->registerEffect<Fixture::TestEffect>(cameraFilter);
        service->registerEffect<PathInput>();
        dir = services.root / "work";
        fs::create_directories(dir);
    }

    // Returns the path even if the conversion failed, because the helper's ASSERT does not stop
    // this function.
    fs::path write(const std::string& name, const std::string& body)
    {
        const fs::path path = dir / name;
        writeCp932(path, body);
        return path;
    }

    // The scene read from the text, or the error.
    std::string import(const std::string& body, Edit::Scene& scene)
    {
        // A whole-file failure comes back as text starting with "error: ", so a case can expect a
        // failure in the same string as a scene. Objects that are merely dropped do not end up
        // here; they show as missing lines and a status text.
        try {
            Edit::ProjectConvert::loadSceneFromVnj(scene, wide(write("case.vnj", body)));
        } catch (const std::exception& e) {
            return std::string("error: ") + e.what();
        }
        return dump(scene);
    }

    // Declared before dir and therefore destroyed after it; the work directory lies below its
    // root.
    Fixture::FileServices services{kEffectConf};
    fs::path dir;
};

TEST_F(VnjImportTest, ObjectsChainsAndEffects)
{
    // One project body with the dump it must give. The partial flag says whether the user must be
    // told that objects were lost.
    struct Case {
        const char* name;
        std::string body;
        std::string scene;
        bool partial;
    };
    const std::string x = "x=0.00,100.00,1\r\n";
    // 標準描画 shows up after an input even when the file does not name it, and once when it does;
    // filters stay without it. A chained section joins when it starts right after the previous end
    // (10, then 11) on the same layer. In the case of shared frames, 5-20 finds layer 1 taken by
    // 1-10 and goes to layer 2, where 1-3 still fits before it; 8-8 then finds both taken and goes
    // to layer 3. Moving an object is no failure, so that case expects no status text.
    const Case cases[] = {
        {"layer and frames count from 1", object(0, "layer=1\r\nstart=1\r\nend=30\r\n"), "L0 0-29 試験入力 標準描画\n",
         false},
        {"three chained sections become one object",
         object(0, "layer=2\r\nstart=1\r\nend=10\r\n") + object(1, "layer=2\r\nstart=11\r\nend=20\r\nchain=1\r\n")
             + object(2, "layer=2\r\nstart=21\r\nend=30\r\nchain=1\r\n"),
         "L1 0-29 @10 @20 試験入力 標準描画\n", false},
        {"a chained section two frames late stays separate",
         object(0, "layer=1\r\nstart=1\r\nend=10\r\n") + object(1, "layer=1\r\nstart=13\r\nend=20\r\nchain=1\r\n"),
         "L0 0-9 試験入力 標準描画\nL0 12-19 試験入力 標準描画\n", false},
        {"a chain on another layer stays separate",
         object(0, "layer=1\r\nstart=1\r\nend=10\r\n") + object(1, "layer=2\r\nstart=11\r\nend=20\r\nchain=1\r\n"),
         "L0 0-9 試験入力 標準描画\nL1 10-19 試験入力 標準描画\n", false},
        {"a chain after a failed section joins the last good object",
         object(0, "layer=1\r\nstart=1\r\nend=10\r\n") + object(1, "layer=1\r\nstart=11\r\nend=20\r\nchain=1\r\n", "")
             + object(2, "layer=1\r\nstart=11\r\nend=20\r\nchain=1\r\n"),
         "L0 0-19 @10 試験入力 標準描画\n", true},
        {"an older filter object is not supported", object(0, "layer=1\r\nstart=1\r\nend=30\r\n", "旧フィルタ"), "",
         true},
        {"with overlay the filter loads", object(0, "layer=1\r\nstart=1\r\nend=30\r\noverlay=1\r\n", "旧フィルタ"),
         "L0 0-29 試験フィルタ\n", false},
        {"a camera filter first is no filter object", object(0, "layer=1\r\nstart=1\r\nend=30\r\n", "旧カメラフィルタ"),
         "L0 0-29 試験カメラフィルタ\n", false},
        {"layer 0 is dropped",
         object(0, "layer=0\r\nstart=1\r\nend=30\r\n") + object(1, "layer=3\r\nstart=1\r\nend=30\r\n"),
         "L2 0-29 試験入力 標準描画\n", true},
        {"layer 10001 is dropped, 10000 is the last",
         object(0, "layer=10001\r\nstart=1\r\nend=30\r\n") + object(1, "layer=10000\r\nstart=1\r\nend=30\r\n"),
         "L9999 0-29 試験入力 標準描画\n", true},
        {"frames outside 1 to 2^30 are dropped",
         object(0, "layer=1\r\nstart=0\r\nend=30\r\n") + object(1, "layer=2\r\nstart=1\r\nend=1073741825\r\n")
             + object(2, "layer=3\r\nstart=1073741824\r\nend=1073741824\r\n")
             + object(3, "layer=4\r\nstart=-2147483648\r\nend=5\r\n"),
         "L2 1073741823-1073741823 試験入力 標準描画\n", true},
        {"an end before the start is dropped", object(0, "layer=1\r\nstart=10\r\nend=9\r\n"), "", true},
        {"a section without N.0 is dropped",
         object(0, "layer=1\r\nstart=1\r\nend=5\r\n", "") + object(1, "layer=1\r\nstart=6\r\nend=9\r\n"),
         "L0 5-8 試験入力 標準描画\n", true},
        {"missing keys drop the object",
         object(0, "start=1\r\nend=5\r\n") + object(1, "layer=1\r\nend=5\r\n") + object(2, "layer=1\r\nstart=1\r\n")
             + object(3, "layer=1\r\nstart=1\r\nend=5\r\n"),
         "L0 0-4 試験入力 標準描画\n", true},
        // Paste's rule: an object sharing frames with an earlier one moves to the next free layer.
        {"objects sharing frames on a layer",
         object(0, "layer=1\r\nstart=1\r\nend=10\r\n") + object(1, "layer=1\r\nstart=5\r\nend=20\r\n")
             + object(2, "layer=2\r\nstart=1\r\nend=3\r\n") + object(3, "layer=1\r\nstart=8\r\nend=8\r\n"),
         "L0 0-9 試験入力 標準描画\nL1 0-2 試験入力 標準描画\nL1 4-19 試験入力 標準描画\nL2 7-7 試験入力 標準描画\n", false},
        {"the run stops at the first missing section",
         object(0, "layer=1\r\nstart=1\r\nend=5\r\n") + object(2, "layer=1\r\nstart=6\r\nend=9\r\n"),
         "L0 0-4 試験入力 標準描画\n", false},
        {"camera, group and the next effects",
         object(0, "layer=1\r\nstart=1\r\nend=5\r\ncamera=0\r\ngroup=1\r\n")
             + "[0.1]\r\n_name=標準描画\r\n[0.2]\r\n_name=旧フィルタ\r\n"
             + object(1, "layer=2\r\nstart=1\r\nend=5\r\ngroup=1\r\n"),
         "L0 0-4 nocamera grouped 試験入力 標準描画 試験フィルタ\nL1 0-4 grouped 試験入力 標準描画\n", false},
        {"script kinds by name and by number",
         object(0, "layer=1\r\nstart=1\r\nend=5\r\n", "カスタムオブジェクト") + "name=表ソ入力\r\n"
             + object(1, "layer=2\r\nstart=1\r\nend=5\r\n", "カスタムオブジェクト") + "type=3\r\n"
             + object(2, "layer=3\r\nstart=1\r\nend=5\r\n", "カスタムオブジェクト") + "type=4\r\n"
             + object(3, "layer=4\r\nstart=1\r\nend=5\r\n", "カスタムオブジェクト"),
         "L0 0-4 表ソ入力 標準描画\nL1 0-4 試験入力 標準描画\n", true},
        {"track values become the number item's text",
         object(0, "layer=1\r\nstart=1\r\nend=30\r\n") + "x=0.00,100.00,1\r\n"
             + object(1, "layer=2\r\nstart=1\r\nend=30\r\n") + "x=5.0,7.5,97\r\n"
             + object(2, "layer=3\r\nstart=1\r\nend=30\r\n") + "x=1,2,2,3|4\r\n"
             + object(3, "layer=4\r\nstart=1\r\nend=30\r\n") + "x=12.5\r\n",
         "L0 0-29 試験入力(0.0,100.0,直線移動,0) 標準描画\nL1 0-29 試験入力(5.0,7.5,直線移動,3) 標準描画\n"
         "L2 0-29 試験入力(1.0,2.0,補間移動,4) 標準描画\nL3 0-29 試験入力(12.5) 標準描画\n",
         false},
        {"a bad track value keeps the default and the object",
         object(0, "layer=1\r\nstart=1\r\nend=30\r\n") + "x=1,2,abc\r\ny=3\r\n", "L0 0-29 試験入力(3.0) 標準描画\n",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The services live for the whole loop, so texts of the previous case would otherwise
        // count for this one.
        services.statusTexts.clear();
        // A new scene per case, so that objects do not pile up on its layers.
        Edit::Scene scene(1, 1);
        EXPECT_EQ(import(kHeader + c.body, scene), c.scene);
        // One text covers the whole import: the case with three objects lacking keys still expects
        // a single entry.
        const std::vector<std::wstring> partial{L"一部のオブジェクトの読み込みに失敗しました"};
        EXPECT_EQ(services.statusTexts, c.partial ? partial : std::vector<std::wstring>{});
    }
}

// Calls the loader of a single object, whose exceptions reach the test here. A scene import shows
// the user a general status text for dropped objects, so these messages could not be checked
// through it.
TEST_F(VnjImportTest, ObjectErrorsNameTheirSectionAndKey)
{
    struct Case {
        const char* keys;
        // Null adds no [0.0] section, either because the case wants none or because its keys
        // already carry one of their own.
        const char* effect;
        std::string error;
    };
    // Builds the message for a missing key, with the section and key that were looked up. For an
    // unknown script number that is the conversion table's section, not the object's.
    const auto undefined = [](const char* section, const char* key) {
        return std::string("ini file parameter undefined.\n\n[Note]\n section=") + section + " key=" + key;
    };
    const Case cases[] = {
        {"start=1\r\nend=5\r\n", "旧入力", undefined("0", "layer")},
        {"layer=1\r\nend=5\r\n", "旧入力", undefined("0", "start")},
        {"layer=1\r\nstart=1\r\n", "旧入力", undefined("0", "end")},
        {"layer=1\r\nstart=1\r\nend=5\r\n", nullptr, "no effect defined."},
        {"layer=1\r\nstart=1\r\nend=5\r\n[0.0]\r\nname=x\r\n", nullptr, undefined("0.0", "_name")},
        {"layer=1\r\nstart=1\r\nend=5\r\n", "カスタムオブジェクト", undefined("0.0", "type")},
        {"layer=1\r\nstart=1\r\nend=5\r\n[0.0]\r\n_name=カメラ効果\r\ntype=9\r\n", nullptr,
         undefined("OldScript.カメラ効果", "9")},
        {"layer=1\r\nstart=1\r\nend=5\r\n", "旧フィルタ", "filter object not support"},
        {"layer=1\r\nstart=1\r\nend=5\r\n", "無い効果", "not found effect."},
        {"layer=0\r\nstart=1\r\nend=5\r\n", "旧入力", "invalid layer index."},
        {"layer=1\r\nstart=6\r\nend=5\r\n", "旧入力", "invalid frame number list."},
        {"layer=1\r\nstart=1\r\nend=1073741825\r\n", "旧入力", "invalid frame number list."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        System::IniFile file;
        // The text is parsed from memory as UTF-8, so iconv takes no part in this test.
        file.loadMemory("[0]\r\n" + std::string(c.keys) + (c.effect ? std::string("[0.0]\r\n_name=") + c.effect + "\r\n" : ""));
        Edit::Scene scene(1, 1);
        Edit::GroupIdMap groups;
        std::string error;
        try {
            scene.layers.loadObjectVnjFile(file, "0", groups);
        } catch (const std::exception& e) {
            // If nothing is thrown, error stays empty and the search below fails, as no expected
            // text is empty.
            error = e.what();
        }
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // dump walks the lists of the layers, so they are updated first. The empty dump then shows
        // that the failed load left no object behind.
        scene.layers.updateLayerObjectList();
        EXPECT_EQ(dump(scene), "");
    }
}

TEST_F(VnjImportTest, HeaderValues)
{
    struct Case {
        std::string header;
        std::string result;
    };
    // Without audio_rate the scene gets 48000. A [vantor] section with no keys is reported like a
    // missing one, while a section lacking just height names the undefined parameter.
    const Case cases[] = {
        {"[vantor]\r\nwidth=640\r\nheight=360\r\nrate=30000\r\nscale=1001\r\n", "640x360 30000/1001 48000"},
        {"[vantor]\r\nwidth=64\r\nheight=36\r\nrate=24\r\nscale=1\r\naudio_rate=44100\r\n", "64x36 24/1 44100"},
        {"[vantor]\r\nwidth=640\r\nheight=360\r\nrate=0\r\nscale=1\r\n", "error: invalid scene settings."},
        {"[vantor]\r\nwidth=640\r\nheight=360\r\nrate=30\r\nscale=0\r\n", "error: invalid scene settings."},
        {"[vantor]\r\nwidth=-1\r\nheight=360\r\nrate=30\r\nscale=1\r\n", "error: invalid scene settings."},
        {"[vantor]\r\nwidth=640\r\nheight=360\r\nrate=30\r\nscale=1\r\naudio_rate=0\r\n",
         "error: invalid scene settings."},
        {"[vantor]\r\nwidth=640\r\nrate=30\r\nscale=1\r\n", "error: ini file parameter undefined."},
        {"[other]\r\nwidth=640\r\n", "error: vantor section not found"},
        {"[vantor]\r\n", "error: vantor section not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        Edit::Scene scene(1, 1);
        std::string result;
        try {
            Edit::ProjectConvert::loadSceneFromVnj(scene, wide(write("見本.vnj", c.header)));
            result = std::to_string(scene.width) + "x" + std::to_string(scene.height) + " "
                     + std::to_string(scene.videoRate) + "/" + std::to_string(scene.videoScale) + " "
                     + std::to_string(scene.audioRate);
            // The scene takes its name from the file name without the extension, not from a key in
            // the header.
            EXPECT_EQ(scene.name, L"見本");
        } catch (const std::exception& e) {
            result = std::string("error: ") + e.what();
        }
        // Compares just the beginning, so a case can give the first line of an error and leave out
        // the note after it.
        EXPECT_EQ(result.substr(0, std::min(result.size(), c.result.size())), c.result) << result;
        if (result.rfind("error: invalid", 0) == 0) {
            // Rejected values must also name the key they came from, which the shortened
            // comparison above does not cover.
            EXPECT_NE(result.find("section=vantor key="), std::string::npos) << result;
        }
    }
}

// The second section extends an object that is already on its layer. The control range has to
// follow, or it would still end at frame 9 instead of 29.
TEST_F(VnjImportTest, ChainedControlObjectRebuildsItsLayersRanges)
{
    Edit::Scene scene(1, 1);
    const std::string body = object(0, "layer=1\r\nstart=1\r\nend=10\r\n", "旧制御")
                             + object(1, "layer=1\r\nstart=11\r\nend=30\r\nchain=1\r\n", "旧制御");
    const std::string prefix = "L0 0-29 @10 グループ制御";
    // Only the start of the dump is compared, so effect values printed after the name do not
    // matter here.
    ASSERT_EQ(import(kHeader + body, scene).substr(0, prefix.size()), prefix);
    const auto& ranges = scene.layers.getEntry(0).controlRanges;
    // An ASSERT, because the next lines index the first range.
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].start, 0);
    EXPECT_EQ(ranges[0].end, 29);
}

TEST_F(VnjImportTest, NamesAndPathsDecodeAsIconvDoes)
{
    // 表 and ソ end in the byte 0x5C, a backslash in ASCII.
    const std::string body = object(0, "layer=1\r\nstart=1\r\nend=5\r\n", "カスタムオブジェクト")
                             + "name=表ソ入力\r\nファイル=/素材/表ソ\\表.png\r\n名前=ソース表\r\n";
    const fs::path path = write("表ソ.vnj", kHeader + body);
    // Makes sure the file really holds the two critical characters, 95 5C and 83 5C, before
    // anything is concluded from reading it.
    ASSERT_NE(readBytes(path).find("\x95\x5C\x83\x5C"), std::string::npos);
    const fs::path decoded = dir / "decoded.txt";
    // iconv decodes the file again as an independent reference, so the expected path does not rest
    // on the program's own decoder.
    ASSERT_EQ(std::system(("iconv -f CP932 -t UTF-8 '" + path.string() + "' > '" + decoded.string() + "'").c_str()), 0);
    const std::string theirs = readBytes(decoded);
    ASSERT_NE(theirs.find("ファイル=/素材/表ソ\\表.png\r\n"), std::string::npos);

    Edit::Scene scene(1, 1);
    Edit::ProjectConvert::loadSceneFromVnj(scene, wide(path));
    EXPECT_EQ(scene.name, L"表ソ");
    // The real backslash between ソ and 表 survives next to the two characters whose second byte has
    // the same value.
    EXPECT_EQ(dump(scene), "L0 0-4 表ソ入力(/素材/表ソ\\表.png;ソース表) 標準描画\n");
}

TEST(ConvertTrackValue, Texts)
{
    Fixture::FileServices services{kEffectConf};
    struct Case {
        const char* text;
        const char* result;
    };
    // The number's low four bits choose the movement, 64 becomes flag 1 and 32 becomes flag 2: 97
    // = 64 + 32 + 1 gives movement 1 with flags 3. Flag 4 comes from the table's SingleSection=2,
    // and 16 has no effect, so 18 reads like 2. A name after "@" is used when the table lacks the
    // number, as with 15; for 1 the table wins. Of the fields after the number the first is kept,
    // behind "|".
    const Case cases[] = {
        {"12.5", "12.5"},
        {"1,2", "1,2"},
        {"0.00,100.00,1", "0.00,100.00,直線移動,0"},
        {"0.00,100.00,  1  ", "0.00,100.00,直線移動,0"},
        {"0,1,97", "0,1,直線移動,3"},
        {"0,1,65", "0,1,直線移動,1"},
        {"0,1,33", "0,1,直線移動,2"},
        {"0,1,2", "0,1,補間移動,4"},
        {"0,1,18", "0,1,補間移動,4"},
        {"0,1,15@私の移動", "0,1,私の移動,0"},
        {"0,1,15 @私の移動", "0,1,私の移動,0"},
        {"0,1,1@私の移動", "0,1,直線移動,0"},
        {"0,1,15", "0,1,,0"},
        {"0,1,1\tx", "0,1,直線移動,0"},
        {"0,1,1,25", "0,1,直線移動,0|25"},
        {"0,1,1,25,9,9", "0,1,直線移動,0|25"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Edit::ProjectConvert::convertTrackValue(c.text), c.result) << c.text;
    }
    // The movement field must begin with a number that fits: empty, letters, a bare inline name
    // and an overflowing value all throw instead of falling back to a default.
    for (const char* text : {"0,1,", "0,1,abc", "0,1,@名前", "0,1,99999999999"}) {
        EXPECT_THROW(Edit::ProjectConvert::convertTrackValue(text), std::exception) << text;
    }
}

TEST(ConvertTrackValue, WithoutATableOnlyTheInlineNameAndFlags)
{
    // With no table the movement name comes out empty unless the text brings its own. The flags do
    // not need the table: 127 has both 64 and 32 set, which gives 3.
    Fixture::FileServices services;
    EXPECT_EQ(Edit::ProjectConvert::convertTrackValue("0,1,1"), "0,1,,0");
    EXPECT_EQ(Edit::ProjectConvert::convertTrackValue("0,1,127@私の移動"), "0,1,私の移動,3");
}

TEST(ConvertEffectName, Sections)
{
    Fixture::FileServices services{kEffectConf};
    struct Case {
        const char* section;
        const char* result;
    };
    // An ordinary name passes unchanged, even 旧入力, which the table's [OldScript] section maps;
    // that mapping is not part of this function. For the script kinds a name that is not empty
    // wins over the type, and the type is looked up in the section of that kind.
    const Case cases[] = {
        {"_name=ぼかし\r\n", "ぼかし"},
        {"_name=旧入力\r\n", "旧入力"},
        {"_name=カスタムオブジェクト\r\nname=私の図形\r\ntype=3\r\n", "私の図形"},
        {"_name=カスタムオブジェクト\r\ntype=3\r\n", "試験入力"},
        {"_name=カスタムオブジェクト\r\nname=\r\ntype=3\r\n", "試験入力"},
        {"_name=カメラ効果\r\ntype=3\r\n", "error: ini file parameter undefined.\n\n[Note]\n section=OldScript.カメラ効果 key=3"},
        {"_name=アニメーション効果\r\n", "error: ini file parameter undefined.\n\n[Note]\n section=1.0 key=type"},
        {"name=x\r\n", "error: ini file parameter undefined.\n\n[Note]\n section=1.0 key=_name"},
    };
    for (const auto& c : cases) {
        System::IniFile file;
        file.loadMemory(std::string("[1.0]\r\n") + c.section);
        std::string result;
        try {
            result = System::wideToUtf8(Edit::ProjectConvert::convertEffectName(file.getSection("1.0")));
        } catch (const std::exception& e) {
            result = std::string("error: ") + e.what();
        }
        // Long error texts are compared up to the length of the expected one.
        EXPECT_EQ(result.substr(0, std::string(c.result).size()), c.result) << c.section;
    }
}

TEST(ShippedEffectSettings, OlderMovementTableReadsAlikeAndNamesRegisteredMovements)
{
    // QV_SOURCE_DIR has to be set in the test environment: getenv gives a null pointer otherwise,
    // and a path cannot be made from that.
    const fs::path shipped = fs::path(std::getenv("QV_SOURCE_DIR")) / "data" / "effect.conf";
    TestSupport::expectIniOutsideCheck(shipped);

    // The services get the same text that is parsed below, so the conversion at the end and the
    // table walked here agree.
    Fixture::FileServices services{TestSupport::readText(shipped)};
    System::IniFile file;
    ASSERT_EQ(file.loadFile(wide(shipped)), System::IniFile::LoadResult::Read);
    const auto* modes = file.findSectionMap("OldScript.trackmode");
    ASSERT_NE(modes, nullptr);
    std::set<std::wstring> names;
    for (const auto& [key, value] : *modes) {
        if (key == "SingleSection") {
            // The value of SingleSection is itself one of the movement numbers, so it must occur
            // as a key in the same section.
            EXPECT_EQ(modes->count(value.text), 1u) << "SingleSection names no older movement";
            continue;
        }
        // A key that is not a number makes stoi throw and fails the test. The limit of 16 follows
        // from the four bits the conversion uses for the movement.
        const int number = std::stoi(key);
        EXPECT_TRUE(number >= 0 && number < 16) << key;
        EXPECT_NO_THROW(Effect::MovementLookup::find(value.toString())) << value.text;
        names.insert(value.toString());
    }
    // Counts distinct names: two numbers sharing a movement would count once.
    EXPECT_EQ(names.size(), 11u);
    for (const char* kind : {"OldScript.アニメーション効果", "OldScript.カスタムオブジェクト", "OldScript.カメラ効果"}) {
        // The three script sections must exist but hold no entries.
        ASSERT_NE(file.findSectionMap(kind), nullptr) << kind;
        EXPECT_TRUE(file.findSectionMap(kind)->empty()) << kind;
    }
    // Through the program's own conversion, every older number reads back into a number item.
    for (const auto& [key, value] : *modes) {
        if (key == "SingleSection") {
            continue;
        }
        // The list comes before the item that is given it, and both are new for each number, so no
        // movement is left over from the previous one.
        std::vector<Effect::EffectItem*> items;
        Effect::EffectItemNumber item(items, L"X", 0.0, -100.0, 100.0, 0.1);
        item.loadVnjValue("1.5,2.5," + key, L"x", L"試験", false);
        EXPECT_EQ(item.movement->name, value.toString()) << key;
    }
}

TEST(NumberItemOlderValue, ConvertsUnlessTheValueIsANumber)
{
    Fixture::FileServices services{kEffectConf};
    std::vector<Effect::EffectItem*> items;
    Effect::EffectItemNumber item(items, L"X", 0.0, -100.0, 100.0, 0.1);
    // False marks an older value that needs conversion: 97 turns into 直線移動 with flags 3.
    item.loadVnjValue("1.5,2.5,97", L"x", L"試験", false);
    EXPECT_EQ(item.toString(), "1.5,2.5,直線移動,3");
    // A script's number is the value itself.
    item.loadVnjValue("7", L"x", L"試験", true);
    EXPECT_EQ(item.toString(), "7.0");
    // With true the text is taken in the current form, movement name included, and no number is
    // looked up.
    item.loadVnjValue("1.0,2.0,補間移動,0", L"x", L"試験", true);
    EXPECT_EQ(item.toString(), "1.0,2.0,補間移動,0");
    // A text without digits in the movement field raises and leaves the item.
    EXPECT_THROW(item.loadVnjValue("3,4,x", L"x", L"試験", false), std::exception);
    // A failed load must not leave the item half changed, so the previous value is still there in
    // full.
    EXPECT_EQ(item.toString(), "1.0,2.0,補間移動,0");
}

// The edit service's entry point: a transaction, a new current scene, or nothing on a failure.
class VnjImportServiceTest : public VnjImportTest {
protected:
    // The order matters: members are built from top to bottom, so edit is bound after its holder
    // exists, and they are destroyed in reverse.
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undoHolder;
    System::Singleton<Edit::EditService> editHolder;
    Edit::EditService& edit = *System::Singleton<Edit::EditService>::getInstance();
};

TEST_F(VnjImportServiceTest, ImportMakesTheSceneCurrent)
{
    // Adds up the scene ids instead of counting calls. A total of 1 means one event for scene 1;
    // an event for scene 0 would not show.
    int sceneEvents = 0;
    System::Singleton<Event::EventService>::getInstance()->currentSceneListeners.subscribe(this, [&](int id) { sceneEvents += id; });
    const auto counter = Edit::editCounter.load();
    LogCapture log;
    const fs::path path = write("表ソ.vnj", kHeader + object(0, "layer=1\r\nstart=1\r\nend=30\r\n"));
    ASSERT_TRUE(edit.importVnjScene(wide(path)));
    EXPECT_GT(Edit::editCounter.load(), counter);
    // The project already holds scene 0, so the imported scene is the second and gets id 1.
    ASSERT_EQ(edit.project.scenes.size(), 2u);
    EXPECT_EQ(edit.getCurrentScene()->id, 1);
    EXPECT_EQ(edit.getCurrentScene()->name, L"表ソ");
    EXPECT_EQ(edit.getCurrentScene()->width, 640);
    EXPECT_EQ(dump(*edit.getCurrentScene()), "L0 0-29 試験入力 標準描画\n");
    EXPECT_EQ(sceneEvents, 1);
    EXPECT_EQ(log.count("INFO|Edit::EditService::updateScene|set current scnene [表ソ](1)"), 1);
    EXPECT_TRUE(services.statusTexts.empty());
    // The transaction closed: another opens at once.
    { auto section = edit.beginUpdateSection(); }

    // Importing the same file again adds another scene with the next id instead of replacing the
    // first.
    ASSERT_TRUE(edit.importVnjScene(wide(path)));
    EXPECT_EQ(edit.getCurrentScene()->id, 2);
    // The listener refers to the local sceneEvents, so it has to be gone before this function
    // returns.
    System::Singleton<Event::EventService>::getInstance()->currentSceneListeners.unsubscribe(this);
}

TEST_F(VnjImportServiceTest, AFailedImportAddsNoScene)
{
    // The first body has no [vantor] section. The second is the header without its last 9
    // characters, "scale=1" and the line break, so one required key is missing.
    for (const std::string& body : {std::string("[scene]\r\nwidth=1\r\n"), kHeader.substr(0, kHeader.size() - 9)}) {
        services.statusTexts.clear();
        const fs::path path = write("壊れた.vnj", body);
        EXPECT_FALSE(edit.importVnjScene(wide(path)));
        EXPECT_EQ(edit.project.scenes.size(), 1u);
        // The scene that was current before stays current.
        EXPECT_EQ(edit.getCurrentScene()->id, 0);
        EXPECT_EQ(services.statusTexts, std::vector<std::wstring>{L"シーンの読み込みに失敗しました"});
        { auto section = edit.beginUpdateSection(); }
    }
    // A file that does not exist is reported as false too, rather than as an exception.
    EXPECT_FALSE(edit.importVnjScene(System::utf8ToWide((dir / "無い.vnj").string())));
    EXPECT_EQ(edit.project.scenes.size(), 1u);
}

}  // namespace

}  // namespace vnj_import_test
