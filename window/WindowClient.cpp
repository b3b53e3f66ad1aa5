/*
 * Gives a panel its place, either a share of the main window or the whole area of a window of its
 * own, and runs the menu commands that change it. The constructor loads the placement section and
 * then chooses between the two forms. runWindowCommand changes placement fields or the dock order,
 * directly or through the service, and updateRect turns the fields into pixels and tells the panel
 * through procMove and procPaint. Changing between docked and floating is not done in place:
 * setFloating and floatAtDefaultPlace only write fields, and rebuildLater has the panel destroyed
 * and made anew from them.
 */
#include "window/WindowClient.h"

#include <algorithm>

#include "core/EventService.h"
#include "core/IniFile.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "platform/ui/GuiApplication.h"
#include "window/BaseMenu.h"
#include "window/PopupMenu.h"
#include "window/LayoutDock.h"
#include "window/WindowFloating.h"
#include "window/WindowGroupTab.h"
#include "window/WindowService.h"

namespace Window {

namespace {

// Indexed by DockArea, so the order must follow that enum; the menu also adds the index to
// CommandArea.
constexpr const wchar_t* kAreaCaptions[] = {L"左側エリア", L"右側エリア", L"上側エリア", L"下側エリア", L"中央エリア"};

}  // namespace

WindowClient::WindowClient(const std::wstring& panelName, const std::string& section, const PlacementRecord& record,
                           std::int32_t floatableKind)
    : WindowMouse(nullptr, &rectangle, 100),
      service(System::Singleton<WindowService>::getInstance()),
      rectangle{kHiddenPosition, kHiddenPosition, 0, 0},
      name(panelName),
      floatable(floatableKind),
      sectionName(section),
      leftParameter(this->section, "left", left, record.left),
      topParameter(this->section, "top", top, record.top),
      rightParameter(this->section, "right", right, record.right),
      bottomParameter(this->section, "bottom", bottom, record.bottom),
      areaParameter(this->section, "area", area, record.area),
      hideParameter(this->section, "hide", hide, record.visible ? 0 : 1)
{
    // The keys in the order the section lists them.
    auto& list = this->section.parameters;
    std::stable_partition(list.begin(), list.end(), [this](const System::Config::Parameter* p) {
        return p == &leftParameter || p == &topParameter || p == &rightParameter || p == &bottomParameter ||
               p == &areaParameter || p == &hideParameter;
    });
    // Making the storage fills the placement fields from the settings, so floatable and floating
    // can be judged only after this line.
    storage_ = std::make_unique<System::Config::SectionStorage>(this->section, Setting::getUserSettingStore());
    if (floatable == 0) {
        // A hand-edited section cannot detach a panel that has no window of its own.
        floating = 0;
    }
    if (floating != 0) {
        floatingWindow_ = std::make_unique<WindowFloating>(*this);
        floatingWindow_->createWindow();
        window = &floatingWindow_->getWindow();
    } else if (service != nullptr) {
        window = service->getMainWindow();
    }
    if (service != nullptr) {
        service->dock.registerClient(this);
        // Both forms are registered with the dock, but only a docked panel joins the list that
        // shares out the main window.
        if (floatingWindow_ == nullptr) {
            service->dock.docked.push_back(this);
        }
    }
}

// The panel leaves the dock first, so that it is no longer registered while its parts go. The
// storage is released while the fields its parameters refer to still exist, and the floating
// window goes last, after the tab holder.
WindowClient::~WindowClient()
{
    if (service != nullptr) {
        service->dock.unregisterClient(this);
    }
    storage_.reset();
    tabHolder_.reset();
    floatingWindow_.reset();
}

// Reads each key from the panel's section in the user settings. A missing store, section or key
// gives the default, and a value that fails to load resets that one parameter without stopping the
// others.
void WindowClient::loadOwnSettings(std::initializer_list<System::Config::Parameter*> parameters)
{
    System::IniFile* store = Setting::getUserSettingStore();
    const System::IniFile::SectionMap* map = store != nullptr ? store->findSectionMap(section.name) : nullptr;
    for (System::Config::Parameter* parameter : parameters) {
        try {
            // Without a map the iterator is only a placeholder; the test below checks the map
            // first and so never compares it.
            const auto found = map != nullptr ? map->find(parameter->key) : decltype(map->end()){};
            if (map != nullptr && found != map->end()) {
                parameter->load(found->second.text);
            } else {
                parameter->reset();
            }
        } catch (const std::exception&) {
            parameter->reset();
        }
    }
}

void WindowClient::saveOwnSettings(std::initializer_list<System::Config::Parameter*> parameters)
{
    System::IniFile* store = Setting::getUserSettingStore();
    auto& list = section.parameters;
    for (System::Config::Parameter* parameter : parameters) {
        if (store != nullptr) {
            parameter->save(store->getValue(section.name, parameter->key).text);
        }
        // Taken out even when there is no store: the parameters belong to the derived panel and
        // are gone before the base destructor releases the storage, which must not find pointers
        // to them in the list.
        list.erase(std::remove(list.begin(), list.end(), parameter), list.end());
    }
}

void WindowClient::procMove() {}

std::wstring WindowClient::getTitle() const
{
    return translateMenuCaption(name);
}

std::wstring WindowClient::getTabTitle() const
{
    return translateMenuCaption(name);
}

// Only this panel is placed again; the edges of its neighbours are not worked out anew here.
void WindowClient::setVisible(bool visible)
{
    hide = visible ? 0 : 1;
    updateRect(false);
}

// Falls back to the service, which is the main window's target; the result is null when a docked
// panel has no service.
Media::RenderTargetWindow* WindowClient::getHostTarget() const
{
    if (floatingWindow_) {
        return floatingWindow_.get();
    }
    return service;
}

std::int32_t WindowClient::getTabHeight() const
{
    return tabHolder_ ? tabHolder_->control().fullRect.height : 0;
}

void WindowClient::destroyTabHolder()
{
    tabHolder_.reset();
}

// Works out the rectangle by state: hidden gives the far-off position with no size, floating the
// whole area of its own window, docked a share of the layout. A grouped docked panel also gives up
// a strip at its top for the tab, and in that branch the tab holder is made or dropped to match.
void WindowClient::updateRect(bool force)
{
    WindowRect next{kHiddenPosition, kHiddenPosition, 0, 0};
    WindowRect withStrip{};
    std::int32_t strip = 0;
    if (hide != 0) {
        tabHolder_.reset();
    } else if (floatingWindow_) {
        tabHolder_.reset();
        next = WindowRect{0, 0, floatingWindow_->areaWidth, floatingWindow_->areaHeight};
    } else if (service != nullptr) {
        next = dockedPixelRect(*this, service->layoutWidth, service->layoutHeight, WindowService::separatorSize());
        if (group != 0) {
            withStrip = next;
            // At most half the height goes to the tab. With a tab height of 24, a panel 400 high
            // gives up 24 and keeps 376, while one 30 high gives up 15.
            strip = std::min(next.height / 2, WindowService::groupTabHeight());
            next.y += strip;
            next.height -= strip;
            if (!tabHolder_) {
                tabHolder_ = std::make_unique<WindowGroupTab::Holder>(*this);
            }
        } else {
            tabHolder_.reset();
        }
    }
    const bool changed = placeRect(rectangle, next);
    // Laid out even when the panel's own rectangle stayed the same.
    if (tabHolder_) {
        tabHolder_->layout(withStrip, strip);
    }
    if (changed || force) {
        procMove();
        // A panel that was just hidden still learns of its move but is not painted.
        if (hide == 0) {
            procPaint();
        }
    }
}

// Moves the panel to another dock area. A floating panel only notes the area for later, an
// ungrouped one leaves the rest to the layout, and a grouped one has to leave one set of tabs and
// join another, with one panel of each set showing.
void WindowClient::setArea(std::int32_t newArea)
{
    if (floatingWindow_ || service == nullptr) {
        area = newArea;
        return;
    }
    DockState& dock = service->dock;
    if (group == 0) {
        area = newArea;
        service->updateLayout();
        return;
    }
    // The visible panel hands its edges to the first other group member of the old area, so that
    // the area keeps a shown tab. This has to run before area changes, because the search compares
    // with the old value.
    if (hide == 0) {
        for (WindowClient* c : dock.docked) {
            if (c != this && c->area == area && c->isGrouped()) {
                c->left = left;
                c->top = top;
                c->right = right;
                c->bottom = bottom;
                c->hide = 0;
                break;
            }
        }
    }
    area = newArea;
    group = 10000;
    WindowClient* shown = nullptr;
    for (WindowClient* c : dock.docked) {
        if (c != this && c->area == area && c->isGrouped() && !c->isHidden()) {
            shown = c;
            break;
        }
    }
    // The shown group member of the new area gives up its edges and is hidden; without one the
    // panel gets a place of its own. Choosing the current area again therefore undoes the step
    // above: the member just shown is hidden and its edges come back.
    if (shown != nullptr) {
        left = shown->left;
        top = shown->top;
        right = shown->right;
        bottom = shown->bottom;
        shown->hide = 1;
    } else {
        dock.insertIntoArea(*this);
    }
    // A panel that was hidden behind another tab comes to the front when it is moved.
    hide = 0;
    service->updateLayout();
}

// Writes the new state into the placement fields and leaves the change itself to the rebuild.
// Until that has run, isFloating still gives the old answer, because it looks at the window and
// not at the field.
bool WindowClient::setFloating(bool on)
{
    if ((floating != 0) == on || service == nullptr) {
        return false;
    }
    DockState& dock = service->dock;
    if (group != 0) {
        // The panel leaves its group on the way out or in, and is shown, since no tab could bring
        // it up any more.
        group = 0;
        hide = 0;
        std::vector<WindowClient*> rest;
        for (WindowClient* c : dock.docked) {
            if (c != this && c->area == area && c->isGrouped() && !c->isFloating()) {
                rest.push_back(c);
            }
        }
        // If the panel was the shown tab, the others are all hidden; the first of them takes over
        // so that the group does not vanish from the area.
        if (!rest.empty() && std::none_of(rest.begin(), rest.end(), [](const WindowClient* c) { return !c->isHidden(); })) {
            rest.front()->hide = 0;
        }
    }
    floating = on ? 1 : 0;
    if (on) {
        std::int32_t sx = rectangle.x;
        std::int32_t sy = rectangle.y;
        // The rectangle is in client coordinates of the main window, while a window's place is
        // given in screen coordinates.
        if (window != nullptr && hide == 0) {
            window->clientToScreen(sx, sy);
        }
        x = sx;
        y = sy;
        w = rectangle.width;
        h = rectangle.height;
    } else {
        dock.insertIntoArea(*this);
    }
    rebuildLater();
    return true;
}

void WindowClient::floatAtDefaultPlace(std::function<void(WindowClient&)> restore)
{
    if (floatable == 0 || floating != 0 || service == nullptr) {
        return;
    }
    const float layoutWidth = static_cast<float>(service->layoutWidth);
    const float layoutHeight = static_cast<float>(service->layoutHeight);
    // The default edges are fractions of the layout: 0.75 to 1.0 of a layout 1600 wide gives 400
    // pixels. The user's current edges play no part.
    const std::int32_t defaultWidth =
        static_cast<std::int32_t>(layoutWidth * (rightParameter.defaultValue - leftParameter.defaultValue));
    const std::int32_t defaultHeight =
        static_cast<std::int32_t>(layoutHeight * (bottomParameter.defaultValue - topParameter.defaultValue));
    const Platform::Ui::Window::Geometry place =
        service->floatingPlace(defaultWidth, std::max(defaultHeight, floatingMinimumHeight), floatingMinimumHeight);
    x = place.x;
    y = place.y;
    w = place.width;
    h = place.height;
    floating = 1;
    rebuildLater(std::move(restore));
}

void WindowClient::rebuildLater(std::function<void(WindowClient&)> restore)
{
    // The rebuild destroys this panel, and its floating window with it; the
    // caller (a menu or a system command of that window) returns first.
    Platform::Ui::postTask([panel = name, restore = std::move(restore)] {
        // The task carries the panel's name and not a pointer, as the panel may be gone or
        // replaced by the time it runs; the service is looked up afresh for the same reason.
        auto* windows = System::Singleton<WindowService>::getInstance();
        if (windows == nullptr) {
            return;
        }
        if (WindowClient* client = windows->dock.findClient(panel)) {
            client->recreateClient(true);
        }
        // Looked up a second time because the rebuild destroyed the object found above.
        if (WindowClient* rebuilt = windows->dock.findClient(panel); rebuilt != nullptr && restore) {
            restore(*rebuilt);
        }
        WindowService::postCommand(Event::EventCommandType::UpdateLayout, 0, nullptr);
    });
}

void WindowClient::createWindowMenu(BaseMenu& menu)
{
    BaseMenu placement(menu, L"ウィンドウ配置");
    // The items keep a bare pointer to this panel, so it must outlive the menu.
    const auto command = [this](std::int32_t id) { return [this, id] { runWindowCommand(id); }; };
    if (floatingWindow_) {
        placement.insertItem(L"ウィンドウを統合", command(CommandDock));
        placement.insertSeparator();
        placement.insertItem(L"ウィンドウを閉じる", command(CommandClose));
        return;
    }
    for (std::int32_t i = 0; i < 5; ++i) {
        MenuItem item = placement.insertItem(kAreaCaptions[i], command(CommandArea + i));
        item.setRadioCheck();
        Platform::Ui::setItemChecked(item.menu, item.commandId, area == i);
    }
    placement.insertSeparator();
    BaseMenu move(placement, L"ウィンドウの移動");
    // The sub-menu stays empty when the panel is not among the sorted panels of its area.
    if (service != nullptr) {
        const std::vector<WindowClient*> sorted = service->dock.sortedOfArea(area);
        const auto it = std::find(sorted.begin(), sorted.end(), this);
        if (it != sorted.end()) {
            // Moves that would change nothing are greyed out: of three panels the first cannot go
            // to the front or up, the last cannot go down or to the end, and a panel alone has all
            // four disabled.
            const bool first = it == sorted.begin();
            const bool last = it + 1 == sorted.end();
            const std::pair<const wchar_t*, std::int32_t> items[] = {
                {L"先頭に移動", CommandMoveFront}, {L"上に移動", CommandMoveUp},
                {L"下に移動", CommandMoveDown},   {L"最後に移動", CommandMoveEnd}};
            for (const auto& [caption, id] : items) {
                const MenuItem item = move.insertItem(caption, command(id));
                const bool towardsFront = id == CommandMoveFront || id == CommandMoveUp;
                Platform::Ui::setItemEnabled(item.menu, item.commandId, towardsFront ? !first : !last);
            }
        }
    }
    if (floatable != 0) {
        placement.insertItem(L"ウィンドウを分離", command(CommandDetach));
    }
    const MenuItem grouping = placement.insertItem(L"ウィンドウのグループ化", command(CommandGroup));
    Platform::Ui::setItemChecked(grouping.menu, grouping.commandId, group != 0);
    placement.insertSeparator();
    placement.insertItem(L"ウィンドウを閉じる", command(CommandClose));
}

void WindowClient::insertFloatGroupItems(BaseMenu& menu)
{
    const auto command = [this](std::int32_t id) { return [this, id] { runWindowCommand(id); }; };
    if (floatable != 0) {
        menu.insertItem(L"ウィンドウを分離", command(CommandDetach));
    }
    const MenuItem grouping = menu.insertItem(L"ウィンドウのグループ化", command(CommandGroup));
    Platform::Ui::setItemChecked(grouping.menu, grouping.commandId, group != 0);
}

void WindowClient::runWindowCommand(std::int32_t id)
{
    if (service == nullptr) {
        return;
    }
    DockState& dock = service->dock;
    switch (id) {
    case CommandMoveFront:
        dock.moveToFront(*this);
        service->updateLayout();
        break;
    case CommandMoveUp:
        dock.moveUp(*this);
        service->updateLayout();
        break;
    case CommandMoveDown:
        dock.moveDown(*this);
        service->updateLayout();
        break;
    case CommandMoveEnd:
        dock.moveToEnd(*this);
        service->updateLayout();
        break;
    case CommandDetach:
        // No layout update here or for docking: the rebuild posts one when it is done.
        setFloating(true);
        break;
    case CommandDock:
        setFloating(false);
        break;
    case CommandGroup:
        service->setGroup(this, group == 0);
        break;
    case CommandClose:
        service->toggleClientVisible(this);
        break;
    default:
        // The ids 1 to 5 stand for the areas 0 to 4, so id 3 moves the panel to the top area.
        // Other unknown ids do nothing.
        if (id >= CommandArea && id < CommandArea + 5) {
            setArea(id - CommandArea);
        }
        break;
    }
}

void WindowClient::runWindowMenu()
{
    PopupMenu menu;
    createWindowMenu(menu);
    menu.show();
}

void WindowClient::onContextMenu(std::int32_t, std::int32_t)
{
    runWindowMenu();
}

void WindowClientRenderTarget::paintBackground()
{
    Media::RenderTargetWindow* host = getHostTarget();
    // A hidden panel has no size and ends here, as does one whose host has no drawing target yet.
    if (host == nullptr || host->target == nullptr || rectangle.width <= 0 || rectangle.height <= 0) {
        return;
    }
    placeOn(*host);
    // Takes edges, not a size, and holds until the function returns.
    const ClipScope clip(*this, rectangle.x, rectangle.y, rectangle.x + rectangle.width,
                         rectangle.y + rectangle.height, true);
    fillArea(host->brushes.background.createResource());
}

}  // namespace Window
