/*
 * Supplies docking tests with the services and a set of panels. Services owns the panels by name
 * and lends its map to Panel::table, through which a panel can replace itself during a rebuild. A
 * test adds panels, calls layoutAt, and calls runPosted after actions that queue a rebuild; reset
 * clears the state between cases.
 */
#include "DockFixture.h"

#include "InstallFolder.h"
#include "core/FileName.h"
#include "core/IniFile.h"

#include <QCoreApplication>

namespace DockTest {

int Panel::destroyed = 0;
std::map<std::wstring, std::unique_ptr<Panel>>* Panel::table = nullptr;

const std::vector<PanelInfo>& editorPanels()
{
    // A record holds left, top, right and bottom as fractions of the layout, the area, and whether
    // the panel starts shown. Hidden panels may share a place, as the three at 0.5 to 0.8 do.
    static const std::vector<PanelInfo> panels = {
        {L"メディアエクスプローラー:1", "Window.explorer:1", {0.0f, 0.0f, 0.2f, 0.7f, 0, true}, 0},
        {L"シーンリスト", "Window.scene.list", {0.0f, 0.7f, 0.2f, 1.0f, 0, true}, 1},
        {L"オブジェクトリスト", "Window.object.list", {0.8f, 0.0f, 1.0f, 0.3f, 1, true}, 1},
        {L"オブジェクト設定", "Window.setting", {0.8f, 0.3f, 1.0f, 0.7f, 1, true}, 1},
        {L"色設定", "Window.setting.color", {0.8f, 0.7f, 1.0f, 1.0f, 1, false}, 2},
        {L"プレビュー編集", "Window.preview", {0.2f, 0.0f, 0.8f, 0.7f, 2, true}, 1},
        {L"レイヤー編集", "Window.edit", {0.2f, 0.7f, 0.5f, 1.0f, 3, true}, 1},
        {L"時間制御編集", "Window.setting.time", {0.5f, 0.7f, 0.8f, 1.0f, 3, false}, 2},
        {L"テキスト編集", "Window.setting.text", {0.5f, 0.7f, 0.8f, 1.0f, 3, false}, 2},
        {L"レイヤー設定", "Window.layer.setting", {0.5f, 0.7f, 0.8f, 1.0f, 3, false}, 2},
        {L"ログ表示", "Window.log", {0.0f, 0.7f, 1.0f, 1.0f, 4, false}, 1},
        {L"システム情報", "Window.system.info", {0.0f, 0.7f, 1.0f, 1.0f, 4, false}, 1},
    };
    return panels;
}

Panel::Panel(const PanelInfo& made)
    : Window::WindowClientRenderTarget(made.name, made.section, made.record, made.floatable), info(made)
{
    acceptContextMenu = 1;
    // As the timeline panel (with the style's header width, ruler height and scroll bars) and
    // the property panel do.
    keepsHeight = made.section == "Window.edit" || made.section == "Window.setting";
    if (made.section == "Window.edit") {
        // The tests take this off the panel's width, so an object strip of 100 px needs a timeline
        // of 236 px.
        fixedWidth = kTimelineFixedWidth;
        fixedHeight = kTimelineFixedHeight;
    }
}

Panel::~Panel()
{
    ++destroyed;
}

void Panel::procPaint()
{
    paintBackground();
}

void Panel::recreateClient(bool visible)
{
    // This object is gone after the reset; only copies are used from here on.
    const PanelInfo copy = info;
    auto& slot = (*table)[copy.name];
    // The old panel goes first, so two of one name never coexist here. The map entry stays, which
    // keeps the slot reference valid.
    slot.reset();
    slot = std::make_unique<Panel>(copy);
    slot->setVisible(visible);
}

Services::Installed::Installed()
{
    // installed_ is declared before the singletons, so the folder exists when they are built.
    TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"});
}

Services::Installed::~Installed()
{
    System::FileName::resetVariableList();
}

Services::Services()
{
    Panel::table = &panels;
    Panel::destroyed = 0;
}

Services::~Services()
{
    // Done by hand because panels is declared before the singletons and would otherwise outlive
    // them.
    panels.clear();
    Panel::table = nullptr;
}

Panel& Services::add(const PanelInfo& info)
{
    auto& slot = panels[info.name];
    slot = std::make_unique<Panel>(info);
    // The reference is good only until the panel is rebuilt or reset; look it up by name again
    // after runPosted.
    return *slot;
}

void Services::reset()
{
    panels.clear();
    if (System::IniFile* store = Setting::getUserSettingStore()) {
        // Names are collected first, so no section is changed during the walk.
        std::vector<std::string> names;
        for (const auto& [name, keys] : store->getSections()) {
            if (name.rfind("Window.", 0) == 0) {
                names.emplace_back(name);
            }
        }
        for (const std::string& name : names) {
            store->getSectionMap(name).clear();
        }
    }
}

void Services::layoutAt(std::int32_t width, std::int32_t height)
{
    Window::WindowService& service = windows();
    // With a separator of 5 and a footer of 24, a 1280 x 720 client gives a layout of 1283 x 701.
    service.layoutWidth = width + Window::WindowService::separatorSize() - 2;
    const int footer = Setting::Metric::footerHeight > 0 ? Setting::Metric::footerHeight : 24;
    service.layoutHeight = height + Window::WindowService::separatorSize() - footer;
    service.relayout(false);
}

void Services::runPosted()
{
    // A posted call may post another, so several rounds are run.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

}  // namespace DockTest
