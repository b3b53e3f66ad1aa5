#include "platform/ui/DropTarget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QtApplication.h"
#include "core/Singleton.h"
#include "platform/ui/Window.h"
#include "window/MouseCursor.h"
#include "window/WindowMouse.h"
#include "window/WindowService.h"

// After the program's headers: the toolkit defines words they use.
#include "QtDragSource.h"
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <QWindow>

namespace drop_target_test {

namespace {

using Platform::Ui::MessageType;

// A panel that takes drops or not, and notes every drop handler call.
class Panel final : public Window::WindowMouse {
public:
    Panel(Platform::Ui::Window* window, std::string name, Window::WindowRect area, bool takes,
          std::vector<std::string>& calls)
        : WindowMouse(window, &area_, 100), area_(area), name_(std::move(name)), takes_(takes), calls_(calls)
    {
        acceptDrop = 1;
    }

    bool onDragOver(std::int32_t, std::int32_t, Platform::Ui::DropData& drop) override
    {
        calls_.push_back(name_ + ":over " + std::to_string(drop.files.size()));
        return takes_;
    }
    bool onDrop(std::int32_t, std::int32_t, Platform::Ui::DropData& drop) override
    {
        calls_.push_back(name_ + ":drop " + std::to_string(drop.files.size()));
        dropped = drop.files;
        return takes_;
    }
    void onDragLeave() override { calls_.push_back(name_ + ":leave"); }

    std::vector<std::wstring> dropped;

private:
    Window::WindowRect area_;
    std::string name_;
    bool takes_;
    std::vector<std::string>& calls_;
};

using DragSource = TestSupport::QtDragSource;

// The window's own procedure; the dispatcher sees only windows that have one.
class PlainProcedure final : public Platform::Ui::WindowHook {
public:
    bool windowProc(Platform::Ui::Window& window, const Platform::Ui::Message& message) override
    {
        return window.defaultProc(message);
    }
};

class DropTargetTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    void SetUp() override
    {
        Platform::Ui::setClassProcedure([this](Platform::Ui::Window& window, const Platform::Ui::Message& message) {
            if (Platform::Ui::isDropMessage(message.type)) {
                messages.push_back(static_cast<int>(message.type));
            }
            return Window::WindowService::classProc(window, message);
        });
        window = std::make_unique<Platform::Ui::Window>();
        window->setHook(&procedure);
        window->resize(400, 300);
        window->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        panels.clear();
        window.reset();
        Platform::Ui::setClassProcedure(nullptr);
    }

    Panel& add(std::string name, Window::WindowRect area, bool takes)
    {
        panels.push_back(std::make_unique<Panel>(window.get(), std::move(name), area, takes, calls));
        return *panels.back();
    }
    QWindow* handle() const { return window->widget()->windowHandle(); }

    System::Singleton<Window::MouseCursor> cursorHolder;
    PlainProcedure procedure;
    std::unique_ptr<Platform::Ui::Window> window;
    std::vector<std::unique_ptr<Panel>> panels;
    std::vector<std::string> calls;
    std::vector<int> messages;
};

QMimeData* filesOf(const std::vector<QString>& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls.push_back(path.startsWith('/') ? QUrl::fromLocalFile(path) : QUrl(path));
    }
    data->setUrls(urls);
    return data;
}

// Three files dragged onto a panel that takes them: it hears them on entry
// and on every move, gets them once on the drop, and the source is told copy
// although it proposed moving.
TEST_F(DropTargetTest, ThreeFilesReachTheAcceptingPanelAndTheSourceIsToldCopy)
{
    Panel& panel = add("panel", {0, 0, 200, 300}, true);
    const std::unique_ptr<QMimeData> data(filesOf({"/tmp/a.png", "/tmp/b.wav", "/tmp/c.mp4"}));
    DragSource source(handle(), *data);
    EXPECT_EQ(source.moveTo(50, 50), Qt::CopyAction);
    EXPECT_EQ(source.moveTo(60, 70), Qt::CopyAction);
    EXPECT_EQ(source.dropAt(60, 70), Qt::CopyAction);
    EXPECT_EQ(calls, (std::vector<std::string>{"panel:over 3", "panel:over 3", "panel:over 3", "panel:drop 3",
                                               "panel:leave"}));
    EXPECT_EQ(panel.dropped, (std::vector<std::wstring>{L"/tmp/a.png", L"/tmp/b.wav", L"/tmp/c.mp4"}));
}

// Drags without a local file are refused on entry: the window hears nothing,
// and the source is told nothing can be dropped, also at the drop.
TEST_F(DropTargetTest, DragsWithoutALocalFileAreRefusedSilently)
{
    add("panel", {0, 0, 400, 300}, true);
    struct Row {
        const char* name;
        std::function<QMimeData*()> make;
    };
    const std::vector<Row> rows = {
        {"text", [] {
             auto* data = new QMimeData;
             data->setText("dragged words");
             return data;
         }},
        {"a web address", [] { return filesOf({"https://example.invalid/a.png"}); }},
        {"nothing at all", [] { return new QMimeData; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<QMimeData> data(row.make());
        DragSource source(handle(), *data);
        EXPECT_EQ(source.moveTo(50, 50), Qt::IgnoreAction);
        EXPECT_EQ(source.moveTo(80, 50), Qt::IgnoreAction);
        EXPECT_EQ(source.dropAt(80, 50), Qt::IgnoreAction);
        EXPECT_TRUE(calls.empty());
        EXPECT_TRUE(messages.empty());
    }
}

// Only the local files of a mixed list are kept, in their order; a long path
// (300 characters, not all of them ASCII) arrives whole.
TEST_F(DropTargetTest, LocalFilesArriveWholeAndInOrder)
{
    Panel& panel = add("panel", {0, 0, 400, 300}, true);
    std::wstring longPath = L"/tmp/";
    while (longPath.size() < 296) {
        longPath += L"長い名前 dir/";
    }
    longPath.resize(296);
    longPath += L".png";
    ASSERT_EQ(longPath.size(), 300u);
    const std::unique_ptr<QMimeData> data(
        filesOf({"https://example.invalid/x", QString::fromStdWString(longPath), "/tmp/short.txt"}));
    DragSource source(handle(), *data);
    source.moveTo(10, 10);
    EXPECT_EQ(source.dropAt(10, 10), Qt::CopyAction);
    EXPECT_EQ(panel.dropped, (std::vector<std::wstring>{longPath, L"/tmp/short.txt"}));
}

// Over a panel that declines, the source hears no; moving on to one that takes
// the files, the first hears the drag leave before the second hears it, and a
// drop on the declining one is refused.
TEST_F(DropTargetTest, DecliningSpotsAnswerNoWithoutEndingTheDrag)
{
    add("deaf", {0, 0, 200, 300}, false);
    add("taker", {200, 0, 200, 300}, true);
    const std::unique_ptr<QMimeData> data(filesOf({"/tmp/a.png"}));
    DragSource source(handle(), *data);
    EXPECT_EQ(source.moveTo(50, 50), Qt::IgnoreAction);
    EXPECT_EQ(source.moveTo(250, 50), Qt::CopyAction);
    EXPECT_EQ(source.moveTo(150, 50), Qt::IgnoreAction);
    EXPECT_EQ(source.dropAt(150, 50), Qt::IgnoreAction);
    EXPECT_EQ(calls, (std::vector<std::string>{"deaf:over 1", "deaf:over 1", "deaf:leave", "taker:over 1",
                                               "taker:leave", "deaf:over 1", "deaf:drop 1", "deaf:leave"}));
    EXPECT_EQ(messages.back(), static_cast<int>(MessageType::DragLeave));
}

}  // namespace

}  // namespace drop_target_test
