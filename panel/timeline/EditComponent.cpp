/*
 * Keeps the timeline panel's scroll range, zoom, row height and cursor in step with the current
 * scene and paints its child controls to match. The scroll and zoom position lives in the scene's
 * view, so each scene keeps its own, while the extents and visible counts are fields here. Input
 * and edit events go through scrollLayer and scrollFrame, which clamp the position, store it in
 * the view and update the scroll bars. Painting follows as a separate step: check isShown, call
 * placeOn, open a DrawScope, then call procPaint on the controls. Most methods reach the scene
 * through getScene, which needs a current scene.
 */
#include "panel/timeline/EditComponent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Log.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/RenderTargetWindow.h"
#include "panel/timeline/EditLayerHeaderControl.h"
#include "panel/timeline/EditLayerObjectControl.h"
#include "panel/timeline/GridTempDialog.h"
#include "panel/timeline/TimeGaugeControl.h"
#include "panel/timeline/TimelineGeometry.h"
#include "platform/ui/VirtualKey.h"
#include "project/EditService.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "command/EditCommand.h"
#include "render/MoviePlayer.h"
#include "window/PopupMenu.h"
#include "window/widget/LayoutControl.h"
#include "window/widget/RectControl.h"
#include "window/widget/ScrollBarControl.h"
#include "window/widget/ZoomGaugeControl.h"

namespace Component {

namespace {

constexpr int kShiftKey = 16;
constexpr const char* kPlace = "Component::EditComponent";

Edit::EditService* editService()
{
    return System::Singleton<Edit::EditService>::getInstance();
}

Setting::SettingService* settingService()
{
    return System::Singleton<Setting::SettingService>::getInstance();
}

// Reads an integer from the "Layout" section of the style settings. The fallback is returned when
// there is no setting service, when the text is empty and when the conversion throws, so a bad
// style entry cannot stop the panel from being built.
std::int32_t styleMetric(const char* key, std::int32_t fallback)
{
    auto* settings = settingService();
    if (settings == nullptr) {
        return fallback;
    }
    const auto& value = settings->style.getSection("Layout").findValue(key);
    try {
        return value.text.empty() ? fallback : value.toInt();
    } catch (const std::exception&) {
        return fallback;
    }
}

// A menu the model fills, over a popup menu of the window layer.
class PopupMenuSink final : public Edit::MenuSink {
public:
    // Holds only a reference, so the menu has to outlive the sink.
    explicit PopupMenuSink(Window::BaseMenu& menu) : menu_(menu) {}
    void insertItem(const std::wstring& text, std::function<void()> command, bool enabled) override
    {
        // The enabled state is applied afterwards because it needs the menu handle and command id
        // that insertItem returns.
        const Window::MenuItem item = menu_.insertItem(text, std::move(command));
        Platform::Ui::setItemEnabled(item.menu, item.commandId, enabled);
    }
    void insertSeparator() override { menu_.insertSeparator(); }

private:
    Window::BaseMenu& menu_;
};

// A check entry that writes the opposite of the value it shows.
void insertToggle(Window::BaseMenu& menu, const wchar_t* caption, std::int32_t& value,
                  std::function<void()> after = {})
{
    // The command keeps this address and writes through it when the entry is picked, so the value
    // must outlive the menu. Any nonzero value counts as on and is written back as 0; 0 becomes 1.
    std::int32_t* target = &value;
    const Window::MenuItem item = menu.insertItem(caption, [target, after] {
        *target = *target != 0 ? 0 : 1;
        if (after) {
            after();
        }
    });
    Platform::Ui::setItemChecked(item.menu, item.commandId, value != 0);
}

}  // namespace

EditComponent::SceneButtonControl::SceneButtonControl(EditComponent& owner, Window::WindowControlRenderTarget* parent)
    : TextButtonControl(parent, 0, 2, -3, -4, 0), owner(owner)
{
    acceptContextMenu = 1;
    // The callback captures the button itself and reaches the panel through the owner reference,
    // so the panel must outlive the button.
    clickCallback = [this](Control::ButtonControl&) { this->owner.showSceneMenu(); };
}

void EditComponent::SceneButtonControl::onMouseHover()
{
    if (auto* edit = editService(); edit != nullptr && edit->getCurrentScene()) {
        edit->showInfoToolTip(*edit->getCurrentScene());
    }
}

// Lets the edit service fill the menu through a PopupMenuSink, which keeps the model code unaware
// of the window layer's menu class. Nothing is shown without a current scene.
void EditComponent::SceneButtonControl::onContextMenu(std::int32_t, std::int32_t)
{
    auto* edit = editService();
    if (edit == nullptr || !edit->getCurrentScene()) {
        return;
    }
    Window::PopupMenu menu;
    PopupMenuSink sink(menu);
    edit->appendSceneMenu(*edit->getCurrentScene(), sink, -1);
    menu.show();
}

EditComponent::EditComponent()
    : Window::WindowClientRenderTarget(L"レイヤー編集", "Window.edit",
                                       Window::PlacementRecord{0.2f, 0.7f, 0.5f, 1.0f, 3, true}, 1),
      storage_(std::make_unique<System::Config::SectionStorage>(settings, Setting::getUserSettingStore())),
      controls_(getHostTarget(), &rectangle, &rectangle, 200)
{
    acceptContextMenu = 1;
    // A tool panel shown beside it never squeezes the layers out of view.
    keepsHeight = true;
    rulerHeight = styleMetric("TimeGaugeHeight", 28);
    headerWidth = styleMetric("LayerHeaderWidth", 120);
    defaultLayerHeight = styleMetric("LayerHeight", 0);
    if (defaultLayerHeight < 1) {
        // Every y-to-layer conversion divides by it.
        System::Log::warn(kPlace, "LayerHeight=%d is below 1; 30 is used.", defaultLayerHeight);
        defaultLayerHeight = 30;
    }
    // All three heights start from the default, so the range widened further down by the menu
    // entries still contains the default height.
    layerHeight = smallestLayerHeight = largestLayerHeight = defaultLayerHeight;

    const std::int32_t s = scrollBarSize();
    // The object strip is what a panel shown beside it must leave room for.
    fixedWidth = headerWidth + s;
    fixedHeight = rulerHeight + s;
    // Controls are created parent first, since each constructor takes its parent's pointer. The
    // layout numbers here match the scroll-bar-at-bottom branch of applyScrollBarPlacement, which
    // runs at the end of the constructor and overwrites them.
    mainArea_ = std::make_unique<Control::LayoutControl>(&controls_, 0, 0, -s, -s);
    topRow_ = std::make_unique<Control::LayoutControl>(mainArea_.get(), 0, 0, 0, rulerHeight);
    cornerBox_ = std::make_unique<Control::RectControl>(topRow_.get(), 0, 0, headerWidth, 0,
                                                        &getHostTarget()->brushes.background);
    sceneButton_ = std::make_unique<SceneButtonControl>(*this, cornerBox_.get());
    ruler_ = std::make_unique<TimeGaugeControl>(*this, topRow_.get());
    body_ = std::make_unique<Control::LayoutControl>(mainArea_.get(), 0, rulerHeight, 0, 0);
    header_ = std::make_unique<EditLayerHeaderControl>(*this, body_.get());
    strip_ = std::make_unique<EditLayerObjectControl>(*this, body_.get());
    ruler_->target = strip_.get();
    barStrip_ = std::make_unique<Control::LayoutControl>(&controls_, 0, -s, -s, 0);
    zoomGauge_ = std::make_unique<Control::ZoomGaugeControl>(barStrip_.get(), 0, 0, headerWidth, 0);
    horizontalBar_ = std::make_unique<Control::ScrollBarControl>(barStrip_.get(), headerWidth, -s, 0, s);
    verticalBar_ = std::make_unique<Control::ScrollBarControl>(&controls_, -s, 0, s, 0);

    zoomGauge_->zoom = 10000;
    zoomGauge_->litCount = std::int32_t(Edit::FrameZoom(10000).getZoomIndex());
    // A zoom from the gauge is anchored at the cursor frame, so the cursor keeps its x position
    // while the scale changes around it.
    zoomGauge_->onZoom = [this](Control::ZoomGaugeControl&, const Edit::FrameZoom& record) {
        std::int32_t value = record.getValue();
        Edit::FrameZoom::clampValue(value);
        setZoom(value, getScene().view.cursorFrame, false);
    };
    // The bar's position is limited to the last row that still leaves a full page visible. With an
    // extent of 26 rows and 12 visible, positions run from 0 to 14.
    verticalBar_->changeCallback = [this](Control::ScrollBarControl&, std::int32_t position) {
        setScroll(std::clamp(position, 0, std::max(layerExtent - visibleLayerCount, 0)), getFirstFrame());
    };
    horizontalBar_->changeCallback = [this](Control::ScrollBarControl&, std::int32_t position) {
        setScroll(getFirstLayer(), std::clamp(position, 0, std::max(frameExtent - visibleFrameCount, 0)));
    };
    // The panel may be created before any scene exists. The layer height then stays at the default
    // until onSceneChanged runs.
    if (auto* edit = editService(); edit != nullptr && edit->getCurrentScene()) {
        sceneButton_->text = edit->getCurrentScene()->name;
        const std::int32_t sceneHeight = edit->getCurrentScene()->view.displayLayerHeight;
        layerHeight = sceneHeight > 0 ? sceneHeight : defaultLayerHeight;
    }

    layerHeightMenu = readLayerHeightMenu();
    // The range is taken from the menu entries as well as the default, so their order doesn't
    // matter here, unlike in stepLayerHeight.
    for (const auto& entry : layerHeightMenu) {
        smallestLayerHeight = std::min(smallestLayerHeight, entry.height);
        largestLayerHeight = std::max(largestLayerHeight, entry.height);
    }
    layerHeight = std::clamp(layerHeight, smallestLayerHeight, largestLayerHeight);
    const float fontHeight = header_->Font != nullptr ? (*header_->Font)[0].getHeight() : 0.0f;
    // The second argument is the space above the text that centres it in the row: a height of 30
    // with a 14 high font gives 8.
    header_->setLayerHeight(layerHeight, std::int32_t((float(layerHeight) - fontHeight) * 0.5f));
    strip_->setLayerHeight(layerHeight);

    // Every subscription uses the same owner key, which lets the destructor drop them all with one
    // call. The lambdas capture this, so a new subscription must use that key too.
    if (auto* events = getEventService()) {
        const void* owner = getEventOwner();
        events->cursorFrameListeners.subscribe(owner, [this](int frame) { onCursorFrame(frame); });
        events->currentLayerListeners.subscribe(owner, [this](int layer) { onCursorLayer(layer); });
        events->objectChangedListeners.subscribe(owner,
                                                 [this](const std::shared_ptr<Edit::Object>&) { updateExtent(); });
        events->currentSceneListeners.subscribe(owner, [this](int) { onSceneChanged(); });
        events->frameRenderedListeners.subscribe(owner, [this](int type, int frame) { onFrameShown(type, frame); });
        events->playStateListeners.subscribe(owner, [this](int type, bool playing) { onPlayState(type, playing); });
    }
    applyScrollBarPlacement();
}

EditComponent::~EditComponent()
{
    // Listeners go first, because their callbacks use the controls released below.
    if (auto* events = getEventService()) {
        events->removeListeners(getEventOwner());
    }
    // Release runs in the reverse order of creation, so each control is gone before the parent it
    // was created under. A new control needs its reset placed ahead of its parent's.
    verticalBar_.reset();
    horizontalBar_.reset();
    zoomGauge_.reset();
    barStrip_.reset();
    strip_.reset();
    header_.reset();
    body_.reset();
    ruler_.reset();
    sceneButton_.reset();
    cornerBox_.reset();
    topRow_.reset();
    mainArea_.reset();
    storage_.reset();
}

// Turns texts of the form "label,height" into menu entries. The first malformed text ends the list
// and the entries before it are kept: "S,20", "M,30", "bad", "L,40" gives two entries. Malformed
// means no comma, more than one comma, a height that doesn't convert, or a height below 1.
std::vector<EditComponent::LayerHeightEntry> EditComponent::parseLayerHeightMenu(const std::vector<std::string>& values)
{
    std::vector<LayerHeightEntry> menu;
    for (const std::string& text : values) {
        const std::size_t comma = text.find(',');
        if (text.empty() || comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) {
            break;
        }
        // The two halves are wrapped as ini values so that the ini code's own text and number
        // conversions apply to them.
        System::IniFile::VALUE label;
        label.text = text.substr(0, comma);
        System::IniFile::VALUE height;
        height.text = text.substr(comma + 1);
        std::int32_t value = 0;
        try {
            value = height.toInt();
        } catch (const std::exception&) {
            break;
        }
        // Heights from this list end up as layerHeight, which is used as a divisor, so zero and
        // negatives must not get through.
        if (value < 1) {
            break;
        }
        menu.push_back({label.toString(), value});
    }
    return menu;
}

std::vector<EditComponent::LayerHeightEntry> EditComponent::readLayerHeightMenu()
{
    std::vector<std::string> values;
    if (auto* settings = settingService()) {
        const auto layout = settings->style.getSection("Layout");
        // Keys run from LayerHeightMenu0 to LayerHeightMenu9 without gaps. If number 3 is empty,
        // numbers 4 and up are not read.
        for (int n = 0; n < 10; ++n) {
            const auto& value = layout.findValue("LayerHeightMenu" + std::to_string(n));
            if (value.text.empty()) {
                break;
            }
            values.push_back(value.text);
        }
    }
    return parseLayerHeightMenu(values);
}

std::int32_t EditComponent::scrollBarSize() const
{
    return Setting::Metric::scrollBarSize > 0 ? Setting::Metric::scrollBarSize : 20;
}

// Dereferences the edit service and the current scene without a test, so callers must know that
// both exist. Code that can run without a scene asks editService directly, as the constructor
// does.
Edit::Scene& EditComponent::getScene() const
{
    return *editService()->getCurrentScene();
}

std::int32_t EditComponent::getFirstFrame() const
{
    return getScene().view.displayFrame;
}

std::int32_t EditComponent::getFirstLayer() const
{
    return getScene().view.displayLayer;
}

std::int32_t EditComponent::getZoom() const
{
    return getScene().view.zoom.getValue();
}

// This and the two conversions below read the scroll position, and for frames the zoom, from the
// scene on each call. A result kept across a scroll or zoom no longer matches the screen.
std::int32_t EditComponent::frameToX(std::int64_t frame) const
{
    return Timeline::frameToX(frame, getFirstFrame(), getZoom());
}

std::int32_t EditComponent::xToFrame(std::int32_t x) const
{
    return Timeline::xToFrame(x, getFirstFrame(), getZoom());
}

std::int32_t EditComponent::yToLayer(std::int32_t y) const
{
    return Timeline::yToLayer(y, getFirstLayer(), layerHeight);
}

// Guards painting. Scroll and cursor state is still updated while this is false, so the panel is
// right when it is next shown.
bool EditComponent::isShown() const
{
    return !isHidden() && rectangle.width > 0 && rectangle.height > 0 && getHostTarget() != nullptr &&
           getHostTarget()->target != nullptr;
}

// Computes how many rows fit, moves the first visible row and returns whether the scroll bar
// changed. The extent normally only grows, so the bar doesn't shrink under the user while
// scrolling; force sets it to the exact wanted size, which may be smaller.
bool EditComponent::scrollLayer(std::int32_t layer, bool force)
{
    Edit::Scene& scene = getScene();
    const std::int32_t quotient = (rectangle.height - rulerHeight - scrollBarSize()) / layerHeight;
    // The extra row covers the one cut off at the bottom edge. A height of 400 with a 28 ruler, a
    // 20 bar and 30 high rows gives 352 / 30 = 11, so 12 rows.
    const std::int32_t visible = quotient < 0 ? 0 : quotient + 1;
    const std::int32_t lastLayer = std::min(scene.layers.lastLayer, Timeline::kMaxLayerRows - 1);
    // Leaves about half a page of free rows after the last used one. With 12 visible and last
    // layer 20 this wants 6 + 20 = 26 rows, before the cap at kMaxLayerRows.
    const std::int32_t wanted = std::min(std::max(visible, visible / 2 + lastLayer), Timeline::kMaxLayerRows);
    if (wanted > layerExtent || force) {
        layerExtent = wanted;
    }
    visibleLayerCount = visible;
    const std::int32_t first = std::clamp(layer, 0, std::max(layerExtent - visible, 0));
    scene.view.displayLayer = first;
    scene.view.displayLayerCount = visible;
    Control::ScrollBarControl& bar = *verticalBar_;
    // Compared before the bar is updated below; afterwards the old values are gone and the result
    // would be true every time.
    const bool unchanged = bar.first == first && bar.last == first + visible && bar.maximum == std::max(layerExtent, 0);
    bar.minimum = std::min(layerExtent, 0);
    bar.maximum = std::max(layerExtent, 0);
    bar.setPosition(first, first + visible);
    return !unchanged;
}

// The frame counterpart of scrollLayer, with the same rule for force. It also tells the view range
// listeners, but only when the first frame or the count differs from what the scene holds.
bool EditComponent::scrollFrame(std::int32_t frame, bool force)
{
    Edit::Scene& scene = getScene();
    // Zoom is pixels per frame times 10000, so 1000 pixels at zoom 20000 hold 500 frames, and one
    // more is added for the frame cut off at the edge. The product is taken in 64 bits because
    // width times 10000 can exceed 32.
    const std::int64_t quotient =
        std::int64_t(rectangle.width - headerWidth - scrollBarSize()) * 10000 / std::max(getZoom(), 1);
    std::int64_t visible = quotient + 1;
    if (visible <= 0) {
        visible = 0;
    }
    // The count is capped at a quarter and the extent at half of the 32-bit range. The extent is
    // therefore never below the count, and first + count further down cannot overflow.
    visible = std::min<std::int64_t>(visible, std::numeric_limits<std::int32_t>::max() / 4);
    const std::int32_t count = std::int32_t(visible);
    const std::int64_t wanted = std::max<std::int64_t>(count, count / 2 + std::int64_t(scene.layers.lastFrame));
    const std::int32_t clampedWanted = std::int32_t(std::min<std::int64_t>(wanted, std::numeric_limits<std::int32_t>::max() / 2));
    if (clampedWanted >= frameExtent || force) {
        frameExtent = clampedWanted;
    }
    visibleFrameCount = count;
    const std::int32_t first = std::clamp(frame, 0, std::max(frameExtent - count, 0));
    if (first != scene.view.displayFrame || count != scene.view.displayFrameCount) {
        scene.view.displayFrame = first;
        scene.view.displayFrameCount = count;
        if (auto* events = getEventService()) {
            events->viewRangeListeners.call(first, count);
        }
    }
    Control::ScrollBarControl& bar = *horizontalBar_;
    const bool unchanged = bar.first == first && bar.last == first + count && bar.maximum == std::max(frameExtent, 0);
    bar.minimum = std::min(frameExtent, 0);
    bar.maximum = std::max(frameExtent, 0);
    bar.step = 100;
    bar.setPosition(first, first + count);
    return !unchanged;
}

// Both scrolls run before the test, so a change in one direction never skips the other. Nothing is
// painted when neither bar changed.
void EditComponent::setScroll(std::int32_t layer, std::int32_t frame)
{
    const bool layers = scrollLayer(layer, false);
    const bool frames = scrollFrame(frame, false);
    if (layers || frames) {
        redraw(false, layers, frames, false, -1);
    }
}

// Scrolls and moves the cursor in one step, returning whether anything changed. The cursor frame
// is held between 0 and the last frame, and a cursorLayer of -1 leaves the layer alone. This
// method itself repaints only when a scroll range changed; a cursor move by itself is just
// reported through the result.
bool EditComponent::setScrollAndCursor(std::int32_t layer, std::int32_t frame, std::int32_t cursorFrame,
                                       std::int32_t cursorLayer)
{
    const bool layers = scrollLayer(layer, false);
    const bool frames = scrollFrame(frame, false);
    Edit::Scene& scene = getScene();
    const std::int32_t clamped = std::clamp(cursorFrame, 0, std::max(scene.layers.lastFrame, 0));
    bool cursorMoved = false;
    if (clamped != scene.view.cursorFrame) {
        scene.view.cursorFrame = clamped;
        trackSelection(clamped);
        cursorMoved = true;
    }
    bool layerMoved = false;
    if (cursorLayer != -1) {
        layerMoved = editService()->setCursorLayer(cursorLayer);
    }
    if (!layers && !frames && !cursorMoved && !layerMoved) {
        return false;
    }
    if (layers || frames) {
        redraw(false, layers, frames, false, -1);
    }
    return true;
}

// Changes the scale while keeping one frame fixed on screen. With anchorIsFirst the anchor becomes
// the leftmost frame; otherwise it keeps the pixel offset it had under the old zoom.
void EditComponent::setZoom(std::int32_t zoom, std::int32_t anchorFrame, bool anchorIsFirst)
{
    Edit::Scene& scene = getScene();
    const std::int32_t oldFirst = scene.view.displayFrame;
    const std::int32_t oldZoom = scene.view.zoom.getValue();
    scene.view.zoom.setValue(zoom);
    // Read back from the scene instead of using the argument, so the gauge and the arithmetic
    // below work with the value the view really holds.
    const std::int32_t newZoom = scene.view.zoom.getValue();
    zoomGauge_->zoom = newZoom;
    zoomGauge_->litCount = std::int32_t(Edit::FrameZoom(newZoom).getZoomIndex());
    std::int64_t first = anchorFrame;
    if (!anchorIsFirst) {
        // Pixel distance of the anchor from the left edge under the old zoom; the 5000 rounds it.
        // Example: first frame 100, anchor 300, zoom going from 10000 to 20000. The offset is 200
        // pixels, which is now 100 frames, so the new first frame is 200.
        const std::int64_t offset = ((std::int64_t(anchorFrame) - oldFirst) * oldZoom + 5000) / 10000;
        first = anchorFrame - offset * 10000 / std::max(newZoom, 1);
    }
    // The 64-bit result is narrowed here; scrollFrame then limits it to the valid scroll range.
    scrollFrame(std::int32_t(std::clamp<std::int64_t>(first, std::numeric_limits<std::int32_t>::min(),
                                                      std::numeric_limits<std::int32_t>::max())),
                false);
    if (!isShown()) {
        return;
    }
    placeOn(*getHostTarget());
    const DrawScope draw(*this);
    zoomGauge_->procPaint();
    horizontalBar_->procPaint();
    ruler_->procPaint();
    strip_->procPaint();
}

// Applies a height without clamping it to the menu range or painting; setLayerHeight and
// onSceneChanged do the clamping first. Zero or less means the default.
void EditComponent::applyLayerHeight(std::int32_t height)
{
    if (height <= 0) {
        height = defaultLayerHeight;
    }
    // The default is stored as 0, so a scene that uses it follows a later change of the style's
    // default height.
    getScene().view.displayLayerHeight = height == defaultLayerHeight ? 0 : height;
    // Must be set before scrollLayer, which divides by it to count the visible rows.
    layerHeight = height;
    scrollLayer(getFirstLayer(), false);
    const float fontHeight = header_->Font != nullptr ? (*header_->Font)[0].getHeight() : 0.0f;
    header_->setLayerHeight(height, std::int32_t((float(height) - fontHeight) * 0.5f));
    strip_->setLayerHeight(height);
}

void EditComponent::setLayerHeight(std::int32_t height)
{
    applyLayerHeight(std::min(largestLayerHeight, std::max(height, smallestLayerHeight)));
    if (isShown()) {
        placeOn(*getHostTarget());
        const DrawScope draw(*this);
        paintChildren();
    }
}

// Moves through the height menu by a number of entries, stopping at both ends. The search takes
// the first entry that is as tall as the current height or taller, so it relies on the menu being
// in ascending order.
void EditComponent::stepLayerHeight(std::int32_t steps)
{
    if (layerHeightMenu.empty()) {
        return;
    }
    const std::int32_t count = std::int32_t(layerHeightMenu.size());
    // Stays one past the end when the current height exceeds every entry, so a step of -1 lands on
    // the last one.
    std::int32_t index = count;
    for (std::int32_t i = 0; i < count; ++i) {
        if (layerHeightMenu[std::size_t(i)].height == layerHeight) {
            index = i;
            break;
        }
        // The current height lies between two entries. This one is already the next larger, so one
        // upward step is used up by reaching it. With entries 20, 30, 40 and a height of 25, +1
        // gives 30 and -1 gives 20.
        if (layerHeightMenu[std::size_t(i)].height > layerHeight) {
            index = i;
            if (steps > 0) {
                --steps;
            }
            break;
        }
    }
    setLayerHeight(layerHeightMenu[std::size_t(std::clamp(index + steps, 0, count - 1))].height);
}

// Called after a cursor move. With the setting on and Shift held, the selection spans from the
// anchor to the new frame in either direction, and the anchor stays put. Otherwise the anchor
// follows the cursor, ready for the next Shift move. It doesn't paint, so callers do that.
void EditComponent::trackSelection(std::int32_t frame)
{
    Edit::Scene& scene = getScene();
    auto& view = scene.view;
    if (editService()->settings.moveFrameSelectRangeMode != 0 && Platform::Ui::isKeyDown(kShiftKey)) {
        const std::int32_t start = std::min(frame, view.selectionAnchorFrame);
        const std::int32_t end = std::max(frame, view.selectionAnchorFrame);
        // Listeners hear about real changes only, not about each move that leaves the range as it
        // was.
        if (start != view.selectedFrameStart || end != view.selectedFrameEnd) {
            view.selectedFrameStart = start;
            view.selectedFrameEnd = end;
            if (auto* events = getEventService()) {
                events->selectRangeListeners.call(start, end);
            }
        }
        return;
    }
    view.selectionAnchorFrame = frame;
}

// A negative value means that end was not given. One given end is completed from the current
// selection if the order allows, else from the scene's limits: with 10 to 50 selected, start 20
// gives 20 to 50, while start 60 runs to the last frame. Two negative values are stored as they
// are.
void EditComponent::setSelectFrameRange(std::int32_t start, std::int32_t end)
{
    Edit::Scene& scene = getScene();
    auto& view = scene.view;
    const bool hasStart = start >= 0;
    const bool hasEnd = end >= 0;
    if (hasStart && !hasEnd) {
        end = view.selectedFrameEnd >= 0 && view.selectedFrameEnd >= start ? view.selectedFrameEnd
                                                                            : scene.layers.lastFrame;
    } else if (!hasStart && hasEnd) {
        start = view.selectedFrameStart >= 0 && view.selectedFrameStart <= end ? view.selectedFrameStart : 0;
    }
    if (hasStart || hasEnd) {
        // Needed for ends passed in reverse, and for a lone start that lies beyond the last frame.
        if (start > end) {
            std::swap(start, end);
        }
    }
    if (start == view.selectedFrameStart && end == view.selectedFrameEnd) {
        return;
    }
    view.selectedFrameStart = start;
    view.selectedFrameEnd = end;
    paintControl(ruler_.get());
    if (auto* events = getEventService()) {
        events->selectRangeListeners.call(start, end);
    }
}

// Recomputes both extents with force, so they can also shrink after objects were removed or
// shortened. The cursor is then pulled back if the scene now ends before it.
void EditComponent::updateExtent()
{
    scrollLayer(getFirstLayer(), true);
    scrollFrame(getFirstFrame(), true);
    Edit::Scene& scene = getScene();
    const std::int32_t clamped = std::clamp(scene.view.cursorFrame, 0, std::max(scene.layers.lastFrame, 0));
    if (clamped != scene.view.cursorFrame) {
        scene.view.cursorFrame = clamped;
        trackSelection(clamped);
    }
    if (isShown()) {
        placeOn(*getHostTarget());
        const DrawScope draw(*this);
        paintChildren();
    }
}

// A lighter update than updateExtent: extents only grow and a single row can be painted. A
// negative row paints the whole strip.
void EditComponent::refreshLayer(std::int32_t row)
{
    scrollLayer(getFirstLayer(), false);
    scrollFrame(getFirstFrame(), false);
    Edit::Scene& scene = getScene();
    const std::int32_t clamped = std::clamp(scene.view.cursorFrame, 0, std::max(scene.layers.lastFrame, 0));
    if (clamped != scene.view.cursorFrame) {
        scene.view.cursorFrame = clamped;
        trackSelection(clamped);
    }
    if (!isShown()) {
        return;
    }
    placeOn(*getHostTarget());
    const DrawScope draw(*this);
    verticalBar_->procPaint();
    horizontalBar_->procPaint();
    ruler_->procPaint();
    header_->procPaint();
    if (row < 0) {
        strip_->procPaint();
    } else {
        strip_->drawLayer(row);
    }
}

// Paints only the controls affected by the given changes. A row of 0 or more limits the strip to
// that row, unless a layer or frame change forces it to be painted whole.
void EditComponent::redraw(bool strip, bool layersChanged, bool framesChanged, bool cursorMoved, std::int32_t row)
{
    // The drawn cursor values are recorded even while hidden. onCursorFrame and onCursorLayer
    // compare against them to skip a notification for a position already handled.
    if (layersChanged) {
        drawnCursorLayer = getScene().view.cursorLayer;
    }
    if (framesChanged || cursorMoved) {
        drawnCursorFrame = getScene().view.cursorFrame;
    }
    if (!isShown()) {
        return;
    }
    placeOn(*getHostTarget());
    const DrawScope draw(*this);
    if (layersChanged) {
        verticalBar_->procPaint();
        header_->procPaint();
        // Every row has moved, so a request for one row is widened to the full strip.
        strip = true;
        row = -1;
    }
    if (framesChanged || cursorMoved) {
        horizontalBar_->procPaint();
        ruler_->procPaint();
        strip_->procPaint();
        return;
    }
    if (strip && row < 0) {
        strip_->procPaint();
    } else if (strip || row >= 0) {
        strip_->drawLayer(row);
    }
}

// Gives the first frame to scroll to while dragging at x, measured from the strip's left edge.
// Inside the strip the position is unchanged; outside, it moves by a percentage of the overshoot
// in frames. At a ratio of 50 and zoom 10000, x = -40 moves 20 frames back.
std::int32_t EditComponent::getAutoScrollFrame(std::int32_t x) const
{
    auto* settings = settingService();
    const double ratio = settings != nullptr ? double(settings->dragAutoScrollRatio) : 50.0;
    const double zoom = double(std::max(getZoom(), 1));
    const std::int32_t first = getFirstFrame();
    const std::int32_t width = strip_->fullRect.width;
    if (x < 0) {
        const auto n = std::lround(ratio * (double(-x) * 10000.0 / zoom) / 100.0);
        return std::int32_t(std::max<std::int64_t>(std::int64_t(first) - n, 0));
    }
    if (x >= width) {
        const auto n = std::lround(ratio * (double(x - width) * 10000.0 / zoom) / 100.0);
        // Stops at the last full page, the same limit scrollFrame uses. The sum is done in 64 bits
        // so a far overshoot cannot wrap.
        return std::int32_t(std::min<std::int64_t>(std::int64_t(first) + n, std::int64_t(frameExtent) - visibleFrameCount));
    }
    return first;
}

void EditComponent::onCursorFrame(std::int32_t frame)
{
    if (frame == drawnCursorFrame) {
        return;
    }
    trackSelection(frame);
    const std::int32_t first = getFirstFrame();
    if (frame < first || frame > first + visibleFrameCount) {
        // Brings the cursor to the middle of the view rather than to its edge. With 500 frames
        // visible, frame 900 asks for a first frame of 650, which scrollFrame may still clamp.
        scrollFrame(frame - visibleFrameCount / 2, false);
    }
    drawnCursorFrame = frame;
    if (!isShown()) {
        return;
    }
    placeOn(*getHostTarget());
    const DrawScope draw(*this);
    horizontalBar_->procPaint();
    ruler_->procPaint();
    strip_->procPaint();
}

void EditComponent::onCursorLayer(std::int32_t layer)
{
    if (layer == drawnCursorLayer) {
        return;
    }
    const std::int32_t first = getFirstLayer();
    if (layer < first || layer > first + visibleLayerCount) {
        scrollLayer(layer - visibleLayerCount / 2, false);
    }
    // Passing layersChanged makes redraw record the new cursor layer and repaint the header, even
    // if no scrolling was needed.
    redraw(false, true, false, false, -1);
}

void EditComponent::onSceneChanged()
{
    Edit::Scene& scene = getScene();
    const std::int32_t zoom = scene.view.zoom.getValue();
    zoomGauge_->zoom = zoom;
    zoomGauge_->litCount = std::int32_t(Edit::FrameZoom(zoom).getZoomIndex());
    const std::int32_t stored = scene.view.displayLayerHeight;
    // A stored height of 0 stands for the default. The clamp covers a scene whose saved height
    // lies outside the current menu range.
    applyLayerHeight(std::clamp(stored > 0 ? stored : defaultLayerHeight, smallestLayerHeight, largestLayerHeight));
    // Forced, because the extents still belong to the previous scene and would otherwise stay too
    // large for a shorter one.
    scrollLayer(scene.view.displayLayer, true);
    scrollFrame(scene.view.displayFrame, true);
    sceneButton_->text = scene.name;
    // The anchor and the drawn cursor values restart from the new scene. With the old ones, a
    // Shift selection would span from an unrelated frame, and a cursor event could be skipped
    // because its number happened to match.
    scene.view.selectionAnchorFrame = scene.view.cursorFrame;
    drawnCursorFrame = scene.view.cursorFrame;
    drawnCursorLayer = scene.view.cursorLayer;
    if (isShown()) {
        placeOn(*getHostTarget());
        const DrawScope draw(*this);
        paintChildren();
    }
}

void EditComponent::onFrameShown(std::int32_t type, std::int32_t frame)
{
    if (type != 3 || !isShown()) {
        return;
    }
    const std::int32_t first = getFirstFrame();
    // Once the shown frame leaves the view, it is requested as the new first frame, not centred,
    // which leaves the rest of the page for the frames that follow.
    if (frame < first || frame > first + visibleFrameCount) {
        scrollFrame(frame, false);
        drawnCursorFrame = getScene().view.cursorFrame;
        placeOn(*getHostTarget());
        const DrawScope draw(*this);
        horizontalBar_->procPaint();
        ruler_->procPaint();
        strip_->procPaint();
        strip_->drawPlayerCursor();
        return;
    }
    placeOn(*getHostTarget());
    const DrawScope draw(*this);
    // Within the view only the player cursor has moved, so the strip is restored from its saved
    // image where possible. A full paint happens only when that returns false.
    if (!strip_->restoreSavedImage()) {
        strip_->procPaint();
    }
    strip_->drawPlayerCursor();
}

void EditComponent::onPlayState(std::int32_t type, bool playing)
{
    if (type != 3 || playing || !isShown()) {
        return;
    }
    // Repaints the strip without drawPlayerCursor, so the player cursor doesn't remain after
    // playback ends.
    placeOn(*getHostTarget());
    const DrawScope draw(*this);
    strip_->restoreSavedImage();
    strip_->procPaint();
}

void EditComponent::layoutChildren()
{
    // The host is refreshed before the rectangles are updated, so the layout uses the panel's
    // present render target.
    controls_.host = getHostTarget();
    controls_.updateRect();
}

// Expects the caller to have checked isShown, called placeOn and opened a draw or clip scope.
void EditComponent::paintChildren()
{
    for (Window::WindowControl* control : controls_.controls) {
        control->procPaint();
    }
}

void EditComponent::paintControl(Window::WindowControl* control)
{
    if (!isShown()) {
        return;
    }
    placeOn(*getHostTarget());
    const DrawScope draw(*this);
    control->procPaint();
}

// Runs when the rectangle may have changed, so the visible counts and extents are forced to new
// values for the stored position. It lays out the children but doesn't paint.
void EditComponent::procMove()
{
    Edit::Scene& scene = getScene();
    scrollLayer(scene.view.displayLayer, true);
    scrollFrame(scene.view.displayFrame, true);
    const std::int32_t zoom = scene.view.zoom.getValue();
    zoomGauge_->zoom = zoom;
    zoomGauge_->litCount = std::int32_t(Edit::FrameZoom(zoom).getZoomIndex());
    layoutChildren();
}

void EditComponent::procPaint()
{
    if (!isShown()) {
        return;
    }
    placeOn(*getHostTarget());
    const ClipScope clip(*this, rectangle.x, rectangle.y, rectangle.x + rectangle.width,
                         rectangle.y + rectangle.height, true);
    paintChildren();
}

// Moves the main area and the strip with the zoom gauge and horizontal bar so that the strip sits
// above or below. Only the layout changes here; the menu command follows it with procMove and
// procPaint.
void EditComponent::applyScrollBarPlacement()
{
    const std::int32_t s = scrollBarSize();
    if (displayScrollBarUp != 0) {
        mainArea_->layoutX = 0;
        mainArea_->layoutY = s;
        mainArea_->layoutWidth = -s;
        mainArea_->layoutHeight = 0;
        barStrip_->layoutX = 0;
        barStrip_->layoutY = 0;
        barStrip_->layoutWidth = -s;
        barStrip_->layoutHeight = s;
    } else {
        mainArea_->layoutX = 0;
        mainArea_->layoutY = 0;
        mainArea_->layoutWidth = -s;
        mainArea_->layoutHeight = -s;
        barStrip_->layoutX = 0;
        barStrip_->layoutY = -s;
        barStrip_->layoutWidth = -s;
        barStrip_->layoutHeight = 0;
    }
    layoutChildren();
}

void EditComponent::createWindowMenu(Window::BaseMenu& menu)
{
    const auto repaint = [this] {
        if (isShown()) {
            placeOn(*getHostTarget());
            const DrawScope draw(*this);
            paintChildren();
        }
    };
    {
        const Window::MenuItem item = menu.insertItem(L"グリッド(BPM)の表示", [this, repaint] {
            // The new state is worked out when the entry is picked, not when the menu is built. It
            // goes through EditCommand instead of insertToggle, which would write the field
            // directly.
            Edit::EditCommand::setTempoGrid(tempoGrid == 0);
            repaint();
        });
        Platform::Ui::setItemChecked(item.menu, item.commandId, tempoGrid != 0);
    }
    {
        const Window::MenuItem item = menu.insertItem(L"音声波形の表示", [this, repaint] {
            Edit::EditCommand::setWaveform(displayWaveform == 0);
            repaint();
        });
        Platform::Ui::setItemChecked(item.menu, item.commandId, displayWaveform != 0);
    }
    menu.insertSeparator();
    Window::BaseMenu options(menu, L"オプション");
    options.insertItem(L"グリッド(BPM)の設定", [this] { showGridDialog(); });
    options.insertSeparator();
    // A reference into the edit service, not a copy: the toggles below keep the addresses of its
    // fields.
    Edit::EditSettings& edit = editService()->settings;
    insertToggle(options, L"選択オブジェクトの追従", edit.moveFrameFollowFocusObject);
    insertToggle(options, L"シングルクリックでオブジェクトをフォーカス(レイヤー)", edit.singleClickFocusLayerObject);
    insertToggle(options, L"クリック時にオブジェクトのグループを選択(レイヤー)", edit.clickLayerObjectSelectGroup);
    insertToggle(options, L"オブジェクトのスナップ(レイヤー)", edit.layerObjectMoveSnap);
    insertToggle(options, L"カーソル移動のスナップ(レイヤー)", edit.cursorFrameMoveSnap);
    insertToggle(options, L"マウスホイールで縦スクロール(レイヤー)", layerWheelMode);
    insertToggle(options, L"開始終了点移動時に隣接オブジェクトを移動", edit.moveStartEndWithRelatedObject);
    insertToggle(options, L"マウスホイールの拡大縮小を現在のフレーム基準にする", zoomFrameByCursorFrame);
    insertToggle(options, L"中間点追加・分割を現在のフレームで行う", edit.addSectionSplitByCursorFrame);
    insertToggle(options, L"メディアオブジェクトの長さ補正時に開始位置を固定する", edit.correctMediaLengthFixedStart);
    insertToggle(options, L"動画ファイルのドラッグ＆ドロップ時に音声を分離", separateVideoAudio);
    insertToggle(options, L"空のシーンへのドラッグ＆ドロップ時にシーン設定を合わせる", edit.adjustSceneByDropFile);
    // Entries given repaint alter what is already drawn. The ones without it just change the
    // stored value.
    insertToggle(options, L"音声波形を絶対値で表示", displayAbsoluteWaveform, repaint);
    insertToggle(options, L"音声波形表示時はオブジェクト名を非表示", hideObjectNameWaveform, repaint);
    insertToggle(options, L"オブジェクト名を常に先頭から表示", displayObjectNameFromHead);
    insertToggle(options, L"オブジェクトの区間変更時に時間を表示", showMoveObjectTime);
    insertToggle(options, L"対象レイヤー範囲を表示", displayLayerRange, repaint);
    insertToggle(options, L"カーソルをフレーム範囲で表示", displayFrameCursorWide, repaint);
    insertToggle(options, L"スクロールバーを上側に表示", displayScrollBarUp, [this] {
        applyScrollBarPlacement();
        procMove();
        procPaint();
    });
    Window::WindowClient::createWindowMenu(menu);
}

void EditComponent::paintAll()
{
    if (isShown()) {
        placeOn(*getHostTarget());
        const DrawScope draw(*this);
        paintChildren();
    }
}

void EditComponent::paintRuler()
{
    paintControl(ruler_.get());
}

// Makes sure the scene has an entry for each row within the scroll extent. With an extent of 26
// and 10 entries present, ensureLayer(25) is called, 25 being the last index.
void EditComponent::ensureLayerEntries()
{
    auto* edit = editService();
    const std::shared_ptr<Edit::Scene> scene = edit->getCurrentScene();
    const std::int32_t wanted = std::min(layerExtent, Timeline::kMaxLayerRows);
    if (!scene || scene->layers.getLayerCount() >= wanted) {
        return;
    }
    // Opened only once entries are known to be needed, so the usual call returns without starting
    // an update.
    Edit::UpdateSection section(scene, edit->getLock());
    scene->layers.ensureLayer(wanted - 1);
}

void EditComponent::showSceneMenu()
{
    auto* edit = editService();
    Window::PopupMenu menu;
    const auto current = edit->getCurrentScene();
    for (const auto& scene : edit->project.getSceneList()) {
        const std::int32_t id = scene->id;
        // Captures the scene's id rather than the scene, so the menu entry doesn't keep a scene
        // alive.
        Window::MenuItem item = menu.insertItem(scene->name, [edit, id] { edit->updateScene(id); });
        item.setRadioCheck();
        Platform::Ui::setItemChecked(item.menu, item.commandId, scene == current);
    }
    menu.show();
}

void EditComponent::showGridDialog()
{
    Edit::Scene& scene = getScene();
    Dialog::GridTempDialog dialog;
    Dialog::GridTempDialog::Values values{scene.view.tempoBpm, scene.view.tempoBeat, scene.view.tempoOffset};
    // When show returns false, neither the scene nor the settings are touched.
    if (!dialog.show(values)) {
        return;
    }
    applyTempo(values.beatsPerMinute, values.beatsPerBar, values.offsetSeconds);
}

void EditComponent::applyTempo(float beatsPerMinute, std::int32_t beatsPerBar, float offsetSeconds)
{
    Edit::Scene& scene = getScene();
    // The section is opened before the view is written and stays open to the end of the method. It
    // is marked with the scene's id so the change is attributed to this scene.
    Edit::UpdateSection section = editService()->beginUpdateSection();
    section.sceneChanged = true;
    section.sceneId = scene.id;
    scene.view.tempoBpm = beatsPerMinute;
    scene.view.tempoBeat = beatsPerBar;
    scene.view.tempoOffset = offsetSeconds;
    // The same values are copied to the settings, so the scene and the setting service hold the
    // same tempo after a change.
    if (auto* settings = settingService()) {
        settings->tempoBeatPerMinute = beatsPerMinute;
        settings->tempoBeatTime = beatsPerBar;
        settings->tempoOffsetTime = offsetSeconds;
    }
}

void EditComponent::recreateClient(bool visible)
{
    System::Singleton<EditComponent>::recreateInstance(visible);
}

}  // namespace Component
