/*
 * Checks the project and scene file formats from both sides: what is written, what is read back,
 * and what happens to input that is malformed, oversized or hostile to memory. buildFixture fills
 * a project whose saved bytes are compared with golden files, then loaded and saved again to show
 * that nothing changes. The reader tests build file texts from kScene0 and object() and load them
 * through loadText or straight from memory. Errors are compared by their beginning, since messages
 * may carry details after it. Tests that need resource limits run their work in a child process
 * and report through its exit code.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "ChildProcess.h"
#include "FileFixture.h"
#include "IniOutsideCheck.h"
#include "core/IniFile.h"
#include "core/LogCapture.h"
#include "core/Text.h"
#include "core/Version.h"
#include "effect/EffectBase.h"
#include "project/FrameRatePreset.h"
#include "project/Group.h"
#include "project/GroupIdMap.h"
#include "project/NameValue.h"
#include "project/NewSceneSettings.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "project/SceneText.h"

namespace project_file_test {

namespace fs = std::filesystem;

namespace {

std::string readBytes(const fs::path& path)
{
    // Binary mode keeps the CRLF line ends as they are, which the byte comparisons rely on.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // caller reads or loads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

fs::path goldenPath(const std::string& name)
{
    // QV_SOURCE_DIR has to be set in the environment, since its value is used as a path without a
    // check.
    return fs::path(std::getenv("QV_SOURCE_DIR")) / "tests/project/golden" / name;
}

// The search goes on after the inserted text, so a replacement that contains the searched text
// ends: "a" to "aa" turns "aba" into "aabaa". An empty search text would match at every position
// and is skipped.
std::string replaceText(std::string text, const std::string& from, const std::string& to)
{
    if (!from.empty()) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
    }
    return text;
}

// The golden file's bytes, "@FILE@" standing for the written file's path;
// QV_UPDATE_GOLDEN=1 rewrites it from the written file first.
std::string golden(const std::string& name, const fs::path& written)
{
    if (const char* update = std::getenv("QV_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
        // In this mode the comparison that follows passes by construction, so the rewritten golden
        // file has to be read through before it is kept. The path is swapped for the marker
        // because the work folder is not part of the expected content.
        writeBytes(goldenPath(name), replaceText(readBytes(written), written.string(), "@FILE@"));
    }
    return replaceText(readBytes(goldenPath(name)), "@FILE@", written.string());
}

// Python's configparser must read what the program's reader reads.
void expectOutsideCheck(const fs::path& path)
{
    TestSupport::expectIniOutsideCheck(path);
}

// The effect list comes out as input, output and then the optional filter. buildFixture relies on
// this order when it takes list[0] as the input and list[2] as the filter.
std::shared_ptr<Edit::Object> place(Edit::Scene& scene, std::int32_t layer, std::int32_t start, std::int32_t end,
                                    bool filter)
{
    const std::size_t position = scene.layers.createObject(L"試験入力", layer, start, end);
    auto object = scene.layers.findEntry(layer)->objects[position];
    auto& effects = object->effects;
    effects.setOutputEffect(effects.findDefine(L"試験出力"));
    if (filter) {
        object->addEffect(L"試験フィルタ");
    }
    return object;
}

// Two scenes, a group spanning both, section points, changed layers, a focus
// object, plug-in data and Japanese names.
void buildFixture(Edit::Project& project)
{
    project.path = L"/home/利用者/作品/見本.vnp2";
    // The scene numbers 0 and 2 leave a gap, so a mix-up of scene number and display order shows:
    // scene 2 has display order 1.
    project.displaySceneId = 2;
    project.previewSceneId = 0;
    auto root = project.getOrCreateScene(0);
    auto second = project.getOrCreateScene(2);
    root->name = L"ルート";
    second->name = L"場面 二";
    second->width = 1280;
    second->height = 720;
    second->videoRate = 30000;
    second->videoScale = 1001;
    second->background = {1.0f, 0.0f, 0.0f, 1.0f};
    second->outputWidth = 640;
    second->outputAudio = false;
    second->outputFile = L"/tmp/出力.avi";
    second->view.cursorFrame = 42;
    second->view.displayLayerHeight = 30;
    second->view.zoom.setValue(750);
    second->view.cameraPosition = {10.0f, -20.5f, -900.0f, 1.0f};
    second->view.gridX = {8, -8, 100};
    second->view.gridY = {};
    second->view.tempoBpm = 98.5f;

    // Shared by an object in each scene, so the file has to identify the group across scenes. The
    // objects keep it alive after this function returns.
    auto sharedGroup = std::make_shared<Edit::Group>();
    auto first = place(*root, 0, 0, 99, true);
    // addSection takes scene frames. The object starts at frame 0, so the offsets read back later
    // are the same numbers, 30 and 60.
    first->addSection(30, {});
    first->addSection(60, {});
    // The spaces at both ends have to survive writing and reading; the second save would differ if
    // the reader trimmed them.
    first->name = L" 前後に空白 ";
    first->camera = false;
    first->setGroup(sharedGroup);
    Fixture::asTest(*first->effects.list[0]).x->setValueAt(12.5, 0);
    Fixture::asTest(*first->effects.list[2]).y->setValueAt(-3.0, 0);
    first->effects.list[2]->disable = true;

    auto focus = place(*root, 2, 10, 50, false);
    focus->clipping = true;
    focus->groupControl = false;
    root->view.focusObject = focus;
    auto& background = *root->layers.ensureLayer(2).layer;
    background.name = L"背景";
    background.volume = 99.5f;
    background.lock = true;

    auto third = place(*second, 1, 5, 40, false);
    third->setGroup(sharedGroup);
    auto fourth = place(*second, 1, 100, 120, true);
    // A group with a single member must still load as a group, and as a different one from the
    // shared group.
    fourth->setGroup(std::make_shared<Edit::Group>());
    second->layers.ensureLayer(0).layer->hide = true;
    // Beyond the last used layer: not written.
    second->layers.ensureLayer(5).layer->x = 7;

    // The value containing an equals sign checks that a line is split at its first one. The key
    // "plugin.name" has the same spelling as the key that names the plug-in in the file, and the
    // second plug-in has no data at all.
    project.pluginData["試験プラグイン"] = {{"data", "0a1bff"}, {"名前", "値=そのまま"}, {"plugin.name", "x"}};
    project.pluginData["空"] = {};
    for (const auto& [id, scene] : project.scenes) {
        scene->layers.updateLayerObjectList();
    }
}

class ProjectFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder of its own, so that tests which list or count its entries see just what they
        // created themselves.
        dir = services.root / "work";
        fs::create_directories(dir);
    }

    std::unique_ptr<System::IniFile> readIni(const fs::path& path)
    {
        auto file = std::make_unique<System::IniFile>();
        file->loadFile(path.wstring());
        return file;
    }

    // Loads a project file from text; answers the error text or "".
    std::string loadText(Edit::Project& project, const std::string& text)
    {
        const fs::path path = dir / "input.vnp2";
        // The same file name serves each call, so a later call in a test overwrites the earlier
        // text.
        writeBytes(path, text);
        try {
            // The project may be partly filled when this throws. Tests look at its state
            // afterwards, so the exception is turned into text instead of ending the test.
            project.loadProjectFile(path.wstring());
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    Fixture::FileServices services;
    fs::path dir;
};

// Holds the video keys a scene cannot load without. The text ends inside [scene.0], so keys
// appended directly to it still belong to that section until the next header.
const std::string kScene0 = "[scene.0]\r\nscene=0\r\nvideo.width=640\r\nvideo.height=480\r\nvideo.rate=30\r\nvideo.scale=1\r\n";

// The keys must end with a line break, or the effect header would run into the last value. Passing
// false for effect leaves out the effect section, so a test can append a faulty one or none.
std::string object(const std::string& name, const std::string& keys, bool effect = true)
{
    std::string text = "[" + name + "]\r\n" + keys;
    if (effect) {
        text += "[" + name + ".0]\r\neffect.name=試験入力\r\n";
    }
    return text;
}

TEST_F(ProjectFileTest, FixtureSavesAsGoldenAndRoundTrips)
{
    Edit::Project project;
    buildFixture(project);
    const fs::path first = dir / "first.vnp2";
    project.saveProjectFile(first.wstring());
    const std::string bytes = readBytes(first);
    EXPECT_EQ(bytes, golden("fixture.vnp2", first));
    expectOutsideCheck(first);

    Edit::Project loaded;
    loaded.loadProjectFile(first.wstring());
    EXPECT_EQ(loaded.path, project.path);
    EXPECT_TRUE(services.statusTexts.empty());
    auto root = loaded.findScene(0);
    auto second = loaded.findScene(2);
    ASSERT_TRUE(root && second);
    // The display order comes from the position among the scenes, not from the scene number 2.
    EXPECT_EQ(second->displayOrder, 1);
    ASSERT_NE(root->view.focusObject, nullptr);
    EXPECT_EQ(root->view.focusObject->frame.start, 10);
    const auto& firstObject = root->layers.getEntry(0).objects.at(0);
    const auto& thirdObject = second->layers.getEntry(1).objects.at(0);
    const auto& fourthObject = second->layers.getEntry(1).objects.at(1);
    EXPECT_EQ(firstObject->frame.sectionOffsets, (std::vector<std::int32_t>{30, 60}));
    // Both objects belong to different scenes, so equal pointers show that group numbers are
    // resolved over the whole project rather than per scene.
    EXPECT_EQ(firstObject->group, thirdObject->group);
    ASSERT_NE(fourthObject->group, nullptr);
    EXPECT_NE(fourthObject->group, firstObject->group);
    // The last object is on layer 1, so two layers come back. The changed layer 5 was beyond it
    // and left no trace in the file.
    EXPECT_EQ(second->layers.getLayerCount(), 2);

    const fs::path again = dir / "again.vnp2";
    // The copy has another file name but must match byte for byte, so a project file cannot
    // contain the name it is written under. The path inside it is the project's own.
    loaded.saveProjectFile(again.wstring());
    EXPECT_EQ(readBytes(again), bytes);
}

TEST_F(ProjectFileTest, SceneFileSavesAsGoldenAndRoundTrips)
{
    Edit::Project project;
    buildFixture(project);
    const fs::path first = dir / "first.scene";
    project.saveSceneFile(first.wstring(), *project.findScene(0));
    EXPECT_EQ(readBytes(first), golden("fixture.scene", first));
    expectOutsideCheck(first);

    Edit::Project other;
    // The target has number 5 while the file was saved from scene 0. Loading replaces the contents
    // and the name but keeps the target's number.
    auto scene = other.getOrCreateScene(5);
    other.loadSceneFile(first.wstring(), *scene);
    EXPECT_EQ(scene->name, L"ルート");
    EXPECT_EQ(scene->id, 5);
    EXPECT_EQ(scene->layers.getEntry(2).objects.size(), 1u);
    EXPECT_EQ(scene->view.focusObject, scene->layers.getEntry(2).objects.at(0));

    // Saved under its old number and path, the scene gives the same bytes.
    Edit::Project renamed;
    auto copy = renamed.getOrCreateScene(0);
    renamed.loadSceneFile(first.wstring(), *copy);
    const fs::path again = dir / "again.scene";
    // A scene file does contain the path it is written to, so the copy has to be saved under the
    // first name to compare equal. The original is moved aside before that save overwrites it.
    fs::rename(first, dir / "keep.scene");
    renamed.saveSceneFile(first.wstring(), *copy);
    EXPECT_EQ(readBytes(first), readBytes(dir / "keep.scene"));
}

// The golden files fix the number; this ties it to the generated version header.
TEST_F(ProjectFileTest, FilesStoreTheGeneratedBuildNumber)
{
    Edit::Project project;
    project.getOrCreateScene(0);
    const fs::path projectPath = dir / "version.vnp2";
    const fs::path scenePath = dir / "version.scene";
    project.saveProjectFile(projectPath.wstring());
    project.saveSceneFile(scenePath.wstring(), *project.findScene(0));
    const struct {
        fs::path path;
        const char* section;
    } cases[] = {{projectPath, "project"}, {scenePath, "scene"}};
    for (const auto& c : cases) {
        System::IniFile file;
        ASSERT_EQ(file.loadFile(c.path.wstring()), System::IniFile::LoadResult::Read) << c.section;
        EXPECT_EQ(file.getSection(c.section).findValue("version").text, System::Version::kBuildText) << c.section;
    }
}

TEST_F(ProjectFileTest, ClearEmptiesTheRecord)
{
    Edit::Project project;
    buildFixture(project);
    project.copiedScene = project.findScene(2);
    project.sceneHistory = {2, 0};
    project.previewSceneId = 2;
    // Held across clear() so that the object outlives its scene and its layer can still be read.
    const auto object = project.findScene(0)->layers.getEntry(0).objects.at(0);
    project.clear();
    // Anyone still holding the object can tell from layer -1 that it has left the scene.
    EXPECT_EQ(object->layer, -1);
    EXPECT_TRUE(project.scenes.empty());
    EXPECT_TRUE(project.pluginData.empty());
    EXPECT_EQ(project.copiedScene, nullptr);
    EXPECT_TRUE(project.sceneHistory.empty());
    EXPECT_TRUE(project.path.empty());
    EXPECT_EQ(project.displaySceneId, 0);
    // clear() resets the displayed scene but leaves the preview scene number as it was.
    EXPECT_EQ(project.previewSceneId, 2);
}

TEST_F(ProjectFileTest, SmallCasesOfTheWriter)
{
    {
        Edit::Project project;
        project.getOrCreateScene(0);
        const fs::path path = dir / "new.vnp2";
        project.saveProjectFile(path.wstring());
        EXPECT_EQ(readBytes(path), golden("new.vnp2", path));
        expectOutsideCheck(path);
    }
    struct Case {
        float volume;
        bool beyondLast;
        bool written;
    };
    // A layer section is written when a setting differs from its default and the layer is not
    // beyond the last one holding an object. The object is on layer 1: a volume of 100 is the
    // default and is left out, 99.5 on layer 1 is written, and 99.5 on layer 3 is lost.
    for (const Case& c : {Case{100.0f, false, false}, Case{99.5f, false, true}, Case{99.5f, true, false}}) {
        Edit::Project project;
        auto scene = project.getOrCreateScene(0);
        place(*scene, 1, 0, 10, false);
        scene->layers.ensureLayer(c.beyondLast ? 3 : 1).layer->volume = c.volume;
        scene->layers.updateLayerObjectList();
        const fs::path path = dir / "layer.vnp2";
        project.saveProjectFile(path.wstring());
        auto file = readIni(path);
        EXPECT_EQ(file->hasSection("layer.0"), c.written) << c.volume;
        if (c.written) {
            EXPECT_EQ(file->getValue("layer.0", "volume").text, "99.500000");
        }
        Edit::Project loaded;
        loaded.loadProjectFile(path.wstring());
        // An entry may have no layer record after loading, and such a layer counts as having the
        // default volume of 100.
        EXPECT_EQ(loaded.findScene(0)->layers.getEntry(c.beyondLast ? 3 : 1).layer
                      ? loaded.findScene(0)->layers.getEntry(c.beyondLast ? 3 : 1).layer->volume
                      : 100.0f,
                  c.written ? 99.5f : 100.0f);
    }
}

TEST_F(ProjectFileTest, ObjectSectionErrors)
{
    struct Case {
        std::string keys;
        std::string message;
    };
    // The frame list is start, middle points, end, with the points strictly between the two. So
    // 0,0,10 and 0,10,10 fail for a point on an end, 0,4,4,10 for a repeated point, and 0,20,10
    // for a point past the end. Required keys report "or undefined" with a bad number, while
    // optional ones such as camera and group do not, because leaving them out is allowed.
    const std::vector<Case> cases = {
        {"frame=0,10\r\n", "ini file parameter undefined."},
        {"layer=x\r\nframe=0,10\r\n", "ini file parameter invalid format(int) or undefined."},
        {"layer=0\r\n", "ini file parameter undefined."},
        {"layer=0\r\nframe=5\r\n", "not enough frame number list."},
        {"layer=0\r\nframe=10,5\r\n", "invalid frame number list."},
        {"layer=0\r\nframe=,5\r\n", "ini file parameter invalid format(int) or undefined."},
        {"layer=0\r\nframe=0,0,10\r\n", "invalid frame number list."},
        {"layer=0\r\nframe=0,10,10\r\n", "invalid frame number list."},
        {"layer=0\r\nframe=0,4,4,10\r\n", "invalid frame number list."},
        {"layer=0\r\nframe=0,20,10\r\n", "invalid frame number list."},
        {"layer=0\r\nframe=0,2147483647\r\n", "invalid frame number list."},
        {"layer=0\r\nframe=-1,5\r\n", "invalid frame number list."},
        {"layer=-1\r\nframe=0,5\r\n", "invalid layer index."},
        {"layer=2147483647\r\nframe=0,5\r\n", "invalid layer index."},
        {"layer=0\r\nframe=0,5\r\ncamera=no\r\n", "ini file parameter invalid format(int)."},
        {"layer=0\r\nframe=0,5\r\ngroup=x\r\n", "ini file parameter invalid format(int)."},
    };
    for (const Case& c : cases) {
        Edit::Scene scene(0, 0);
        System::IniFile file;
        file.loadMemory(object("0", c.keys));
        Edit::GroupIdMap groups;
        try {
            // A fresh scene and group map per case keep one failure from affecting the next.
            scene.layers.loadObjectIniFile(file, "0", groups);
            ADD_FAILURE() << c.keys;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.keys << " -> " << e.what();
        }
        // A failed load must leave no half-read object behind on any layer.
        for (const auto& entry : scene.layers.entries) {
            EXPECT_TRUE(entry->objects.empty()) << c.keys;
        }
    }
    struct EffectCase {
        std::string text;
        std::string message;
    };
    // Effects are read as a run starting at index 0, so an object with just [0.1] has no effect at
    // all. The last case puts an audio filter after an input of another type.
    const std::vector<EffectCase> effectCases = {
        {object("0", "layer=0\r\nframe=0,5\r\n", false), "no effect defined."},
        {object("0", "layer=0\r\nframe=0,5\r\n", false) + "[0.1]\r\neffect.name=試験入力\r\n", "no effect defined."},
        {object("0", "layer=0\r\nframe=0,5\r\n", false) + "[0.0]\r\nx=1\r\n", "ini file parameter undefined."},
        {object("0", "layer=0\r\nframe=0,5\r\n", false) + "[0.0]\r\neffect.name=無い効果\r\n", "not found effect."},
        {object("0", "layer=0\r\nframe=0,5\r\n") + "[0.1]\r\neffect.name=試験音声フィルタ\r\n",
         "different effect type."},
    };
    for (const EffectCase& c : effectCases) {
        Edit::Scene scene(0, 0);
        System::IniFile file;
        file.loadMemory(c.text);
        Edit::GroupIdMap groups;
        try {
            scene.layers.loadObjectIniFile(file, "0", groups);
            ADD_FAILURE() << c.text;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.text << " -> " << e.what();
        }
        // The object's own section was readable here and the failure came later, from its effects.
        // The object must still not stay on its layer.
        EXPECT_TRUE(scene.layers.getEntry(0).objects.empty());
    }
}

TEST_F(ProjectFileTest, ObjectSectionValues)
{
    Edit::Scene scene(0, 0);
    System::IniFile file;
    // The points 60 and 30 are out of order in the text and come back sorted. Group number 2
    // appears in two sections, and group number 0 means no group.
    file.loadMemory(object("0", "layer=3\r\nframe=0,60,30,99\r\ngroup=2\r\nclipping=1\r\nname=名前\r\n")
                    + object("1", "layer=4\r\nframe=0,9\r\ngroup=2\r\ncamera=0\r\ngroup.control=0\r\n")
                    + object("2", "layer=5\r\nframe=0,9\r\ngroup=0\r\n")
                    + "[3]\r\nlayer=6\r\nframe=0,9\r\n[3.0]\r\neffect.name=試験入力\r\n"
                      "[3.1]\r\neffect.name=試験フィルタ\r\nX=1.5\r\n[3.2]\r\neffect.name=試験出力\r\n");
    // One map goes through the four calls, so that group number 2 in sections 0 and 1 leads to the
    // same group.
    Edit::GroupIdMap groups;
    auto a = scene.layers.loadObjectIniFile(file, "0", groups);
    auto b = scene.layers.loadObjectIniFile(file, "1", groups);
    auto c = scene.layers.loadObjectIniFile(file, "2", groups);
    auto d = scene.layers.loadObjectIniFile(file, "3", groups);
    EXPECT_EQ(a->frame.sectionOffsets, (std::vector<std::int32_t>{30, 60}));
    EXPECT_EQ(a->layer, 3);
    // Camera and group control are on unless the section turns them off; section 0 leaves both
    // out, section 1 sets both to 0.
    EXPECT_TRUE(a->clipping && a->camera && a->groupControl);
    EXPECT_EQ(a->name, L"名前");
    ASSERT_NE(a->group, nullptr);
    EXPECT_EQ(a->group, b->group);
    EXPECT_TRUE(a->group->hasMember(*b));
    EXPECT_FALSE(b->camera || b->groupControl);
    EXPECT_EQ(c->group, nullptr);
    // The output stands second whatever order the sections give.
    ASSERT_EQ(d->effects.list.size(), 3u);
    EXPECT_EQ(std::wstring(d->effects.list[1]->name), L"試験出力");
    EXPECT_EQ(std::wstring(d->effects.list[2]->name), L"試験フィルタ");
}

TEST_F(ProjectFileTest, ProjectReaderTables)
{
    // Whole-read failures: the error of the section, and no path.
    struct Failure {
        std::string text;
        std::string message;
    };
    // The head names a file on purpose: the path must still be empty after a failure, although the
    // text supplies one.
    const std::string head = "[project]\r\nfile=/x.vnp2\r\n";
    // The third case lacks video keys as well, yet reports the scene number, so the number is
    // checked before the video settings. A layer section is held to the same limits: its layer
    // index and its scene number both have to be in range.
    const std::vector<Failure> failures = {
        {head + "[scene.0]\r\nvideo.width=1\r\n", "ini file parameter undefined."},
        {head + "[scene.0]\r\nscene=a\r\n", "ini file parameter invalid format(int) or undefined."},
        {head + "[scene.0]\r\nscene=-1\r\nvideo.width=1\r\n", "invalid scene number."},
        {head + "[scene.0]\r\nscene=0\r\nvideo.width=1\r\n", "ini file parameter undefined."},
        {head + "[scene.0]\r\nscene=0\r\nvideo.width=1\r\nvideo.height=1\r\nvideo.rate=x\r\nvideo.scale=1\r\n",
         "ini file parameter invalid format(int) or undefined."},
        {head + kScene0 + "video.background=red\r\n", "ini file parameter invalid format(RGB)."},
        {head + kScene0 + "display.grid.step=x\r\n", "ini file parameter invalid format(float)."},
        {head + kScene0 + "[layer.0]\r\nname=x\r\n", "ini file parameter undefined."},
        {head + kScene0 + "[layer.0]\r\nlayer=-1\r\n", "invalid layer index."},
        {head + kScene0 + "[layer.0]\r\nlayer=2147483647\r\n", "invalid layer index."},
        {head + kScene0 + "[layer.0]\r\nlayer=1\r\nscene=-3\r\n", "invalid scene number."},
        {head + kScene0 + "[layer.0]\r\nlayer=1\r\nvolume=loud\r\n", "ini file parameter invalid format(float)."},
    };
    for (const Failure& f : failures) {
        Edit::Project project;
        EXPECT_EQ(loadText(project, f.text).rfind(f.message, 0), 0u) << f.text;
        EXPECT_TRUE(project.path.empty());
    }
    // Scene settings below 1 would divide by zero later.
    for (const char* key : {"video.width", "video.height", "video.rate", "video.scale", "audio.rate"}) {
        std::string text = head + kScene0;
        const std::string line = std::string(key) + "=";
        // When a key occurs twice, the first one counts, so appending a second video.width would
        // change nothing. The existing value is replaced instead, "video.width=640" becoming
        // "video.width=0". audio.rate is not in kScene0 and can be appended.
        if (text.find(line) != std::string::npos) {
            text.replace(text.find(line), text.find("\r\n", text.find(line)) - text.find(line), line + "0");
        } else {
            text += line + "0\r\n";
        }
        Edit::Project project;
        const std::string error = loadText(project, text);
        EXPECT_EQ(error.rfind("invalid scene settings.", 0), 0u) << key << ": " << error;
        // The message has to name the offending key, so that a user can find the line.
        EXPECT_NE(error.find(std::string("key=") + key), std::string::npos) << error;
    }
}

TEST_F(ProjectFileTest, ProjectReaderRuns)
{
    const std::string head = "[project]\r\nversion=何でも\r\ndisplay.scene=3\r\n";
    {
        // Runs stop at a missing first section.
        Edit::Project project;
        // scene.0, layer.0 and object 0 are missing, so the sections numbered 1 are never reached.
        // The incomplete video keys of scene.1 therefore raise no error, and an empty project
        // loads.
        EXPECT_EQ(loadText(project, head + "[scene.1]\r\nscene=4\r\nvideo.width=1\r\n" + "[layer.1]\r\nlayer=3\r\n"
                                        + object("1", "layer=0\r\nframe=0,5\r\n")),
                  "");
        EXPECT_TRUE(project.scenes.empty());
        // The display scene is taken from the file even when no scene has that number.
        EXPECT_EQ(project.displaySceneId, 3);
    }
    {
        // Duplicate scene numbers read into one scene; display order renumbered.
        Edit::Project project;
        // Scene 7 is read twice and ends up with the later values, display order 10 among them.
        // Scene 0 comes first in spite of its 70, then scene 7 with 10 and scene 3 with 50. Scene
        // 8 has no section of its own; the object naming it brings it into being, and it stands
        // last.
        const std::string text = head + "[scene.0]\r\nscene=7\r\nvideo.width=1\r\nvideo.height=1\r\nvideo.rate=1\r\n"
                                        "video.scale=1\r\ndisplay.order=90\r\n"
                                 + "[scene.1]\r\nscene=3\r\nvideo.width=2\r\nvideo.height=2\r\nvideo.rate=2\r\n"
                                   "video.scale=2\r\ndisplay.order=50\r\n"
                                 + "[scene.2]\r\nscene=0\r\nvideo.width=5\r\nvideo.height=5\r\nvideo.rate=5\r\n"
                                   "video.scale=5\r\ndisplay.order=70\r\n"
                                 + "[scene.3]\r\nscene=7\r\nvideo.width=9\r\nvideo.height=9\r\nvideo.rate=9\r\n"
                                   "video.scale=9\r\ndisplay.order=10\r\nname=後勝ち\r\n"
                                 + object("0", "layer=0\r\nframe=0,5\r\nscene=8\r\n")
                                 + "[plugin.0]\r\ndata=1\r\n[plugin.1]\r\nplugin.name=P\r\nk=v\r\n";
        EXPECT_EQ(loadText(project, text), "");
        ASSERT_EQ(project.scenes.size(), 4u);
        EXPECT_EQ(project.findScene(7)->width, 9);
        EXPECT_EQ(project.findScene(7)->name, L"後勝ち");
        EXPECT_EQ(project.findScene(3)->name, Edit::Scene::makeDefaultName(3));
        EXPECT_EQ(project.findScene(0)->displayOrder, 0);
        EXPECT_EQ(project.findScene(7)->displayOrder, 1);
        EXPECT_EQ(project.findScene(3)->displayOrder, 2);
        EXPECT_EQ(project.findScene(8)->displayOrder, 3);
        EXPECT_EQ(project.findScene(8)->layers.getEntry(0).objects.size(), 1u);
        // The first plug-in section has no name and is skipped, but it does not end the run: the
        // second one is still read.
        EXPECT_EQ(project.pluginData.size(), 1u);
        EXPECT_EQ(project.pluginData["P"]["k"], "v");
        EXPECT_TRUE(services.statusTexts.empty());
    }
    {
        // An object sharing frames with one before it on its layer moves to the
        // next free layer, as a paste would, with a warning.
        LogCapture log;
        Edit::Project project;
        // Object 1 covers 5-20 and meets 0-9 on layer 0, so it moves to layer 1. Object 2 at 0-3
        // fits in front of it there. Object 3 at frame 9 meets both 0-9 and 5-20 and ends on layer
        // 2.
        EXPECT_EQ(loadText(project, kScene0 + object("0", "layer=0\r\nframe=0,9\r\n")
                                        + object("1", "layer=0\r\nframe=5,20\r\n")
                                        + object("2", "layer=1\r\nframe=0,3\r\n")
                                        + object("3", "layer=0\r\nframe=9,9\r\n")),
                  "");
        auto scene = project.findScene(0);
        EXPECT_EQ(scene->layers.getEntry(0).objects.size(), 1u);
        ASSERT_EQ(scene->layers.getEntry(1).objects.size(), 2u);
        EXPECT_EQ(scene->layers.getEntry(1).objects[1]->frame.start, 5);
        ASSERT_EQ(scene->layers.getEntry(2).objects.size(), 1u);
        EXPECT_EQ(scene->layers.getEntry(2).objects[0]->frame.start, 9);
        // The log counts layers from 1, while the file and the entries count from 0.
        const std::string moved = "WARN|Edit::LayerObjectManager::loadObjectIniFile|object overlap; moved from layer 1 ";
        EXPECT_EQ(log.count(moved + "to layer 2"), 1);
        EXPECT_EQ(log.count(moved + "to layer 3"), 1);
        EXPECT_TRUE(services.statusTexts.empty());
    }
    {
        // A broken object is dropped, the rest loads, the text is posted once.
        Edit::Project project;
        // Objects 0, 2 and 3 fail for an unknown effect, a reversed frame range and a negative
        // scene number. Three failures still give a single status text, and objects 1 and 4 load.
        EXPECT_EQ(loadText(project, kScene0 + object("0", "layer=0\r\nframe=0,5\r\n", false)
                                        + "[0.0]\r\neffect.name=無い効果\r\n" + object("1", "layer=1\r\nframe=0,5\r\n")
                                        + object("2", "layer=1\r\nframe=3,1\r\n")
                                        + object("3", "layer=0\r\nframe=0,5\r\nscene=-2\r\n")
                                        + object("4", "layer=2\r\nframe=0,5\r\n")),
                  "");
        auto scene = project.findScene(0);
        EXPECT_TRUE(scene->layers.getEntry(0).objects.empty());
        EXPECT_EQ(scene->layers.getEntry(1).objects.size(), 1u);
        EXPECT_EQ(scene->layers.getEntry(2).objects.size(), 1u);
        EXPECT_EQ(services.statusTexts, (std::vector<std::wstring>{L"一部のオブジェクトの読み込みに失敗しました"}));
    }
}

TEST_F(ProjectFileTest, SceneSettingTexts)
{
    struct Case {
        std::string keys;
        std::function<void(const Edit::Scene&)> check;
    };
    // A list stops at its first unreadable number and keeps what came before: a camera of
    // 1,2,x,4,5,6 sets x and y, leaves z at -1024 and does not touch the target. A camera with too
    // few numbers is ignored as a whole. Zoom is clamped to 20 and 100000 rather than refused. For
    // the grid, an empty value means no lines, while a missing key gives the default 16,-16.
    const std::vector<Case> cases = {
        {"video.background=ff0000\r\n",
         [](const Edit::Scene& s) { EXPECT_EQ(s.background, (std::array<float, 4>{1.0f, 0.0f, 0.0f, 1.0f})); }},
        {"video.background= ff000080 \r\n", [](const Edit::Scene& s) { EXPECT_FLOAT_EQ(s.background[3], 128.0f / 255.0f); }},
        {"", [](const Edit::Scene& s) { EXPECT_EQ(s.background[3], 0.0f); EXPECT_EQ(s.audioRate, 48000); }},
        {"display.zoom=5\r\n", [](const Edit::Scene& s) { EXPECT_EQ(s.view.zoom.getValue(), 20); }},
        {"display.zoom=200000\r\n", [](const Edit::Scene& s) { EXPECT_EQ(s.view.zoom.getValue(), 100000); }},
        {"display.camera=\r\n", [](const Edit::Scene& s) { EXPECT_EQ(s.view.cameraPosition[2], -1024.0f); }},
        {"display.camera=1,2,3,4,5\r\n", [](const Edit::Scene& s) { EXPECT_EQ(s.view.cameraPosition[0], 0.0f); }},
        {"display.camera=1,2,x,4,5,6\r\n",
         [](const Edit::Scene& s) {
             EXPECT_EQ(s.view.cameraPosition, (std::array<float, 4>{1.0f, 2.0f, -1024.0f, 1.0f}));
             EXPECT_EQ(s.view.cameraTarget[0], 0.0f);
         }},
        {"display.camera=1,2,3,4,5,6\r\n", [](const Edit::Scene& s) { EXPECT_EQ(s.view.cameraTarget[2], 6.0f); }},
        {"display.grid.x=16,-16\r\n",
         [](const Edit::Scene& s) { EXPECT_EQ(s.view.gridX, (std::vector<std::int32_t>{16, -16})); }},
        {"display.grid.x=16,abc,8\r\n",
         [](const Edit::Scene& s) { EXPECT_EQ(s.view.gridX, (std::vector<std::int32_t>{16})); }},
        {"display.grid.y=\r\n", [](const Edit::Scene& s) { EXPECT_TRUE(s.view.gridY.empty()); }},
        {"", [](const Edit::Scene& s) { EXPECT_EQ(s.view.gridY, (std::vector<std::int32_t>{16, -16})); }},
        {"output.audio=0\r\noutput.audio=1\r\n", [](const Edit::Scene& s) { EXPECT_FALSE(s.outputAudio); }},
    };
    for (const Case& c : cases) {
        System::IniFile file;
        file.loadMemory(kScene0 + c.keys);
        // A new scene for each case, so that values not set by the text are the defaults.
        Edit::Scene scene(4, 0);
        scene.loadSettings(file.getSection("scene.0"));
        SCOPED_TRACE(c.keys);
        c.check(scene);
    }
    // Writing: transparent writes no background, red writes ff0000, the default camera an empty value.
    Edit::Scene scene(0, 0);
    const fs::path path = dir / "texts.vnp2";
    {
        // The same scene is saved twice into one file, under section a with its defaults and under
        // section b after the changes, so both forms can be compared.
        System::IniFile::Save writer(path.wstring());
        writer.writeSection("a");
        scene.saveSettings(writer, 0);
        scene.background = {1.0f, 0.0f, 0.0f, 1.0f};
        scene.view.cameraTarget[1] = 0.5f;
        writer.writeSection("b");
        scene.saveSettings(writer, 0);
        writer.finish();
    }
    auto file = readIni(path);
    EXPECT_TRUE(file->findSectionMap("a")->count("video.background") == 0);
    EXPECT_EQ(file->getValue("a", "display.camera").text, "");
    EXPECT_EQ(file->getValue("b", "video.background").text, "ff0000");
    // A single changed coordinate makes the writer put out the position and the target in full;
    // the empty value stands just for the complete default.
    EXPECT_EQ(file->getValue("b", "display.camera").text, "0.000000,0.000000,-1024.000000,0.000000,0.500000,0.000000");
}

// A new scene reads its grid from the settings text, a loaded one from its
// own key: both read one text alike, out-of-range entries included.
TEST_F(ProjectFileTest, GridTextReadsTheSameForNewAndLoadedScenes)
{
    // Reading stops at the first entry that is no number or does not fit into 32 bits, and later
    // entries are not picked up again: 8,99999999999,4 gives 8 alone. Both 32-bit limits are
    // accepted, and 2147483648 is one too many. An entry with trailing letters such as 7x still
    // counts as 7.
    const struct {
        std::string text;
        std::vector<std::int32_t> grid;
    } cases[] = {
        {"16,-16", {16, -16}},
        {"16,abc,8", {16}},
        {"8,99999999999,4", {8}},
        {"2147483647,-2147483648,2147483648", {2147483647, -2147483647 - 1}},
        {"+5,-0,7x", {5, 0, 7}},
        {"16,", {16}},
        {",16", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Edit::NewSceneSettings::reset();
        Edit::NewSceneSettings::current().gridX = System::utf8ToWide(c.text);
        Edit::NewSceneSettings::current().gridY = System::utf8ToWide(c.text);
        const Edit::Scene fresh(4, 0);
        // The settings are shared by the whole program. Resetting them before the second scene is
        // built gives it the default grid, so a matching result has to come from its own keys; it
        // also keeps the text out of later tests.
        Edit::NewSceneSettings::reset();
        System::IniFile file;
        file.loadMemory(kScene0 + "display.grid.x=" + c.text + "\r\ndisplay.grid.y=" + c.text + "\r\n");
        Edit::Scene loaded(4, 0);
        loaded.loadSettings(file.getSection("scene.0"));
        EXPECT_EQ(fresh.view.gridX, c.grid);
        EXPECT_EQ(fresh.view.gridY, c.grid);
        EXPECT_EQ(loaded.view.gridX, c.grid);
        EXPECT_EQ(loaded.view.gridY, c.grid);
    }
}

TEST_F(ProjectFileTest, SceneFileErrors)
{
    Edit::Project project;
    auto scene = project.getOrCreateScene(1);
    const fs::path path = dir / "bad.scene";
    // A [scene] header without any key under it counts as missing, even though the section before
    // it has a scene key.
    writeBytes(path, "[other]\r\nscene=1\r\n[scene]\r\n");
    try {
        project.loadSceneFile(path.wstring(), *scene);
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("scene section not found.", 0), 0u) << e.what();
    }
    // A scene file belongs to the scene it is loaded into: the object's scene=9 is ignored and no
    // second scene appears. Object 1 has reversed frames and is dropped with one status text, so
    // the focus object ends up at index 1.
    writeBytes(path, "[scene]\r\nvideo.width=1\r\nvideo.height=1\r\nvideo.rate=1\r\nvideo.scale=1\r\n"
                     + object("0", "layer=0\r\nframe=0,5\r\nscene=9\r\n") + object("1", "layer=0\r\nframe=9,5\r\n")
                     + object("2", "layer=0\r\nframe=8,9\r\nfocus=1\r\n"));
    project.loadSceneFile(path.wstring(), *scene);
    EXPECT_EQ(scene->name, Edit::Scene::makeDefaultName(1));
    EXPECT_EQ(scene->layers.getEntry(0).objects.size(), 2u);
    EXPECT_EQ(scene->view.focusObject, scene->layers.getEntry(0).objects.at(1));
    EXPECT_EQ(project.scenes.size(), 1u);
    EXPECT_EQ(services.statusTexts.size(), 1u);
}

TEST(FrameRatePresetTest, Conversions)
{
    System::IniFile presets;
    // One usable ratio, a key that is not a number, a value that is not a number, and a plain rate
    // without a scale.
    presets.loadMemory("[FrameRate]\r\n29.97=30000/1001\r\nbad=1/1\r\n60=x\r\n25=25\r\n");
    const auto* map = presets.findSectionMap("FrameRate");
    struct Case {
        double fps;
        bool withPresets;
        std::int32_t rate;
        std::int32_t scale;
    };
    // Without a preset the decimals decide the scale: 29.97 becomes 2997/100 and 23.976 becomes
    // 23976/1000. The fraction is not reduced, so 0.5 gives 5/10. With presets, 29.97 finds
    // 30000/1001, 25 gets a scale of 1, and the unreadable entry for 60 falls back to 60/1.
    for (const Case& c : {Case{29.97, false, 2997, 100}, Case{30.0, false, 30, 1}, Case{23.976, false, 23976, 1000},
                          Case{29.97, true, 30000, 1001}, Case{25.0, true, 25, 1}, Case{60.0, true, 60, 1},
                          Case{0.5, false, 5, 10}}) {
        const auto [rate, scale] = Edit::getFrameRatePresetRate(c.fps, c.withPresets ? map : nullptr);
        EXPECT_EQ(rate, c.rate) << c.fps;
        EXPECT_EQ(scale, c.scale) << c.fps;
    }
    // The way back finds the preset's key and answers exactly 29.97, where the plain quotient is
    // about 29.97003. The ratio 1/1 matches an entry whose key is no number, so the quotient is
    // used.
    EXPECT_EQ(Edit::getFrameRatePresetValue(30000, 1001, map), 29.97);
    EXPECT_EQ(Edit::getFrameRatePresetValue(30000, 1001, nullptr), 30000.0 / 1001.0);
    EXPECT_EQ(Edit::getFrameRatePresetValue(1, 1, map), 1.0);
    // The list starts with a value to show that parsing replaces the contents instead of
    // appending. A leading space and a plus sign are accepted, but formatting does not write them
    // back.
    std::vector<std::int32_t> list = {1};
    Edit::parseIntList(list, L" 3,-4,+5");
    EXPECT_EQ(list, (std::vector<std::int32_t>{3, -4, 5}));
    EXPECT_EQ(Edit::formatIntList(list), L"3,-4,5");
    EXPECT_EQ(Edit::formatIntList({}), L"");
}

TEST_F(ProjectFileTest, FrameRatePresetsOfTheSystemSettings)
{
    // Leaving out the map is not the same as passing null: null turns presets off, while these
    // calls still find 30000/1001 for 29.97.
    EXPECT_EQ(Edit::getFrameRatePresetRate(29.97), (std::pair<std::int32_t, std::int32_t>{30000, 1001}));
    EXPECT_EQ(Edit::getFrameRatePresetValue(30000, 1001), 29.97);
}

using TestSupport::runChild;

bool messageStarts(const std::exception& e, const char* message)
{
    return std::string(e.what()).rfind(message, 0) == 0;
}

TEST_F(ProjectFileTest, FailedSavesLeaveTheOldFile)
{
    const fs::path target = dir / "keep.vnp2";
    const std::string old = "[project]\r\nfile=old\r\n";
    writeBytes(target, old);
    Edit::Project project;
    buildFixture(project);
    // The disk fills up in the middle of the write.
    const int code = runChild([&] {
        // Going over the file size limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored, the write fails with an error instead, much as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        // 100 bytes are far fewer than the fixture needs, so the limit is reached during the
        // write.
        rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            project.saveProjectFile(target.wstring());
        } catch (const std::exception&) {
            return 0;
        }
        return 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readBytes(target), old);
    // No temporary file may stay behind either; the old file is the one entry in the folder.
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path(), target);
    }
    fs::create_directories(dir / "folder.vnp2");
    // One target lies in a folder that does not exist and must not be created, the other is itself
    // a folder.
    for (const fs::path& bad : {dir / "missing" / "x.vnp2", dir / "folder.vnp2"}) {
        EXPECT_ANY_THROW(project.saveProjectFile(bad.wstring())) << bad;
        EXPECT_ANY_THROW(project.saveSceneFile(bad.wstring(), *project.findScene(0))) << bad;
    }
    EXPECT_TRUE(fs::is_empty(dir / "folder.vnp2"));
    EXPECT_FALSE(fs::exists(dir / "missing"));
    // The two entries are keep.vnp2 and folder.vnp2, so the refused saves left nothing next to
    // their targets.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    for (const fs::path& bad : {dir / "folder.vnp2", dir / "none.vnp2"}) {
        Edit::Project loaded;
        // A failed load must not leave the project with its earlier path, or a following save
        // could go to a file that was never read.
        loaded.path = L"stale";
        try {
            loaded.loadProjectFile(bad.wstring());
            ADD_FAILURE() << bad;
        } catch (const std::exception& e) {
            EXPECT_TRUE(messageStarts(e, "failed to open file.")) << e.what();
        }
        EXPECT_TRUE(loaded.path.empty());
        EXPECT_TRUE(loaded.scenes.empty());
    }
}

TEST_F(ProjectFileTest, CraftedFilesFailWithinBoundedMemory)
{
    std::string manyScenes = kScene0;
    for (int c = 0; c < 10000; ++c) {
        // Each section asks for layer index 9999, which is acceptable by itself and means 10,000
        // layers. Spread over 10,000 scenes this adds up to 100 million, so a limit per index is
        // not enough and the total has to be bounded as well.
        manyScenes += "[layer." + std::to_string(c) + "]\r\nlayer=9999\r\nscene=" + std::to_string(c + 1) + "\r\n";
    }
    struct Case {
        std::string text;
        const char* message;
    };
    const std::vector<Case> cases = {
        {kScene0 + "[layer.0]\r\nlayer=2147483647\r\n", "invalid layer index."},
        {manyScenes, "too many layers."},
    };
    for (const Case& c : cases) {
        const fs::path path = dir / "crafted.vnp2";
        writeBytes(path, c.text);
        const int code = runChild([&] {
            // One GiB of address space, set within the child. If the reader tried to build the
            // layers, the allocation would fail there and not burden the test machine.
            rlimit limit{1ull << 30, 1ull << 30};
            setrlimit(RLIMIT_AS, &limit);
            Edit::Project project;
            try {
                // Caught before std::exception, its base class, so that running out of memory is
                // told apart from a proper refusal. The codes are 0 for the expected error, 1 for
                // no error, 2 for memory and 3 for another error or a path left behind.
                project.loadProjectFile(path.wstring());
            } catch (const std::bad_alloc&) {
                return 2;
            } catch (const std::exception& e) {
                return messageStarts(e, c.message) && project.path.empty() ? 0 : 3;
            }
            return 1;
        });
        EXPECT_EQ(code, 0) << c.message;
    }
    const fs::path path = dir / "frames.vnp2";
    // Both frame numbers fit into 32 bits, but the end is over the permitted range. This costs
    // just the object, not the whole load.
    writeBytes(path, kScene0 + object("0", "layer=0\r\nframe=0,2147483647\r\n"));
    const int code = runChild([&] {
        rlimit limit{1ull << 30, 1ull << 30};
        setrlimit(RLIMIT_AS, &limit);
        Edit::Project project;
        project.loadProjectFile(path.wstring());
        // The status texts are recorded in the child's memory and are not visible to the parent,
        // so they are checked here and passed on as the exit code.
        return services.statusTexts.size() == 1 && project.findScene(0)->layers.getEntry(0).objects.empty() ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
}

// A flag that does not read must not cost the object: the next save would lose it.
TEST_F(ProjectFileTest, UnreadableFlagKeepsItsObjectThroughLoadAndSave)
{
    // Neither flag value is a number. Both flags fall back to false, and unlike an unreadable
    // camera key in an object section, this is not an error.
    const std::string text = "[project]\r\n" + kScene0 + "[0]\r\nlayer=0\r\nframe=0,9\r\n" +
                             "[0.0]\r\neffect.name=試験入力\r\neffect.disable=x\r\ndisplay.hide=[1\r\n";
    Edit::Project project;
    ASSERT_EQ(loadText(project, text), "");
    EXPECT_TRUE(services.statusTexts.empty());
    ASSERT_EQ(project.findScene(0)->layers.getEntry(0).objects.size(), 1u);
    const auto& effect = *project.findScene(0)->layers.getEntry(0).objects[0]->effects.list.at(0);
    EXPECT_FALSE(effect.disable);
    EXPECT_FALSE(effect.hide);

    const fs::path saved = dir / "saved.vnp2";
    project.saveProjectFile(saved.wstring());
    Edit::Project again;
    again.loadProjectFile(saved.wstring());
    // The saved file has to load with the object in it, which shows that the fallback values were
    // written in a readable form.
    EXPECT_EQ(again.findScene(0)->layers.getEntry(0).objects.size(), 1u);
}

TEST_F(ProjectFileTest, PathsNoFileSystemTakesAreDroppedNotFatal)
{
    const std::string longPath = "%" + std::string(60000, 'a');
    const std::string text = "[project]\r\nfile=" + longPath + "\r\n" + kScene0 + "output.file=" + longPath + "\r\n" +
                             "[0]\r\nlayer=0\r\nframe=0,9\r\n[0.0]\r\neffect.name=試験入力\r\n";
    LogCapture log;
    Edit::Project project;
    // The load has to succeed: a path that cannot be used is emptied and logged, and the scene and
    // its object remain.
    ASSERT_EQ(loadText(project, text), "");
    EXPECT_TRUE(project.findScene(0)->outputFile.empty());
    EXPECT_EQ(project.findScene(0)->layers.getEntry(0).objects.size(), 1u);
    std::size_t dropped = 0;
    for (const auto& line : log.snapshot()) {
        if (line.message.rfind("invalid file path dropped.", 0) == 0) {
            ++dropped;
        }
    }
    // One message for the project's own path and one for the scene's output path.
    EXPECT_EQ(dropped, 2u);
}

// Names longer than the box that renames them are cut when read: a name of 131,072
// characters held the interface for minutes at every paint of it.
TEST_F(ProjectFileTest, NamesLongerThanTheirBoxAreCutWhenRead)
{
    std::string longName;
    for (int i = 0; i < 131072; ++i) {
        // The character takes three bytes in UTF-8, so a limit counted in bytes would cut at a
        // different place than one counted in characters.
        longName += "長";
    }
    // A name of exactly the permitted length must pass unchanged and without a message.
    const std::string fitting(Edit::kNameLengthLimit, 'n');
    const std::string text = "[project]\r\n" + kScene0 + "name=" + longName + "\r\n" +
                             "[layer.0]\r\nlayer=0\r\nname=" + std::string(40000, 'L') + "\r\n" +
                             "[layer.1]\r\nlayer=1\r\nname=" + fitting + "\r\n" +
                             object("0", "layer=0\r\nframe=0,9\r\nname=" + longName + "\r\n");
    LogCapture log;
    Edit::Project project;
    ASSERT_EQ(loadText(project, text), "");
    const Edit::Scene& scene = *project.findScene(0);
    // Compared whole, not printed whole.
    EXPECT_TRUE(scene.name == std::wstring(Edit::kNameLengthLimit, L'長')) << scene.name.size();
    EXPECT_TRUE(scene.layers.getEntry(0).layer->name == std::wstring(Edit::kNameLengthLimit, L'L'));
    EXPECT_TRUE(scene.layers.getEntry(1).layer->name == std::wstring(Edit::kNameLengthLimit, L'n'));
    ASSERT_EQ(scene.layers.getEntry(0).objects.size(), 1u);
    const std::wstring& objectName = scene.layers.getEntry(0).objects[0]->name;
    EXPECT_TRUE(objectName == std::wstring(Edit::kNameLengthLimit, L'長')) << objectName.size();
    std::size_t cut = 0;
    for (const auto& line : log.snapshot()) {
        cut += line.message.rfind("name cut to 32767 characters.", 0) == 0;
    }
    // The scene, layer 0 and the object were cut. Layer 1 fits exactly and is not counted.
    EXPECT_EQ(cut, 3u);

    const fs::path saved = dir / "saved.vnp2";
    project.saveProjectFile(saved.wstring());
    Edit::Project again;
    again.loadProjectFile(saved.wstring());
    // A cut name is within the limit, so another round through the file must not shorten it again.
    EXPECT_TRUE(again.findScene(0)->name == scene.name);
    EXPECT_TRUE(again.findScene(0)->layers.getEntry(0).objects[0]->name == objectName);
}

TEST_F(ProjectFileTest, PluginDataTheWriterRefusesIsDroppedAndTheProjectStillSaves)
{
    using namespace std::string_literals;
    // The literals need the s suffix: built from a plain character pointer, the string would end
    // at its first zero byte and the rest of the file text would be missing.
    const std::string text = "[project]\r\n"s + kScene0 +
                             "[plugin.0]\r\nplugin.name=名\0前\r\nk=v\r\n"s +
                             "[plugin.1]\r\nplugin.name=P\r\nkeep=値\r\nzero=a\0b\r\nz\0ero=v\r\ncr=a\rb\r\nc\rr=v\r\n"s;
    LogCapture log;
    Edit::Project project;
    ASSERT_EQ(loadText(project, text), "");
    using Data = std::unordered_map<std::string, std::unordered_map<std::string, std::string>>;
    // Zero bytes end their lines when read; a carriage return inside a name makes its
    // line illegal to the reader, and one inside a value cannot be written back: both go.
    EXPECT_EQ(project.pluginData, (Data{{"P", {{"keep", "値"}, {"zero", "a"}}}, {"名", {{"k", "v"}}}}));
    std::size_t dropped = 0;
    std::size_t illegal = 0;
    // Two kinds of message are counted, one for a value dropped from the plug-in data and one for
    // lines the reader rejects. "z\0ero=v" is cut to "z", which has no equals sign left.
    for (const auto& line : log.snapshot()) {
        if (line.message.rfind("plugin data dropped.", 0) == 0) {
            ++dropped;
        }
        illegal += line.message.find("illegal format.") != std::string::npos;
    }
    EXPECT_EQ(dropped, 1u);
    EXPECT_EQ(illegal, 2u);  // the names cut by a zero byte and holding a carriage return

    const fs::path saved = dir / "saved.vnp2";
    project.saveProjectFile(saved.wstring());
    Edit::Project again;
    again.loadProjectFile(saved.wstring());
    // What was kept after the first load can be written and read without further loss.
    EXPECT_EQ(again.pluginData, project.pluginData);
}

TEST_F(ProjectFileTest, FilesOverTheSizeLimitAreRefusedUnread)
{
    const fs::path path = dir / "huge.vnp2";
    // The content before the padding is a valid project, so the refusal comes from the size and
    // not from the text.
    writeBytes(path, "[project]\r\n" + kScene0);
    // The limit is 256 MiB, 268,435,456 bytes, and the file is one byte over it.
    fs::resize_file(path, (256u << 20) + 1);  // sparse: no disk, and no read
    // Both loaders open files on their own account, so each has to refuse the size. The exit codes
    // mean the same as in the test with the crafted files.
    for (const bool scene : {false, true}) {
        const int code = runChild([&] {
            rlimit limit{1ull << 30, 1ull << 30};
            setrlimit(RLIMIT_AS, &limit);
            Edit::Project project;
            try {
                if (scene) {
                    Edit::Scene target(0, 0);
                    project.loadSceneFile(path.wstring(), target);
                } else {
                    project.loadProjectFile(path.wstring());
                }
            } catch (const std::bad_alloc&) {
                return 2;
            } catch (const std::exception& e) {
                return messageStarts(e, "file too large.") && project.path.empty() ? 0 : 3;
            }
            return 1;
        });
        EXPECT_EQ(code, 0) << (scene ? "scene" : "project");
    }
}

TEST_F(ProjectFileTest, GoldenUnderACommaLocale)
{
    // Copied into a string because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // German writes a comma as the decimal separator. Number functions that follow the locale
    // would write 98,500000 for the tempo and stop reading 98.5 at the point, giving 98.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (package locales-all)";
    }
    Edit::Project project;
    buildFixture(project);
    const fs::path path = dir / "de.vnp2";
    project.saveProjectFile(path.wstring());
    Edit::Project loaded;
    loaded.loadProjectFile(path.wstring());
    const fs::path again = dir / "de2.vnp2";
    loaded.saveProjectFile(again.wstring());
    // Restored after both saves and the load, so that these run under the comma locale while the
    // comparisons and later tests do not.
    std::setlocale(LC_ALL, saved.c_str());
    // Compared with the golden file as it stands, without the path marker, because the fixture's
    // stored path is fixed.
    EXPECT_EQ(readBytes(path), readBytes(goldenPath("fixture.vnp2")));
    EXPECT_EQ(readBytes(again), readBytes(path));
    EXPECT_EQ(loaded.findScene(2)->view.tempoBpm, 98.5f);
}

}  // namespace

}  // namespace project_file_test
