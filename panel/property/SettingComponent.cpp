/*
 * Shows one object's effects as a stack of blocks and keeps them in step with the editor.
 * Listeners subscribed in the constructor bring in the focused object, the cursor frame, object
 * changes and scene changes, which become section indices, blocks and a repaint. The order
 * matters: layout needs the blocks, scrolling needs the contentHeight that layout leaves, and
 * painting needs the scroll position. Emptied blocks or a zeroed sectionCount act as marks that
 * the next object change picks up. The arithmetic of sections, scrolling and row stacking sits in
 * static functions that read no panel state.
 */
#include "panel/property/SettingComponent.h"

#include <algorithm>

#include "command/PopupMenuBuilder.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "dialog/SliderSettingDialog.h"
#include "effect/EffectBase.h"
#include "media/RenderTargetWindow.h"
#include "panel/property/EffectSetting.h"
#include "panel/property/SettingHeader.h"
#include "platform/ui/Menu.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/ObjectFrameSection.h"
#include "project/Scene.h"
#include "window/MouseCursor.h"
#include "window/PopupMenu.h"
#include "window/widget/LayoutControl.h"
#include "window/widget/ScrollBarControl.h"
#include "window/widget/SliderInputControl.h"

namespace Component {

namespace {

Edit::EditService* editService()
{
    return System::Singleton<Edit::EditService>::getInstance();
}

// Gives the fallback when the settings service is missing, the value is empty or its text does not
// convert; a failed conversion ends here instead of leaving the constructor.
std::int32_t styleMetric(const char* key, std::int32_t fallback)
{
    auto* settings = System::Singleton<Setting::SettingService>::getInstance();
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

}  // namespace

SettingComponent::SettingComponent()
    : Window::WindowClientRenderTarget(L"オブジェクト設定", "Window.setting",
                                       Window::PlacementRecord{0.8f, 0.3f, 1.0f, 0.7f, 1, true}, 1),
      storage_(std::make_unique<System::Config::SectionStorage>(settings, Setting::getUserSettingStore())),
      controls_(getHostTarget(), &rectangle, &rectangle, 200)
{
    acceptContextMenu = 1;
    acceptRightButton = 1;
    acceptWheel = 1;
    // A tool panel shown beside it never takes rows of the object's effects out of view.
    keepsHeight = true;
    // Set before the content area and the header are made, as both are placed by it.
    headerHeight = styleMetric("SettingHeaderHeight", 22);
    const std::int32_t s = getScrollBarSize();
    content_ = std::make_unique<Control::LayoutControl>(&controls_, 0, headerHeight, -s, 0);
    header_ = std::make_unique<SettingHeader>(*this, &controls_, -s, headerHeight);
    scrollBar_ = std::make_unique<Control::ScrollBarControl>(&controls_, -s, 0, s, 0);
    scrollBar_->vertical = true;
    // One step is two rows: with the fallback item height of 22 a row counts 24, so a step is 48
    // pixels.
    scrollBar_->step = 2 * getRowMetric();
    scrollBar_->changeCallback = [this](Control::ScrollBarControl&, std::int32_t position) { scrollTo(position); };
    // Holds pointers to the content area's rectangles, so content_ must exist before this list and
    // outlive it.
    blockControls_ = std::make_unique<Window::WindowControlList>(getHostTarget(), &content_->fullRect,
                                                                 &content_->clippedRect, 200);

    if (auto* events = getEventService()) {
        // One owner key for the four subscriptions lets the destructor drop them with a single
        // call.
        const void* owner = getEventOwner();
        events->cursorFrameListeners.subscribe(owner, [this](int frame) {
            updateCursorFrame(frame);
            notifySectionIndex();
        });
        events->focusObjectListeners.subscribe(owner, [this](const std::shared_ptr<Edit::Object>& object) {
            setTarget(object);
            notifySectionIndex();
        });
        events->objectChangedListeners.subscribe(
            owner, [this](const std::shared_ptr<Edit::Object>& object) { onObjectChanged(object); });
        events->currentSceneListeners.subscribe(owner, [this](int) { onSceneChanged(); });
    }
}

SettingComponent::~SettingComponent()
{
    if (auto* events = getEventService()) {
        // Unsubscribing comes first: the listeners capture this and would otherwise reach blocks
        // and controls that are already gone.
        events->removeListeners(getEventOwner());
    }
    // Children go before what they stand on: the blocks before blockControls_, and that list
    // before content_, whose rectangles it points to.
    blocks.clear();
    blockControls_.reset();
    scrollBar_.reset();
    header_.reset();
    content_.reset();
    clipboard.clear();
    targetObject.reset();
    storage_.reset();
}

std::int32_t SettingComponent::getRowMetric() const
{
    return styleMetric("SettingItemHeight", 22) + 2;
}

std::int32_t SettingComponent::getScrollBarSize() const
{
    return Setting::Metric::scrollBarSize > 0 ? Setting::Metric::scrollBarSize : 20;
}

// sectionOffsets count from frame.start, so n points make n + 1 sections. Take start 100, end 199
// and offsets 30 and 60, with getSectionIndex answering 1: the section begins at 130 and is 30
// long, so its middle is 145. Frame 146 makes nearest 2, while 145 leaves it at 1.
SettingComponent::SectionIndices SettingComponent::computeSectionIndices(const Edit::ObjectFrameSection& frame,
                                                                         std::int32_t cursorFrame, std::int32_t mode)
{
    SectionIndices indices;
    const auto& points = frame.sectionOffsets;
    const std::int32_t n = std::int32_t(points.size());
    // 64 bits wide, so that adding offsets to frames near the 32-bit limit does not overflow.
    const std::int64_t s = frame.start;
    const std::int64_t e = frame.end;
    indices.sectionCount = n + 1;
    const std::int32_t k = frame.getSectionIndex(cursorFrame);
    indices.current = indices.nearest = k;
    std::int64_t first = 0;
    if (k <= 0) {
        first = s;
    } else if (k - 1 < n) {
        first = s + points[std::size_t(k - 1)];
    } else {
        first = e + 1;
    }
    std::int64_t length = 0;
    if (n == 0) {
        length = e - s;
    } else if (k <= 0) {
        length = points[0];
    } else if (k < n) {
        length = points[std::size_t(k)] - points[std::size_t(k - 1)];
    } else {
        // The last section runs from the last point to the end frame: 199 - 60 - 100 gives 39 in
        // the example above.
        length = e - points[std::size_t(n - 1)] - s;
    }
    if (cursorFrame > first + length / 2) {
        indices.nearest = k + 1;
        if (mode != 2) {
            indices.current = k + 1;
        }
    }
    return indices;
}

SettingComponent::ScrollState SettingComponent::computeScroll(std::int32_t wanted, std::int32_t panelHeight,
                                                              std::int32_t headerHeight, std::int32_t contentHeight,
                                                              std::int32_t rowMetric)
{
    ScrollState state;
    // The tail is blank room below the content that lets its last two rows reach the top. Panel
    // 400, header 22, row 24 and content 1000 give a tail of 330 and a largest position of 952,
    // which is 1000 less two rows. A very low panel still gets one row of tail.
    const std::int32_t tail = std::max(panelHeight - 2 * rowMetric - headerHeight, rowMetric);
    state.largest = std::max(contentHeight - panelHeight + headerHeight + tail, 0);
    state.position = std::clamp(wanted, 0, state.largest);
    // The bar's range includes the tail, so the bar ends where scrolling ends: in the example
    // visibleLast is 952 + 400 - 22 = 1330, equal to 1000 + 330.
    const std::int32_t extent = contentHeight + tail;
    state.rangeMinimum = std::min(extent, 0);
    state.rangeMaximum = std::max(extent, 0);
    state.visibleFirst = state.position;
    state.visibleLast = state.position + panelHeight - headerHeight;
    return state;
}

std::int32_t SettingComponent::stackRows(std::int32_t top, const std::vector<RowExtent>& rows,
                                         std::vector<std::int32_t>& ys)
{
    ys.clear();
    std::int32_t y = top;
    for (const RowExtent& row : rows) {
        ys.push_back(y);
        // Only a row that reaches the right edge moves y on. With top 24 and rows of height 24
        // ending at 0.5, 1 and 1, ys becomes 24, 24, 48 and the answer is 72.
        if (row.end >= 1.0f) {
            y += row.height;
        }
    }
    return y;
}

std::int32_t SettingComponent::cursorFrame() const
{
    auto* edit = editService();
    return edit != nullptr && edit->getCurrentScene() ? edit->getCurrentScene()->view.cursorFrame : 0;
}

bool SettingComponent::isShown() const
{
    // The painting methods dereference getHostTarget() right after this test, so they rely on its
    // null check.
    return !isHidden() && rectangle.width > 0 && rectangle.height > 0 && getHostTarget() != nullptr &&
           getHostTarget()->target != nullptr;
}

void SettingComponent::computeIndices(std::int32_t frame)
{
    // Without an object the previous indices stay as they are.
    if (!targetObject) {
        return;
    }
    const SectionIndices indices = computeSectionIndices(targetObject->frame, frame, sectionViewMode);
    sectionCount = indices.sectionCount;
    currentSectionIndex = indices.current;
    nearestPointIndex = indices.nearest;
}

void SettingComponent::refreshRowSections()
{
    for (const auto& block : blocks) {
        block->refreshRows(false);
    }
}

void SettingComponent::setTarget(const std::shared_ptr<Edit::Object>& object)
{
    // A repeated focus event for the same object must not throw away the blocks and the scroll
    // position.
    if (object == targetObject) {
        return;
    }
    // The old object and its blocks go, and the scroll returns to the top, before anything of the
    // new object is built. With a null object nothing is built, and the steps at the end lay out
    // and paint an empty panel.
    targetObject.reset();
    contentHeight = 0;
    blocks.clear();
    setScrollPosition(0);
    if (object) {
        targetObject = object;
        computeIndices(cursorFrame());
        createEffectSettings();
        layoutEffectSettings();
        setScrollPosition(0);
    }
    procMove();
    header_->refresh();
    repaint();
}

void SettingComponent::selectSectionByFrame(std::int32_t frame)
{
    if (!targetObject) {
        return;
    }
    // Kept to tell afterwards whether the nearest point moved: selectedSectionListeners are called
    // only on a change, sectionRefreshListeners whether or not it changed.
    const std::int32_t nearest = nearestPointIndex;
    computeIndices(frame);
    refreshRowSections();
    // The indices follow the given frame, but the header keeps showing the scene's cursor frame,
    // which may differ.
    header_->setCursorFrame(cursorFrame());
    repaintControl(*header_);
    if (auto* events = getEventService()) {
        events->sectionRefreshListeners.call(currentSectionIndex);
        if (nearest != nearestPointIndex) {
            events->selectedSectionListeners.call(nearestPointIndex);
        }
    }
}

void SettingComponent::clearEffectSettings()
{
    blocks.clear();
}

void SettingComponent::createEffectSettings()
{
    blocks.clear();
    if (!targetObject) {
        return;
    }
    // A copy, so the loop does not depend on the object's own list staying unchanged while blocks
    // are made.
    const auto list = targetObject->effects.list;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& effect = list[i];
        // An Input takes an Output directly behind it into its own block, and an Output never gets
        // a block to itself. Input, Output and one filter thus make two blocks; an Input followed
        // by another kind is given a null output.
        if (effect->kind == Effect::EffectKind::Input) {
            std::shared_ptr<Effect::EffectBase> output;
            if (i + 1 < list.size() && list[i + 1]->kind == Effect::EffectKind::Output) {
                output = list[i + 1];
            }
            blocks.push_back(std::make_unique<EffectSetting>(*this, blockControls_.get(), effect, output));
        } else if (effect->kind != Effect::EffectKind::Output) {
            blocks.push_back(std::make_unique<EffectSetting>(*this, blockControls_.get(), effect));
        }
    }
}

void SettingComponent::layoutEffectSettings()
{
    contentHeight = 0;
    std::int32_t y = 0;
    for (const auto& block : blocks) {
        // The height must be known before the block is placed, as it also pushes the next one
        // down. Heights 72 and 48 put the blocks at 0 and 72 and leave contentHeight at 120.
        const std::int32_t height = block->layoutRows();
        block->layoutX = 0;
        block->layoutY = y;
        block->layoutWidth = 0;
        block->layoutHeight = height;
        block->updateRect();
        block->procMove();
        y += height;
        contentHeight = y;
    }
}

void SettingComponent::setScrollPosition(std::int32_t position)
{
    const ScrollState state =
        computeScroll(position, rectangle.height, headerHeight, contentHeight, getRowMetric());
    scrollPosition = state.position;
    Control::ScrollBarControl& bar = *scrollBar_;
    const std::int32_t first = bar.first;
    const std::int32_t last = bar.last;
    bar.minimum = state.rangeMinimum;
    bar.maximum = state.rangeMaximum;
    // The bar's old span is first pulled into the new range, then replaced by the visible one.
    // computeScroll keeps the minimum at or below the maximum, as std::clamp requires.
    bar.setPosition(std::clamp(first, bar.minimum, bar.maximum), std::clamp(last, bar.minimum, bar.maximum));
    bar.setPosition(state.visibleFirst, state.visibleLast);
    // Blocks keep their layout positions while scrolling; only the list's offset changes, and
    // updateRect has to follow for it to take effect.
    blockControls_->scrollY = scrollPosition;
    blockControls_->host = getHostTarget();
    blockControls_->updateRect();
}

void SettingComponent::scrollTo(std::int32_t position)
{
    // The position is stored even when the panel cannot paint, so it holds once the panel is
    // shown.
    setScrollPosition(position);
    if (!isShown()) {
        return;
    }
    placeOn(*getHostTarget());
    const DrawScope draw(*this);
    // The header is left out of this draw because scrolling does not move it.
    paintBlankArea();
    scrollBar_->procPaint();
    for (const auto& block : blocks) {
        block->procPaint();
    }
}

void SettingComponent::updateCursorFrame(std::int32_t frame)
{
    if (!targetObject) {
        return;
    }
    computeIndices(frame);
    // When shown, the row refresh and the header share one draw; when hidden, the same state is
    // updated without painting.
    if (isShown()) {
        placeOn(*getHostTarget());
        const DrawScope draw(*this);
        refreshRowSections();
        header_->setCursorFrame(frame);
        header_->procPaint();
    } else {
        refreshRowSections();
        header_->setCursorFrame(frame);
    }
}

void SettingComponent::notifySectionIndex()
{
    if (auto* events = getEventService()) {
        events->sectionRefreshListeners.call(currentSectionIndex);
    }
}

void SettingComponent::onObjectChanged(const std::shared_ptr<Edit::Object>& object)
{
    // A null object means a change not tied to one object, so it counts for the shown one as well.
    if (targetObject && (!object || object == targetObject)) {
        if (targetObject->layer == -1) {
            setTarget(nullptr);
        } else {
            // Picks up the marks of rebuildBlocks (no blocks) and forgetSectionState (sectionCount
            // 0). Zero can serve as a mark because computed counts start at 1. Rebuilding the
            // blocks also renews the count, so the second step is then skipped.
            if (blocks.empty()) {
                computeIndices(cursorFrame());
                createEffectSettings();
                layoutEffectSettings();
                procMove();
            }
            if (sectionCount == 0) {
                computeIndices(cursorFrame());
                refreshRowSections();
            }
            header_->refresh();
            repaint();
        }
    }
    notifySectionIndex();
}

void SettingComponent::onSceneChanged()
{
    auto* edit = editService();
    if (edit == nullptr || !edit->getCurrentScene()) {
        return;
    }
    setTarget(edit->getCurrentScene()->view.focusObject);
    // Needed even after setTarget, which returns early for an unchanged object and would leave the
    // indices at the former frame.
    updateCursorFrame(edit->getCurrentScene()->view.cursorFrame);
    notifySectionIndex();
}

void SettingComponent::foldAll()
{
    if (!targetObject) {
        return;
    }
    // One open effect is enough to fold everything; only when all are folded does the command open
    // them.
    bool anyOpen = false;
    for (const auto& effect : targetObject->effects.list) {
        anyOpen = anyOpen || !effect->hide;
    }
    // Goes over the effects and not the blocks, since an Output has no block of its own but must
    // follow too.
    for (const auto& effect : targetObject->effects.list) {
        effect->hide = anyOpen;
    }
    for (const auto& block : blocks) {
        block->rebuildRows();
        block->effect->setupEffectSetting(*block);
    }
    layoutEffectSettings();
    procMove();
    repaint();
}

// The indices depend on sectionViewMode and so are renewed first. Without a target this ends in an
// empty block list and a repaint, so callers need not check for one.
void SettingComponent::rebuildAfterOptionChange()
{
    computeIndices(cursorFrame());
    createEffectSettings();
    layoutEffectSettings();
    procMove();
    repaint();
}

// Only sets the mark; the indices keep their old values until they are next computed.
void SettingComponent::forgetSectionState()
{
    sectionCount = 0;
}

// Only drops the blocks. contentHeight keeps its old value until the next layout, and the next
// object change creates the blocks anew.
void SettingComponent::rebuildBlocks()
{
    clearEffectSettings();
}

bool SettingComponent::showsObject() const
{
    return targetObject != nullptr;
}

void SettingComponent::refreshBlocks()
{
    if (!targetObject) {
        return;
    }
    for (const auto& block : blocks) {
        block->refreshChecks();
        block->refreshRows(true);
    }
}

std::uint8_t SettingComponent::getObjectMedia(const Edit::Object& object)
{
    const auto& list = object.effects.list;
    if (list.empty()) {
        return Effect::EffectMedia::Video;
    }
    const Effect::EffectBase& first = *list.front();
    // For an Input whose filterMedia is VideoAudio the second effect's media decides; if it stands
    // alone, its own value is used.
    if (first.kind == Effect::EffectKind::Input && first.filterMedia == Effect::EffectMedia::VideoAudio &&
        list.size() > 1) {
        return list[1]->media;
    }
    return first.filterMedia;
}

void SettingComponent::onMouseDrag(std::int32_t, std::int32_t dy)
{
    if (dragging == 0) {
        return;
    }
    // scrollStart stays fixed during the drag, so dy is taken as the whole way since the press:
    // from 200, a dy of 30 scrolls to 170 and the content follows the pointer.
    scrollTo(scrollStart - dy);
}

void SettingComponent::onRButtonDown(std::int32_t x, std::int32_t y)
{
    scrollStart = scrollPosition;
    if (mouseCursor != nullptr) {
        mouseCursor->beginCapture(x, y, Window::CursorShape::SizeNS);
    }
}

void SettingComponent::onMouseWheel(std::int32_t, std::int32_t, std::int32_t delta)
{
    Control::ScrollBarControl& bar = *scrollBar_;
    // Goes through the bar, whose changeCallback is wired to this panel's scrollTo. A delta of 0
    // or less moves down the list.
    bar.scrollTo(delta <= 0 ? bar.first + bar.step : bar.first - bar.step);
}

void SettingComponent::onContextMenu(std::int32_t, std::int32_t)
{
    if (!targetObject) {
        return;
    }
    // Keeps the object alive while the menu is in use, even if the panel changes its target
    // meanwhile.
    const std::shared_ptr<Edit::Object> object = targetObject;
    Window::PopupMenu menu;
    {
        Window::BaseMenu add(menu, L"フィルタ効果を追加");
        const auto& list = object->effects.list;
        // A filter object is recognised by its first effect's name; the empty test comes first
        // because front() needs an element.
        const bool filterObject = !list.empty() && std::wstring(list.front()->name) == L"フィルタオブジェクト";
        Menu::insertEffectChangeMenu(add, object, filterObject ? 203 : 201, getObjectMedia(*object), nullptr);
    }
    const Window::MenuItem paste =
        menu.insertItem(L"貼り付け", [this] { EffectSetting::pasteEffect(*this, nullptr); });
    Platform::Ui::setItemEnabled(paste.menu, paste.commandId, !clipboard.empty());
    menu.insertSeparator();
    menu.insertItem(L"全ての項目を折りたたみ/展開", [this] { foldAll(); });
    menu.insertSeparator();
    createWindowMenu(menu);
    menu.show();
}

void SettingComponent::appendOptionMenu(Window::BaseMenu& menu)
{
    Window::BaseMenu options(menu, L"オプション");
    {
        Window::BaseMenu view(options, L"区間表示");
        const std::pair<const wchar_t*, std::int32_t> modes[] = {
            {L"区間表示しない", 0}, {L"区間表示する", 2}, {L"2点間のみ表示", 1}};
        for (const auto& [caption, mode] : modes) {
            // Captured by value, because the callback can run after the loop and its array are
            // gone.
            const std::int32_t value = mode;
            Window::MenuItem item = view.insertItem(caption, [this, value] {
                sectionViewMode = value;
                rebuildAfterOptionChange();
                if (auto* events = getEventService()) {
                    // This panel listens to the same event, so its own onObjectChanged runs too,
                    // with null counting as its target.
                    events->objectChangedListeners.call(nullptr);
                }
            });
            item.setRadioCheck();
            Platform::Ui::setItemChecked(item.menu, item.commandId, sectionViewMode == mode);
        }
    }
    options.insertSeparator();
    options.insertItem(L"スライダーの移動量の設定", [this] { showSliderSettingDialog(); });
    options.insertSeparator();
    const auto toggle = [this, &options](const wchar_t* caption, std::int32_t& value, bool markedWhenSet) {
        // The callback keeps a pointer to the panel's member, which outlives this lambda's
        // parameters.
        std::int32_t* target = &value;
        const Window::MenuItem item = options.insertItem(caption, [this, target] {
            *target = *target != 0 ? 0 : 1;
            rebuildAfterOptionChange();
        });
        Platform::Ui::setItemChecked(item.menu, item.commandId, (value != 0) == markedWhenSet);
    };
    toggle(L"スライダーをクリックした位置に移動", sliderDirectMove, true);
    toggle(L"スライダーのつまみを表示", sliderThumb, true);
    // The caption says show while the field says hidden, so the mark is inverted: with
    // sliderButtonHidden at 0, false == false checks the item, and choosing it writes 1.
    toggle(L"スライダーの増減ボタンを表示", sliderButtonHidden, false);
    toggle(L"スライダーの値の位置を表示", sliderCursorHidden, false);
    toggle(L"スライド時にマウスを移動しない", slideMouseHidden, true);
    toggle(L"再生位置をフレーム番号で表示", displayPositionByFrame, true);
    toggle(L"サブグループ項目を表示", visibleSubGroupLabel, true);
}

void SettingComponent::showSliderSettingDialog()
{
    // The dialog works on a copy, so the panel's settings stay untouched when show answers false.
    Control::SliderSettings values{sliderMoveMode, sliderMoveRatio, sliderButtonStep, sliderWheelStep};
    Dialog::SliderSettingDialog dialog;
    if (!dialog.show(nullptr, values)) {
        return;
    }
    sliderMoveMode = values.moveMode;
    sliderMoveRatio = values.moveRatio;
    sliderButtonStep = values.buttonStep;
    sliderWheelStep = values.wheelStep;
    rebuildAfterOptionChange();
}

void SettingComponent::createWindowMenu(Window::BaseMenu& menu)
{
    appendOptionMenu(menu);
    Window::WindowClient::createWindowMenu(menu);
}

void SettingComponent::layoutChildren()
{
    // The host is handed over again on each layout, in case it has changed. The rectangles of
    // blockControls_ are left to setScrollPosition, which procMove calls last.
    controls_.host = getHostTarget();
    controls_.updateRect();
    blockControls_->host = getHostTarget();
}

void SettingComponent::procMove()
{
    layoutChildren();
    layoutEffectSettings();
    // Comes last because it needs the new contentHeight. Passing the bar's first keeps the view in
    // place, or pulls it back if the new size no longer allows that position.
    setScrollPosition(scrollBar_->first);
}

void SettingComponent::paintBlankArea()
{
    // The first pixel below the last block: header 22, content 300 and scroll 100 give 222, so a
    // panel 400 high is filled from 222 down.
    const std::int32_t top = headerHeight + contentHeight - scrollPosition;
    if (top >= rectangle.height) {
        return;
    }
    // The clip puts the origin at the panel's corner: the fill is in panel pixels.
    const ClipScope clip(*this, rectangle.x, rectangle.y, rectangle.x + rectangle.width,
                         rectangle.y + rectangle.height, true);
    // In a very low panel top can lie inside the header, and max keeps the fill off it. With
    // height 30, header 22 and row 24, the largest scroll position gives top 6, and the fill
    // starts at 22.
    fillRectangle(0.0f, float(std::max(top, headerHeight)), float(rectangle.width - getScrollBarSize()),
                  float(rectangle.height), getHostTarget()->brushes.background.createResource());
}

void SettingComponent::procPaint()
{
    if (!isShown()) {
        return;
    }
    placeOn(*getHostTarget());
    const ClipScope clip(*this, rectangle.x, rectangle.y, rectangle.x + rectangle.width,
                         rectangle.y + rectangle.height, true);
    paintBlankArea();
    header_->procPaint();
    scrollBar_->procPaint();
    for (const auto& block : blocks) {
        block->procPaint();
    }
}

void SettingComponent::repaint()
{
    if (!isShown()) {
        return;
    }
    placeOn(*getHostTarget());
    // procPaint opens no draw of its own, so it is opened here around the call.
    const DrawScope draw(*this);
    procPaint();
}

void SettingComponent::repaintControl(Window::WindowControl& control)
{
    if (!isShown()) {
        return;
    }
    placeOn(*getHostTarget());
    const DrawScope draw(*this);
    control.procPaint();
}

void SettingComponent::setVisible(bool visible)
{
    Window::WindowClient::setVisible(visible);
    updateRect(true);
    auto* edit = editService();
    // Takes over the scene's focused object on each visibility change; without an edit service or
    // a scene the panel is emptied.
    setTarget(edit != nullptr && edit->getCurrentScene() ? edit->getCurrentScene()->view.focusObject : nullptr);
}

void SettingComponent::recreateClient(bool visible)
{
    System::Singleton<SettingComponent>::recreateInstance(visible);
}

}  // namespace Component
