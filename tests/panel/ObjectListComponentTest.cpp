/*
 * Checks the panel that lists the objects under the scene's cursor frame, one row per object.
 * Three plain tests cover the helpers that work from an object's effects: whether it is listed,
 * its icon and its name. The fixture tests then start the services on a test install folder with
 * known colours, place objects in layers, and compare the rows by object pointer, toggle state and
 * painted colour. The services are singletons held as fixture members, so their declaration order
 * is their start order; the panel comes last because it reads its settings while it is
 * constructed.
 */
#include "panel/tool/ObjectListComponent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "InstallFolder.h"
#include "ListRowColours.h"
#include "QtApplication.h"
#include "core/EventService.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/ResourceService.h"
#include "project/EditService.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"
#include "window/MouseCursor.h"
#include "window/WindowService.h"
#include "window/widget/CheckBitmapButtonControl.h"
#include "window/widget/CheckButtonControl.h"

#include <QApplication>

namespace {

// Both colours are written into the test install's style.conf and looked for again in the painted
// rows, so they must differ from each other.
constexpr std::uint32_t kObjectListBody = 0x600000;
constexpr std::uint32_t kObjectListBackground = 0x102030;

using Effect::EffectKind::Control;
using Effect::EffectKind::Filter;
using Effect::EffectKind::Input;
using Effect::EffectKind::Output;
constexpr std::uint8_t kVideo = Effect::EffectMedia::Video;
constexpr std::uint8_t kAudio = Effect::EffectMedia::Audio;
constexpr std::uint8_t kBoth = Effect::EffectMedia::VideoAudio;
constexpr std::uint8_t kCamera = Effect::EffectMedia::Camera;

// A bare effect with a chosen name, kind and media, the three values the list's helpers are tested
// on. create() passes the same three on, so a new instance shares no other state with this one.
class FakeEffect : public Effect::EffectBase {
public:
    FakeEffect(const wchar_t* name, std::uint8_t kind, std::uint8_t media) : EffectBase(name, kind, media) {}
    std::shared_ptr<Effect::EffectBase> create() override { return std::make_shared<FakeEffect>(name, kind, media); }
};

// The object goes straight to the helpers and into no scene, so the tests built on it need none of
// the services.
std::shared_ptr<Edit::Object> makeObject(std::vector<std::shared_ptr<Effect::EffectBase>> effects)
{
    auto object = std::make_shared<Edit::Object>(0, 0, 10);
    object->effects.list = std::move(effects);
    return object;
}

std::shared_ptr<Effect::EffectBase> effect(const wchar_t* name, std::uint8_t kind, std::uint8_t media)
{
    return std::make_shared<FakeEffect>(name, kind, media);
}

TEST(ObjectListFilterTest, KindAndMediaAgainstTheFiveKeys)
{
    struct Case {
        std::uint8_t kind, media;
        Component::ObjectListFilter filter;  // video, audio, control, filter, media
        bool listed;
    };
    // Two conditions must both hold. The kind's own key must be on: media for Input, control for
    // Control, filter for Filter. The key for the effect's media must be on too, and for an effect
    // with both video and audio the video key decides: {1, 0, 1, 1, 1} lists it, {0, 1, 1, 1, 1}
    // does not.
    const Case cases[] = {
        {Input, kVideo, {1, 1, 1, 1, 1}, true},
        {Input, kVideo, {1, 1, 1, 1, 0}, false},
        {Input, kVideo, {0, 1, 1, 1, 1}, false},
        {Input, kBoth, {1, 0, 1, 1, 1}, true},
        {Input, kBoth, {0, 1, 1, 1, 1}, false},
        {Input, kAudio, {0, 1, 0, 0, 1}, true},
        {Input, kAudio, {1, 0, 1, 1, 1}, false},
        // The camera's media counts with audio.
        {Control, kCamera, {1, 1, 1, 1, 1}, true},
        {Control, kCamera, {1, 0, 1, 1, 1}, false},
        {Control, kCamera, {0, 1, 1, 0, 0}, true},
        {Control, kVideo, {1, 1, 0, 1, 1}, false},
        {Control, kVideo, {1, 0, 1, 0, 0}, true},
        {Filter, kVideo, {1, 1, 1, 1, 1}, true},
        {Filter, kVideo, {1, 1, 1, 0, 1}, false},
        {Filter, kAudio, {1, 1, 0, 1, 0}, true},
        {Filter, kAudio, {1, 0, 1, 1, 1}, false},
        // Outputs never, whatever the keys.
        {Output, kVideo, {1, 1, 1, 1, 1}, false},
        {Output, kAudio, {1, 1, 1, 1, 1}, false},
    };
    for (const Case& c : cases) {
        // Kind and media are 8-bit integers, which a stream would print as characters, hence the
        // casts.
        EXPECT_EQ(c.filter.accepts(c.kind, c.media), c.listed)
            << int(c.kind) << "/" << int(c.media) << " keys " << c.filter.video << c.filter.audio << c.filter.control
            << c.filter.filter << c.filter.media;
    }
}

TEST(ObjectListIconTest, ByFirstEffect)
{
    struct Case {
        const wchar_t* name;
        std::uint8_t kind, media;
        bool clipping;
        std::int32_t icon;
    };
    // Kind and media alone don't settle the icon. Two video Control effects get 152 or 154 by
    // name, and the same movie effect gets 147 when the object clips and 150 when it does not. A
    // video filter gets 155 while an audio filter shares 154 with the output.
    const Case cases[] = {
        {L"カメラ制御", Control, kCamera, false, 138},
        {L"グループ制御", Control, kVideo, false, 152},
        {L"グループ制御(音声)", Control, kAudio, false, 152},
        {L"時間制御", Control, kVideo, false, 154},
        {L"標準描画", Output, kVideo, false, 154},
        {L"ぼかし", Filter, kVideo, false, 155},
        {L"音量", Filter, kAudio, false, 154},
        {L"動画ファイル", Input, kBoth, true, 147},
        {L"動画ファイル", Input, kBoth, false, 150},
        {L"シーン", Input, kVideo, false, 150},
        {L"テキスト", Input, kVideo, false, 156},
        {L"音声ファイル", Input, kAudio, false, 142},
        {L"図形", Input, kVideo, false, 151},
    };
    for (const Case& c : cases) {
        auto object = makeObject({effect(c.name, c.kind, c.media)});
        object->clipping = c.clipping;
        EXPECT_EQ(Component::objectListIconId(*object), c.icon) << std::string(c.name, c.name + 2);
    }
    // An object without effects has no first effect to go by; the helper must cope and return 0.
    EXPECT_EQ(Component::objectListIconId(*makeObject({})), 0);
}

TEST(ObjectListNameTest, OwnNameThenTheEffects)
{
    // The first effect here is the generic filter object, so the name is taken from the effect
    // after it. A name set on the object itself wins over both.
    auto filterObject = makeObject({effect(L"フィルタオブジェクト", Filter, kVideo), effect(L"ぼかし", Filter, kVideo)});
    EXPECT_EQ(Component::objectListName(*filterObject), L"ぼかし");
    filterObject->name = L"自分の名前";
    EXPECT_EQ(Component::objectListName(*filterObject), L"自分の名前");
    // With nothing after the generic effect there is no better name, so its own is used.
    EXPECT_EQ(Component::objectListName(*makeObject({effect(L"フィルタオブジェクト", Filter, kVideo)})),
              L"フィルタオブジェクト");
    // Any other first effect gives the name itself, even when a filter follows it.
    EXPECT_EQ(Component::objectListName(*makeObject({effect(L"図形", Input, kVideo), effect(L"ぼかし", Filter, kVideo)})),
              L"図形");
}

class ObjectListComponentTest : public testing::Test {
protected:
    // Widgets need a QApplication before the first of them is made, so this runs ahead of the
    // first fixture object.
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    // The members below have already been constructed here, so the services are running; the panel
    // is still empty and is made once its settings are in place.
    ObjectListComponentTest()
    {
        System::IniFile& store = *Setting::getUserSettingStore();
        // The panel stores its filter keys in this same section, so clearing it makes a test start
        // from the default keys, with each kind shown.
        store.getSectionMap("Window.object.list").clear();
        for (const auto& [key, value] : {std::pair{"left", "0"}, {"top", "0"}, {"right", "1"}, {"bottom", "1"},
                                         {"area", "4"}, {"hide", "0"}}) {
            store.getValue("Window.object.list", key).text = value;
        }
        // The placement above must be in the store by now: the panel takes its settings from there
        // as it is constructed.
        panelHolder.emplace();
        Window::WindowService& windows = *System::Singleton<Window::WindowService>::getInstance();
        windows.layoutWidth = 300 + Window::WindowService::separatorSize() - 2;
        windows.layoutHeight = 300 + Window::WindowService::separatorSize();
        // The layout works from the size just set, so it comes after it. Running the events
        // afterwards lets the window be shown before a test looks at it.
        windows.relayout(true);
        windows.getMainWindow()->show();
        QApplication::processEvents();
    }
    // The panel goes while the services still exist, because it writes its filter keys to the
    // setting store on its way out.
    ~ObjectListComponentTest() override { panelHolder.reset(); }

    Component::ObjectListComponent& panel()
    {
        return *System::Singleton<Component::ObjectListComponent>::getInstance();
    }
    Edit::EditService& edit() { return *System::Singleton<Edit::EditService>::getInstance(); }
    Edit::Scene& scene() { return *edit().getCurrentScene(); }

    std::shared_ptr<Edit::Object> place(std::int32_t layer, std::int32_t start, std::int32_t end,
                                        std::shared_ptr<Effect::EffectBase> first)
    {
        return placeIn(scene(), layer, start, end, std::move(first));
    }
    // Puts an object with one effect into any scene, not just the current one. The layer has to
    // exist before it is indexed, and addObject returns the position in that layer, through which
    // the shared pointer is fetched. The effect is added before the object list is updated, so the
    // update sees a complete object.
    static std::shared_ptr<Edit::Object> placeIn(Edit::Scene& target, std::int32_t layer, std::int32_t start,
                                                 std::int32_t end, std::shared_ptr<Effect::EffectBase> first)
    {
        auto& layers = target.layers;
        layers.ensureLayer(layer);
        const std::size_t at = layers.addObject(layer, start, end);
        auto object = layers.entries[std::size_t(layer)]->objects[at];
        object->effects.list.push_back(std::move(first));
        layers.updateLayerObjectList();
        return object;
    }

    // Raw pointers in row order, so a comparison checks both which objects are listed and their
    // sequence. They own nothing: the scene, or the caller's shared pointer, keeps the objects
    // alive. The cast relies on the list holding only object rows.
    std::vector<Edit::Object*> rows()
    {
        std::vector<Edit::Object*> objects;
        for (const auto& item : panel().getList().items) {
            objects.push_back(static_cast<Component::ObjectButtonControl*>(item->control)->object.get());
        }
        return objects;
    }
    Component::ObjectButtonControl& row(std::size_t index)
    {
        // at() throws on an index past the last row, so a missing row fails the test instead of
        // reading beyond the list.
        return *static_cast<Component::ObjectButtonControl*>(panel().getList().items.at(index)->control);
    }
    // Writing the frame straight into the view notifies nobody, so the rebuild is asked for by
    // hand.
    void moveCursor(std::int32_t frame)
    {
        scene().view.cursorFrame = frame;
        panel().rebuild();
    }

    // The whole panel painted as its window paints it.
    void paintPanel()
    {
        Media::RenderTargetWindow& host = *panel().getHostTarget();
        {
            // The scope ends before the events are run, so the drawing is finished by the time the
            // window may show it.
            const Media::RenderTarget::DrawScope draw(host);
            panel().procPaint();
        }
        QApplication::processEvents();
    }
    // Runs the pending events but asks for no paint itself. After a scene switch it therefore sees
    // the new rows only if the panel had requested its own repaint.
    std::vector<std::uint32_t> shownRowColours(std::size_t count)
    {
        QApplication::processEvents();
        return TestSupport::shownRowColours(*panel().getHostTarget(), panel().getList(),
                                            Component::ObjectButtonControl::getRowHeight(), count);
    }

    // Prepares the install folder in its constructor. As the first member declared, it is
    // constructed before the setting service and destroyed after the services have gone.
    struct Installed {
        Installed()
        {
            const auto install = TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"});
            char colours[160];
            // Gives "[Color]", "Background=102030" and "ButtonBody=600000", 47 characters in all
            // with the line ends, well within the buffer.
            std::snprintf(colours, sizeof colours, "[Color]\r\nBackground=%06x\r\nButtonBody=%06x\r\n",
                          kObjectListBackground, kObjectListBody);
            // Replaces the copied style file whole. The stream is a temporary, so the file is
            // flushed and closed at the end of this statement, before the next member is
            // constructed.
            std::ofstream(install / "data" / "style.conf", std::ios::binary | std::ios::trunc) << colours;
        }
        ~Installed() { System::FileName::resetVariableList(); }
    } installed;
    System::Singleton<Setting::SettingService> settingsHolder;
    System::Singleton<Event::EventService> eventHolder;
    System::Singleton<Undo::UndoService> undoHolder;
    System::Singleton<Edit::EditService> editHolder;
    System::Singleton<Window::MouseCursor> cursorHolder;
    System::Singleton<Resource::ResourceService> resourceHolder;
    System::Singleton<Window::WindowService> windowHolder;
    // Optional, so that the constructor can fill the store first, and a test can destroy and
    // remake the panel to check saving and loading.
    std::optional<System::Singleton<Component::ObjectListComponent>> panelHolder;
};

TEST_F(ObjectListComponentTest, RowsOfTheCursorFrameFilteredAndKeptOnAStep)
{
    auto movie = place(0, 0, 29, effect(L"動画ファイル", Input, kBoth));
    auto sound = place(1, 0, 29, effect(L"音声ファイル", Input, kAudio));
    auto camera = place(2, 10, 29, effect(L"カメラ制御", Control, kCamera));
    place(3, 0, 29, effect(L"標準描画", Output, kVideo));
    auto blur = place(5, 0, 9, effect(L"ぼかし", Filter, kVideo));
    // At frame 5 the camera, which starts at 10, is not there yet, and the output is never listed.
    // At 15 the blur, which ends at 9, has gone and the camera has come in. Rows follow the
    // layers, and the unused layer 4 leaves no gap.
    moveCursor(5);
    EXPECT_EQ(rows(), (std::vector<Edit::Object*>{movie.get(), sound.get(), blur.get()}));
    moveCursor(15);
    EXPECT_EQ(rows(), (std::vector<Edit::Object*>{movie.get(), sound.get(), camera.get()}));

    // One frame on within the same objects: the same rows, their toggles read again.
    Component::ObjectButtonControl* first = &row(0);
    movie->effects.list.front()->lock = true;
    movie->effects.list.front()->disable = true;
    moveCursor(16);
    // The same control, not just an equal one: a step that leaves the set of objects unchanged
    // must reuse its rows.
    EXPECT_EQ(&row(0), first);
    EXPECT_TRUE(row(0).lockButton->checkState);
    // The enable toggle shows the opposite of the effect's disable flag.
    EXPECT_FALSE(row(0).enableButton->checkState);
    // The sound's row has no lock toggle.
    EXPECT_EQ(row(1).lockButton->visible, 0);
    EXPECT_EQ(row(0).lockButton->visible, 1);

    // Without audio, the camera goes too.
    panel().filter.audio = 0;
    panel().rebuild();
    EXPECT_EQ(rows(), (std::vector<Edit::Object*>{movie.get()}));
    // Switched back on so that the empty list at frame 100 comes from the cursor alone, since the
    // objects end at 29 or before.
    panel().filter.audio = 1;

    moveCursor(100);
    EXPECT_TRUE(rows().empty());
}

// A switch to a scene with fewer objects at its cursor: the rows are the new scene's, and the
// places of the rows that went show the list's background, not the other scene's rows.
TEST_F(ObjectListComponentTest, ASceneSwitchListsTheNewScenesObjectsAndClearsTheRowsThatWent)
{
    for (std::int32_t layer = 0; layer < 6; ++layer) {
        place(layer, 0, 29, effect(L"円", Input, kVideo));
    }
    Edit::Scene& other = *edit().project.getOrCreateScene(1);
    // At frame 40 the first object, which ends at 29, is out and the triangle, from 30 to 59, is
    // in. It sits on layer 2 yet must appear as the first row.
    other.view.cursorFrame = 40;
    placeIn(other, 0, 0, 29, effect(L"四角形", Input, kVideo));
    auto triangle = placeIn(other, 2, 30, 59, effect(L"三角形", Input, kVideo));
    moveCursor(0);
    ASSERT_EQ(rows().size(), 6u);
    // Paints the six rows first, so that there is something old on the screen for the switch to
    // clear.
    paintPanel();
    ASSERT_EQ(shownRowColours(6), std::vector<std::uint32_t>(6, kObjectListBody));

    // No rebuild is called here: the panel has to follow the scene switch by itself.
    edit().updateScene(1);
    EXPECT_EQ(rows(), std::vector<Edit::Object*>{triangle.get()});
    std::vector<std::uint32_t> expected(6, kObjectListBackground);
    expected[0] = kObjectListBody;
    EXPECT_EQ(shownRowColours(6), expected);

    // Back: the six rows again.
    edit().updateScene(0);
    // Scene 0 kept its own cursor at frame 0, where its six objects lie.
    EXPECT_EQ(rows().size(), 6u);
    EXPECT_EQ(shownRowColours(6), std::vector<std::uint32_t>(6, kObjectListBody));
}

TEST_F(ObjectListComponentTest, ClickSelectsWithAndWithoutCtrl)
{
    auto a = place(0, 0, 29, effect(L"図形", Input, kVideo));
    auto b = place(1, 0, 29, effect(L"図形", Input, kVideo));
    auto c = place(2, 0, 29, effect(L"図形", Input, kVideo));
    moveCursor(0);
    ASSERT_EQ(rows().size(), 3u);

    // The argument stands for Ctrl. A plain click both selects the object and gives it the focus;
    // the Ctrl click that follows adds to the selection and leaves the focus alone.
    row(0).click(false);
    EXPECT_EQ(scene().view.focusObject, a);
    EXPECT_TRUE(a->selected);
    row(1).click(true);
    EXPECT_TRUE(b->selected);
    EXPECT_EQ(scene().view.focusObject, a);
    // Ctrl on a selected row takes it out, the focus stays.
    row(0).click(true);
    EXPECT_FALSE(a->selected);
    EXPECT_TRUE(b->selected);
    EXPECT_EQ(scene().view.focusObject, a);

    // An empty selection with a focus: Ctrl adds the focus first, then the row.
    edit().clearSelection(true);
    edit().setFocusObject(b);
    row(2).click(true);
    EXPECT_TRUE(b->selected);
    EXPECT_TRUE(c->selected);
    EXPECT_FALSE(a->selected);
    // Exactly two: the focus was added once, and nothing was left from the earlier selection.
    EXPECT_EQ(scene().view.selection.objects.size(), 2u);
}

TEST_F(ObjectListComponentTest, FilterKeysAreSavedBesideThePlacement)
{
    panel().filter.audio = 0;
    panel().filter.control = 0;
    // Destroying the panel is what writes the keys, so the store is read only after this. Video
    // was not touched and is saved as 1.
    panelHolder.reset();
    System::IniFile& store = *Setting::getUserSettingStore();
    EXPECT_EQ(store.getValue("Window.object.list", "DisplayAudioObject").text, "0");
    EXPECT_EQ(store.getValue("Window.object.list", "DisplayControlObject").text, "0");
    EXPECT_EQ(store.getValue("Window.object.list", "DisplayVideoObject").text, "1");
    // Changed in the store between the two panels, so the new panel's 0 must have been read from
    // there; the audio key comes back from what the old panel saved.
    store.getValue("Window.object.list", "DisplayFilterObject").text = "0";
    panelHolder.emplace();
    EXPECT_EQ(panel().filter.filter, 0);
    EXPECT_EQ(panel().filter.audio, 0);
}

}  // namespace
