/*
 * Drives the panel that lists a project's scenes through a real main window and Qt's event loop.
 * The fixture writes a small install folder, makes the services, and builds the panel last, laid
 * out so that the rows stand at computable pixels. Tests change scenes through edit sections,
 * direct calls or synthetic mouse, key and file drag events, then read back the row names, the
 * current scene and the painted colours. Hooks answer the prompts and collect the status messages,
 * so no dialog has to be operated. Member order matters, because the folder must exist before the
 * services and the panel must go before them.
 */
#include "panel/tool/SceneListComponent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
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
#include "core/ScopedHooks.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/ResourceService.h"
#include "platform/draw/Bitmap.h"
#include "platform/draw/WindowTarget.h"
#include "platform/ui/Window.h"
#include "project/EditService.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"
#include "platform/ui/VirtualKey.h"
#include "window/MouseCursor.h"
#include "window/ToolTips.h"
#include "window/WindowService.h"

// After the program's headers: the toolkit defines words they use.
#include "QtDragSource.h"
#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <QWindow>

namespace fs = std::filesystem;

namespace {

// These three must differ from each other, since a single pixel's colour is what tells a plain
// row, the current row and the empty list area apart.
constexpr std::uint32_t kBody = 0x600000;
constexpr std::uint32_t kSelect = 0x00a000;
constexpr std::uint32_t kBackground = 0x102030;

class SceneListComponentTest : public testing::Test {
protected:
    // Qt needs its application object before the first widget, and the fixture's constructor
    // already shows a window.
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    SceneListComponentTest()
    {
        // Messages are collected in order, so a test can check both the text and that nothing else
        // was reported.
        hooks->postStatusMessage = [this](const std::wstring& text) { statusTexts.push_back(text); };
        // The answer depends on the prompt's title: the duplicate prompt gets "複製" and other
        // prompts get "名前". The names in the list then tell which command ran.
        hooks->inputString = [](const std::wstring& title, const std::wstring&) {
            return std::optional<std::wstring>(title == L"シーンを複製" ? L"複製" : L"名前");
        };
        // The panel over the whole layout, so rows sit at known places.
        System::IniFile& store = *Setting::getUserSettingStore();
        // The placement goes into the settings before the panel is made and before the relayout
        // below.
        for (const auto& [key, value] : {std::pair{"left", "0"}, {"top", "0"}, {"right", "1"}, {"bottom", "1"},
                                         {"area", "4"}, {"hide", "0"}}) {
            store.getValue("Window.scene.list", key).text = value;
        }
        // The panel is made here rather than with the other members, because its settings had to
        // be written first.
        panelHolder.emplace();
        Window::WindowService& windows = *System::Singleton<Window::WindowService>::getInstance();
        windows.layoutWidth = 300 + Window::WindowService::separatorSize() - 2;
        windows.layoutHeight = 200 + Window::WindowService::separatorSize();
        windows.relayout(true);
        // Showing the window and running its events gives the widget a native window, which
        // handle() and the drag source need.
        windows.getMainWindow()->show();
        QApplication::processEvents();
    }
    ~SceneListComponentTest() override
    {
        // The panel is dropped while the services are still alive, since members are destroyed
        // after this body. Doing it by hand also lets the tool tips be reset after the panel has
        // gone but before the window service goes.
        panelHolder.reset();
        Window::ToolTips::reset();
    }

    Component::SceneListComponent& panel() { return *System::Singleton<Component::SceneListComponent>::getInstance(); }
    Edit::EditService& edit() { return *System::Singleton<Edit::EditService>::getInstance(); }
    Platform::Ui::Window& window() { return *System::Singleton<Window::WindowService>::getInstance()->getMainWindow(); }

    // A scene made and announced as the scene commands do.
    void addScene(std::int32_t id, const std::wstring& name)
    {
        // The section ends with this function's scope, so the list can be read as soon as addScene
        // returns. Its sceneId names the scene that is already current, so adding a scene does not
        // switch to it.
        auto section = edit().beginUpdateSection();
        edit().project.getOrCreateScene(id)->name = name;
        section.sceneChanged = true;
        section.sceneId = edit().getCurrentScene()->id;
    }

    // Gives the names in the list's own order, not the project's, so a test sees what the panel
    // shows. The cast is unchecked and relies on the list holding scene rows.
    std::vector<std::wstring> rows()
    {
        std::vector<std::wstring> names;
        for (const auto& item : panel().getList().items) {
            names.push_back(static_cast<Component::SceneButtonControl*>(item->control)->scene->name);
        }
        return names;
    }

    // The middle of a row, in the main window's client pixels.
    QPoint rowCentre(std::size_t index)
    {
        // An index past the last row throws from at(), which fails the test instead of reading a
        // stray control.
        const auto& control = *panel().getList().items.at(index)->control;
        return {control.fullRect.x + control.fullRect.width / 2, control.fullRect.y + control.fullRect.height / 2};
    }
    // Client pixels to the widget's, past the menu bar.
    QPoint toWidget(QPoint client)
    {
        // The widget's height includes the menu bar and the client height does not, so their
        // difference is the shift. With a widget 230 high and a client area of 200, client y 10
        // becomes widget y 40.
        return {client.x(), client.y() + window().widget()->height() - window().clientHeight()};
    }

    void click(QPoint client)
    {
        QWidget* widget = window().widget();
        const QPointF local(toWidget(client));
        // The move comes first so that the pointer is over the row before the press. As in Qt's
        // own events, a move names no button, and a release no longer counts its button as held.
        for (const auto type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton)
                                                                            : Qt::MouseButtons(Qt::NoButton);
            QMouseEvent event(type, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
            QApplication::sendEvent(widget, &event);
        }
        // Handling one posted event may post another, so the queue is run several times before the
        // caller looks at the result.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // Sends one event and leaves the rest of the gesture to the caller, so a test can inspect the
    // state between press and release. The held buttons are passed in, because a move looks the
    // same with and without a drag except for them.
    void mouse(QEvent::Type type, QPoint client, Qt::MouseButtons held)
    {
        QWidget* widget = window().widget();
        const QPointF local(toWidget(client));
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    // Presses at one point, moves in steps to the other and releases there.
    void drag(QPoint from, QPoint to)
    {
        mouse(QEvent::MouseMove, from, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        // The way is cut into quarters: for an offset of 24 pixels the moves land at 6, 12, 18 and
        // 24. The last step is exactly the end point, so the release happens where the pointer
        // already is.
        for (int step = 1; step <= 4; ++step) {
            mouse(QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
        }
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    // For tests that call a button's callback directly and so bypass the event running that
    // click() and mouse() do.
    static void flush()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    // Looks the row up by position at each call. After a reorder or a deletion the same index may
    // be another scene's row, so a reference should not be kept across such a change.
    Component::SceneButtonControl& row(std::size_t index)
    {
        return *static_cast<Component::SceneButtonControl*>(panel().getList().items.at(index)->control);
    }

    // The colour at the row's left part, where no text is drawn.
    std::uint32_t rowColour(std::size_t index)
    {
        Media::RenderTargetWindow& host = *panel().getHostTarget();
        {
            // Painting needs an open draw scope, and the inner braces end that scope before the
            // picture is grabbed.
            const Media::RenderTarget::DrawScope draw(host);
            panel().procPaint();
        }
        QApplication::processEvents();
        const auto picture = host.getWindowTarget()->grabWidget();
        const auto& control = *panel().getList().items.at(index)->control;
        // The picture is of the client area.
        return picture->getPixel(control.fullRect.x + 2, control.fullRect.y + 2) & 0xffffffu;
    }

    // Unlike rowColour, this makes no paint call of its own and lets the pending events run first.
    // The count may exceed the number of rows; the places below the last row then give the
    // background colour.
    std::vector<std::uint32_t> shownRowColours(std::size_t count)
    {
        QApplication::processEvents();
        return TestSupport::shownRowColours(*panel().getHostTarget(), panel().getList(),
                                            Component::SceneButtonControl::getRowHeight(), count);
    }

    // Packs the paths as local file URLs, the form in which a file manager offers dragged files.
    // The drag source is given a reference to the data, so the caller keeps the pointer alive
    // until the drag has ended.
    std::unique_ptr<QMimeData> files(const std::vector<fs::path>& paths)
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const auto& path : paths) {
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path.string())));
        }
        data->setUrls(urls);
        return data;
    }
    QWindow* handle() { return window().widget()->windowHandle(); }

    fs::path writeFile(const std::string& name, const std::string& text)
    {
        // QV_TEST_TMP has to be set, since a null result from getenv must not reach the path's
        // constructor.
        const fs::path path = fs::path(std::getenv("QV_TEST_TMP")) / name;
        // Binary mode keeps the CR LF line ends as given. The temporary stream closes at the end
        // of this statement, so the file is complete when the path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Declared first so that its constructor writes the folder before any service below is made,
    // and its destructor runs after they have all gone.
    struct Installed {
        Installed()
        {
            const auto install = TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"});
            char colours[160];
            // The six digit format keeps leading zeros, so kSelect is written as 00a000 and not
            // a000. The text takes 72 characters and a terminator, which fits the buffer.
            std::snprintf(colours, sizeof colours, "[Color]\r\nBackground=%06x\r\nButtonBody=%06x\r\nButtonBodySelect=%06x\r\n",
                          kBackground, kBody, kSelect);
            // Truncating replaces whatever style.conf held, so the three test colours are its
            // whole content.
            std::ofstream(install / "data" / "style.conf", std::ios::binary | std::ios::trunc) << colours;
        }
        ~Installed() { System::FileName::resetVariableList(); }
    } installed;
    // The hooks and the texts below precede the services and so outlive them; a message posted
    // while a service shuts down still finds its list.
    System::ScopedHooks<Edit::ProjectHooks> hooks{Edit::projectHooks()};
    std::vector<std::wstring> statusTexts;
    // The services are made from here downwards and destroyed in reverse, so a later one may use
    // an earlier one in its constructor and destructor. Keep this order when adding another.
    System::Singleton<Setting::SettingService> settingsHolder;
    System::Singleton<Event::EventService> eventHolder;
    System::Singleton<Undo::UndoService> undoHolder;
    System::Singleton<Edit::EditService> editHolder;
    System::Singleton<Window::MouseCursor> cursorHolder;
    System::Singleton<Resource::ResourceService> resourceHolder;
    System::Singleton<Window::WindowService> windowHolder;
    // Empty until the constructor fills it. As the last member it would also be the first to go.
    std::optional<System::Singleton<Component::SceneListComponent>> panelHolder;
};

TEST_F(SceneListComponentTest, RowsAndTheCurrentMarkFollowSceneChanges)
{
    EXPECT_EQ(rows(), std::vector<std::wstring>{L"Root"});
    EXPECT_EQ(rowColour(0), kSelect);
    addScene(1, L"一");
    addScene(2, L"二");
    EXPECT_EQ(rows(), (std::vector<std::wstring>{L"Root", L"一", L"二"}));
    // Rows stand in display order, not in identifier order.
    addScene(3, L"三");
    {
        // Order 10 lies above the orders of scenes 2 and 3, so scene 1 moves to the end although
        // its identifier is the lowest of the three. The braces end the section before the rows
        // are read.
        auto section = edit().beginUpdateSection();
        edit().project.findScene(1)->displayOrder = 10;
        section.sceneChanged = true;
    }
    EXPECT_EQ(rows(), (std::vector<std::wstring>{L"Root", L"二", L"三", L"一"}));
    const auto height = Component::SceneButtonControl::getRowHeight();
    // Neighbouring rows touch without a gap, which the drop target and drag tests rely on when
    // they step by row heights.
    EXPECT_EQ(panel().getList().items[1]->control->fullRect.y - panel().getList().items[0]->control->fullRect.y,
              height);
    EXPECT_EQ(rowColour(0), kSelect);
    EXPECT_EQ(rowColour(1), kBody);

    // After the reorder scene 2 stands in the second row, so the mark must move to index 1, not
    // index 2.
    edit().updateScene(2);
    EXPECT_EQ(rowColour(0), kBody);
    EXPECT_EQ(rowColour(1), kSelect);
}

TEST_F(SceneListComponentTest, AClickMakesTheRowsSceneCurrent)
{
    addScene(1, L"一");
    addScene(2, L"二");
    click(rowCentre(2));
    EXPECT_EQ(edit().getCurrentScene()->id, 2);
    EXPECT_EQ(rowColour(2), kSelect);
    click(rowCentre(0));
    EXPECT_EQ(edit().getCurrentScene()->id, 0);
    // Below the rows nothing changes.
    click({rowCentre(0).x(), 190});
    EXPECT_EQ(edit().getCurrentScene()->id, 0);
}

TEST_F(SceneListComponentTest, DragOverAcceptsSceneFilesAndOlderExportsOnly)
{
    struct Case {
        const char* file;
        Qt::DropAction answer;
    };
    const Case cases[] = {
        {"a.scene", Qt::CopyAction}, {"b.VNJ", Qt::CopyAction}, {"c.txt", Qt::IgnoreAction},
        {"d.png", Qt::IgnoreAction}, {"e", Qt::IgnoreAction},
    };
    // None of these files is created here, so the answers cannot rest on their contents. "b.VNJ"
    // shows that the case of the extension does not matter.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A tip left from the previous case would make the checks below pass or fail for the wrong
        // reason.
        Window::ToolTips::hide();
        const auto data = files({fs::path("/tmp") / c.file});
        TestSupport::QtDragSource source(handle(), *data);
        const QPoint at = toWidget(rowCentre(0));
        EXPECT_EQ(source.moveTo(at.x(), at.y()), c.answer);
        if (c.answer == Qt::CopyAction) {
            EXPECT_TRUE(Window::ToolTips::isShown());
            EXPECT_EQ(Window::ToolTips::getText(), L"シーンを作成");
        } else {
            EXPECT_FALSE(Window::ToolTips::isShown());
        }
        source.leave();
        EXPECT_FALSE(Window::ToolTips::isShown());
    }
    // Hovering and leaving must not create a scene, so the root is still alone.
    EXPECT_EQ(edit().project.scenes.size(), 1u);
}

TEST_F(SceneListComponentTest, TheDropTargetIsTheRowUnderThePointOrNone)
{
    addScene(4, L"四");
    addScene(2, L"二");
    const auto first = panel().getList().items[0]->control->fullRect;
    const std::int32_t h = Component::SceneButtonControl::getRowHeight();
    // findDropTarget takes a height measured from the panel's top edge, while row rectangles are
    // in window pixels.
    const std::int32_t top = first.y - panel().rectangle.y;
    // The result is a scene identifier, not a row index, hence scene 4 is added before scene 2.
    // With rows 20 high, offsets 0 to 19 from the first row give 0, 20 to 39 give 4, 40 to 59 give
    // 2, and 60 onwards gives -1.
    EXPECT_EQ(panel().findDropTarget(top), 0);
    EXPECT_EQ(panel().findDropTarget(top + h - 1), 0);
    EXPECT_EQ(panel().findDropTarget(top + h), 4);
    EXPECT_EQ(panel().findDropTarget(top + 3 * h - 1), 2);
    EXPECT_EQ(panel().findDropTarget(top + 3 * h), -1);
    EXPECT_EQ(panel().findDropTarget(top + 100 * h), -1);
}

TEST_F(SceneListComponentTest, DroppedFilesBecomeCurrentScenes)
{
    // An older export, dropped below the rows.
    const fs::path older = writeFile("older.vnj", "[vantor]\r\nwidth=320\r\nheight=240\r\nrate=24\r\nscale=1\r\n");
    {
        const auto data = files({older});
        TestSupport::QtDragSource source(handle(), *data);
        const QPoint at = toWidget({rowCentre(0).x(), 180});
        EXPECT_EQ(source.moveTo(at.x(), at.y()), Qt::CopyAction);
        EXPECT_EQ(source.dropAt(at.x(), at.y()), Qt::CopyAction);
    }
    EXPECT_EQ(rows(), (std::vector<std::wstring>{L"Root", L"older"}));
    // The new scene takes its name from the file's name without the extension, and its size from
    // the file's content.
    EXPECT_EQ(edit().getCurrentScene()->name, L"older");
    EXPECT_EQ(edit().getCurrentScene()->width, 320);
    EXPECT_FALSE(Window::ToolTips::isShown());

    // A scene file saved from that scene, dropped below the last row: a new last scene.
    const fs::path sceneFile = fs::path(std::getenv("QV_TEST_TMP")) / "copy.scene";
    edit().project.saveSceneFile(System::utf8ToWide(sceneFile.string()), *edit().getCurrentScene());
    {
        const auto data = files({sceneFile});
        TestSupport::QtDragSource source(handle(), *data);
        const QPoint at = toWidget({rowCentre(0).x(), 180});
        source.moveTo(at.x(), at.y());
        EXPECT_EQ(source.dropAt(at.x(), at.y()), Qt::CopyAction);
    }
    ASSERT_EQ(rows().size(), 3u);
    // The copy gets an identifier of its own instead of replacing the scene it was saved from, and
    // it becomes current.
    EXPECT_EQ(edit().getCurrentScene()->id, 2);
    EXPECT_EQ(static_cast<Component::SceneButtonControl*>(panel().getList().items.back()->control)->scene->id, 2);

    // A broken export adds nothing and says so.
    const fs::path broken = writeFile("broken.vnj", "[other]\r\nx=1\r\n");
    {
        const auto data = files({broken});
        TestSupport::QtDragSource source(handle(), *data);
        const QPoint at = toWidget(rowCentre(0));
        source.moveTo(at.x(), at.y());
        // The extension alone decides while hovering, but the content is read at the drop, so a
        // file with a fitting name can still be refused here.
        EXPECT_EQ(source.dropAt(at.x(), at.y()), Qt::IgnoreAction);
    }
    EXPECT_EQ(rows().size(), 3u);
    // Holding exactly one text also proves that the two successful drops before it reported
    // nothing.
    EXPECT_EQ(statusTexts, std::vector<std::wstring>{L"シーンの読み込みに失敗しました"});
}

TEST_F(SceneListComponentTest, TheExtensionDecidesAndOnlyMediaFilesAreAskedFor)
{
    // "media" is what the callback would answer, and "asked" is whether it should be called at
    // all. "c.txt" is refused although the callback would say yes, "a.scene" is accepted although
    // it would say no, and "g", without an extension, is left to the callback.
    struct Case {
        const char* file;
        bool media;
        bool asked;
        bool accepted;
    };
    const Case cases[] = {
        {"a.scene", false, false, true}, {"b.VNJ", false, false, true},  {"c.txt", true, false, false},
        {"d.TXT", true, false, false},   {"e.avi", true, true, true},    {"f.png", false, true, false},
        {"g", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::wstring> asked;
        const bool accepted = Component::SceneListComponent::acceptsFile(
            System::utf8ToWide(std::string("/tmp/") + c.file), [&asked, &c](const std::wstring& path) {
                asked.push_back(path);
                return c.media;
            });
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(!asked.empty(), c.asked);
    }
}

TEST_F(SceneListComponentTest, TheDropTargetCountsTheListsScrollOffset)
{
    // More rows than the panel shows, whatever size the window was given.
    for (std::int32_t id = 1; id <= 80; ++id) {
        addScene(id, L"S" + std::to_wstring(id));
    }
    const std::int32_t h = Component::SceneButtonControl::getRowHeight();
    // Measured from the list itself and not from its first row, so the value does not depend on
    // where scrolling puts that row.
    const std::int32_t top = panel().getList().fullRect.y - panel().rectangle.y;
    EXPECT_EQ(panel().findDropTarget(top + 2 * h), 2);
    panel().getList().setScrollPosition(3 * h);
    panel().getList().itemList.updateRect();
    // Without enough rows to scroll, the position could not reach three rows and the checks below
    // would mean nothing; the sizes are printed to explain such a failure.
    ASSERT_EQ(panel().getList().itemList.scrollY, 3 * h)
        << panel().getList().contentHeight << " " << panel().getList().clippedRect.height << " "
        << panel().rectangle.height;
    // The scroll offset is added to the height: the top edge is now 3h into the content, which is
    // row 3, and two rows and a pixel further is 5h + 1, which is row 5. At 103h the point is past
    // the 81 rows.
    EXPECT_EQ(panel().findDropTarget(top), 3);
    EXPECT_EQ(panel().findDropTarget(top + 2 * h + 1), 5);
    EXPECT_EQ(panel().findDropTarget(top + 100 * h), -1);
}

TEST_F(SceneListComponentTest, RowsOtherThanTheRootMoveByDraggingAndADragSwitchesNothing)
{
    addScene(1, L"一");
    addScene(2, L"二");
    EXPECT_FALSE(row(0).isMovable());
    EXPECT_TRUE(row(1).isMovable());
    const std::int32_t h = Component::SceneButtonControl::getRowHeight();
    // "一" down past "二".
    drag(rowCentre(1), rowCentre(1) + QPoint(0, h + 2));
    // The drag ended two pixels below the middle of "二", which is enough for "一" to take its
    // place.
    EXPECT_EQ(rows(), (std::vector<std::wstring>{L"Root", L"二", L"一"}));
    // The new order has to reach the scenes themselves, not just the rows on show.
    EXPECT_GT(edit().project.findScene(1)->displayOrder, edit().project.findScene(2)->displayOrder);
    EXPECT_EQ(edit().getCurrentScene()->id, 0);
    // The root stays first, whichever way it is dragged, and shows the refused cursor.
    mouse(QEvent::MouseMove, rowCentre(0), Qt::NoButton);
    mouse(QEvent::MouseButtonPress, rowCentre(0), Qt::LeftButton);
    // Checked between press and release, because the refusal is to be seen as soon as the root is
    // held.
    EXPECT_EQ(System::Singleton<Window::MouseCursor>::getInstance()->getCursor(), Window::CursorShape::No);
    // Four row heights carry the pointer from the first row past the end of all three.
    for (int step = 1; step <= 4; ++step) {
        mouse(QEvent::MouseMove, rowCentre(0) + QPoint(0, step * h), Qt::LeftButton);
    }
    mouse(QEvent::MouseButtonRelease, rowCentre(0) + QPoint(0, 4 * h), Qt::NoButton);
    EXPECT_EQ(rows(), (std::vector<std::wstring>{L"Root", L"二", L"一"}));
    // Nothing passes the root either.
    drag(rowCentre(2), rowCentre(0) - QPoint(0, h));
    // Checks the first row alone; where "一" lands among the others is left open here.
    EXPECT_EQ(rows().front(), L"Root");
    EXPECT_EQ(edit().getCurrentScene()->id, 0);
}

TEST_F(SceneListComponentTest, KeysOnAPressedRowActOnThatRowsScene)
{
    addScene(1, L"一");
    addScene(2, L"二");
    // The current scene differs from the row pressed next, so a command that wrongly took the
    // current scene would show up in the names.
    edit().updateScene(2);
    mouse(QEvent::MouseMove, rowCentre(1), Qt::NoButton);
    mouse(QEvent::MouseButtonPress, rowCentre(1), Qt::LeftButton);
    ASSERT_TRUE(row(1).pressed);
    // A key with no command does nothing; Ctrl+D duplicates the pressed row's scene.
    EXPECT_FALSE(row(1).onDragKeyDown('Q'));
    // The modifier state stays until it is set again, so it is cleared after the key; otherwise F2
    // below would count as Ctrl+F2.
    Platform::Ui::noteKeyModifiers(false, true, false);
    EXPECT_TRUE(row(1).onDragKeyDown('D'));
    Platform::Ui::noteKeyModifiers(false, false, false);
    // Handling the key ends the press. The release that follows therefore is not a click, and
    // scene 2 stays current.
    EXPECT_FALSE(row(1).pressed);
    mouse(QEvent::MouseButtonRelease, rowCentre(1), Qt::NoButton);
    // The copy stands directly after its source instead of at the end of the list.
    ASSERT_EQ(rows(), (std::vector<std::wstring>{L"Root", L"一", L"複製", L"二"}));
    // The release after the key switches nothing.
    EXPECT_EQ(edit().getCurrentScene()->id, 2);
    // F2 renames the pressed row's scene; keys on a row not pressed do nothing.
    EXPECT_FALSE(row(1).onDragKeyDown(0x71));
    mouse(QEvent::MouseButtonPress, rowCentre(1), Qt::LeftButton);
    EXPECT_TRUE(row(1).onDragKeyDown(0x71));
    mouse(QEvent::MouseButtonRelease, rowCentre(1), Qt::NoButton);
    EXPECT_EQ(rows(), (std::vector<std::wstring>{L"Root", L"名前", L"複製", L"二"}));
    // Delete on the root reaches the command, which keeps the root.
    mouse(QEvent::MouseMove, rowCentre(0), Qt::NoButton);
    mouse(QEvent::MouseButtonPress, rowCentre(0), Qt::LeftButton);
    // True says that the key belongs to a command, not that the command changed anything: the four
    // rows are still there below.
    EXPECT_TRUE(row(0).onDragKeyDown(0x2E));
    mouse(QEvent::MouseButtonRelease, rowCentre(0), Qt::NoButton);
    EXPECT_EQ(rows().size(), 4u);
}

// A deleted scene, the current one or another, holding objects (so the deletion asks first):
// its row goes from the rows and from the screen, where the list's background shows.
TEST_F(SceneListComponentTest, ADeletedScenesRowGoesFromTheListAndTheScreen)
{
    std::vector<std::wstring> asked;
    // Answers yes to each question and keeps its text, so the test can also check which question
    // was put.
    hooks->showConfirm = [&asked](const std::wstring& text, bool) {
        asked.push_back(text);
        return true;
    };
    addScene(1, L"一");
    addScene(2, L"二");
    addScene(3, L"三");
    for (const std::int32_t id : {2, 3}) {
        Edit::Scene& scene = *edit().project.findScene(id);
        // The layer has to exist before an object can be put on it. Scene 1 gets no object.
        scene.layers.ensureLayer(0);
        scene.layers.addObject(0, 0, 9);
        scene.layers.updateLayerObjectList();
    }
    edit().updateScene(3);
    EXPECT_EQ(rowColour(0), kBody);
    // The state before the deletions is asserted, so that a later background pixel can be put down
    // to the row's removal.
    ASSERT_EQ(shownRowColours(4), (std::vector<std::uint32_t>{kBody, kBody, kBody, kSelect}));

    // As the row's menu entry "シーンを削除" runs it.
    edit().deleteScene(2);
    EXPECT_EQ(rows(), (std::vector<std::wstring>{L"Root", L"一", L"三"}));
    // The current scene's row has moved up from the fourth place to the third, and the place it
    // left shows the background, not old pixels.
    EXPECT_EQ(shownRowColours(4), (std::vector<std::uint32_t>{kBody, kBody, kSelect, kBackground}));
    edit().deleteScene(3);
    EXPECT_EQ(rows(), (std::vector<std::wstring>{L"Root", L"一"}));
    // Deleting the current scene passes the mark to the scene in the row above it, here not the
    // root.
    EXPECT_EQ(edit().getCurrentScene()->id, 1);
    EXPECT_EQ(shownRowColours(3), (std::vector<std::uint32_t>{kBody, kSelect, kBackground}));
    // Deleting scene 2 while scene 3 was current asks the plain question; deleting the current
    // scene asks the one that says so.
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"シーンを削除しますか？", L"現在のシーンを削除しますか？"}));
    // The row left is the scene's: a click on it makes it current.
    click(rowCentre(0));
    EXPECT_EQ(edit().getCurrentScene()->id, 0);
}

TEST_F(SceneListComponentTest, TheHeaderButtonsCreateAndDeleteScenes)
{
    // These stop the test here, since the callbacks below are reached through the same pointers.
    ASSERT_NE(panel().getNewSceneButton(), nullptr);
    ASSERT_NE(panel().getDeleteSceneButton(), nullptr);
    addScene(1, L"一");
    // The root cannot be deleted.
    panel().getDeleteSceneButton()->clickCallback(*panel().getDeleteSceneButton());
    flush();
    // The root was current, so the button had nothing it may delete, and scene 1 was not taken in
    // its place.
    EXPECT_EQ(rows().size(), 2u);
    edit().updateScene(1);
    // The button acts on the current scene, now scene 1. That scene holds no objects, so no
    // confirmation has to be answered.
    panel().getDeleteSceneButton()->clickCallback(*panel().getDeleteSceneButton());
    flush();
    EXPECT_EQ(rows(), std::vector<std::wstring>{L"Root"});
}

}  // namespace
