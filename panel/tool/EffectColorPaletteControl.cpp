/*
 * Shows a palette as a grid of cells and lets the user apply, store, copy, paste and name its
 * colours. Mouse moves set the hovered cell, and clicks, tooltips and the cell menu work from that
 * index. Chosen colours go to the owning panel, which writes them to its target, while changes to
 * palettes and presets go through the palette manager. setPalette is where the shown palette
 * changes, and it keeps the panel's stored name in step. Painting and hit testing divide the area
 * by the same integer rule.
 */
#include "panel/tool/EffectColorPaletteControl.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <vector>

#include "command/PopupMenuBuilder.h"
#include "core/File.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "dialog/DialogItemComboBox.h"
#include "dialog/ErrorBox.h"
#include "dialog/InputNameLabelDialog.h"
#include "effect/EffectService.h"
#include "effect/PaletteManager.h"
#include "media/resource/StyleBrushSet.h"
#include "media/resource/TextLayout.h"
#include "panel/property/EffectItemColorValue.h"
#include "panel/tool/EffectColorSettingComponent.h"
#include "platform/draw/Brush.h"
#include "platform/ui/Menu.h"
#include "window/PopupMenu.h"
#include "window/ToolTips.h"

namespace Component {

namespace {

constexpr std::int32_t kColumns = 8;

// The effect service owns the palettes; there is no palette service of its own.
Effect::PaletteManager* paletteManager()
{
    auto* effects = System::Singleton<Effect::EffectService>::getInstance();
    return effects != nullptr ? &effects->paletteManager : nullptr;
}

// Builds the full name that palettes are looked up and stored under: name "sunset" with label
// "warm" gives "warm.sunset", and an empty label gives "sunset" without a dot.
std::wstring joinPaletteName(const std::wstring& name, const std::wstring& label)
{
    return label.empty() ? name : label + L"." + name;
}

// Compares one character at a time, so strings of different length are unequal from the start.
// Renaming uses it to tell whether two paths differ in letter case alone.
bool sameIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

}  // namespace

// Starts with an empty rectangle; the panel's procMove gives the control its place.
EffectColorPaletteControl::EffectColorPaletteControl(Window::WindowControlList* list,
                                                     EffectColorSettingComponent& owner)
    : WindowControlRenderTarget(list, 0, 0, 0, 0), panel(owner)
{
    acceptContextMenu = 1;
}

// With no manager, or with no palettes at all, the old palette stays, and that may still be null.
// The other methods therefore check palette before they use it.
void EffectColorPaletteControl::setPalette(const std::wstring& name)
{
    Effect::PaletteManager* manager = paletteManager();
    if (manager == nullptr) {
        return;
    }
    Effect::PaletteDefine* define = manager->findPalette(name);
    if (define == nullptr) {
        const auto list = manager->getPaletteList();
        if (list.empty()) {
            return;
        }
        define = list.front().define;
    }
    palette = define->palette;
    // Must stay after the lookup: the panel passes its own selectPalette as name, by reference, so
    // an earlier write would change the name being searched for.
    panel.selectPalette = palette->name;
}

std::int32_t EffectColorPaletteControl::cellAt(std::int32_t x, std::int32_t y) const
{
    // An area of zero size counts as 1, so the divisions below are defined even before layout.
    const std::int32_t w = std::max(fullRect.width, 1);
    const std::int32_t h = std::max(fullRect.height, 1);
    // The clamp holds points on or past the border in the outer cells. At width 200, x 199 gives
    // 1592 / 200 = 7, x 200 gives 8 and is clamped to 7, and a negative x gives 0.
    const std::int32_t column = std::clamp(x * kColumns / w, 0, kColumns - 1);
    const std::int32_t row = std::clamp(y * kColumns / h, 0, kColumns - 1);
    return row * kColumns + column;
}

void EffectColorPaletteControl::onMouseMove(std::int32_t x, std::int32_t y)
{
    const std::int32_t index = cellAt(x, y);
    // Moves within one cell do nothing, so the grid is repainted and hover tracking requested once
    // per cell entered.
    if (index != hover) {
        hover = index;
        procPaint();
        trackMouseHover();
    }
}

void EffectColorPaletteControl::onMouseLeave()
{
    // While the cell menu is open the highlight has to stay on the cell the menu acts on, even
    // though the pointer has left the grid.
    if (menuOpen) {
        return;
    }
    hover = -1;
    procPaint();
}

// Uses the cell found by the last move, not the click position. setColor loads the colour into the
// panel and applyColor then writes it to the bound item; without a bound item the panel's controls
// are merely refreshed.
void EffectColorPaletteControl::onLButtonDown(std::int32_t, std::int32_t)
{
    if (hover < 0 || !palette) {
        return;
    }
    panel.setColor(palette->colors[static_cast<std::size_t>(hover)].color);
    panel.applyColor();
}

// Gives one line for the preset name if the cell has one, one for the palette with its group in
// brackets, then the three channels as bytes. A missing palette or a negative index gives an empty
// text.
std::wstring EffectColorPaletteControl::cellToolTip(std::int32_t index) const
{
    if (!palette || index < 0) {
        return {};
    }
    const Effect::NamedColor& cell = palette->colors[static_cast<std::size_t>(index)];
    std::wstring text;
    if (!cell.name.empty()) {
        text += Window::translateMenuCaption(L"プリセット名") + L" : " + cell.name + L"\n";
    }
    const auto split = Effect::PaletteDefine::splitName(*palette);
    text += Window::translateMenuCaption(L"パレット") + L" : " + split.displayName;
    if (!split.group.empty()) {
        text += L" (" + split.group + L")";
    }
    const Media::RGB8 bytes = Media::convertColorToRGB8(cell.color);
    text += L"\nR : " + std::to_wstring(bytes.r) + L"\nG : " + std::to_wstring(bytes.g) + L"\nB : " +
            std::to_wstring(bytes.b);
    return text;
}

void EffectColorPaletteControl::onMouseHover()
{
    if (hover >= 0) {
        Window::ToolTips::showAtCursor(cellToolTip(hover), 0);
        Window::ToolTips::hideOnMove();
    }
}

// Needs a loaded palette and an index inside the grid, as the cell is read here to decide whether
// its name can be removed.
void EffectColorPaletteControl::buildCellMenu(Window::BaseMenu& menu, std::int32_t index)
{
    const auto cell = static_cast<std::size_t>(index);
    // The store, copy, paste and unname actions share ownership of this palette, so they act on
    // the one the menu was built for even if the control switches to another meanwhile.
    std::shared_ptr<Effect::Palette> held = palette;
    menu.insertItem(L"現在の色を登録", [this, held, cell] {
        if (auto* manager = paletteManager()) {
            manager->setPaletteColor(*held, cell, panel.state.current);
        }
        procPaint();
    });
    menu.insertSeparator();
    // The copied colour is kept in the panel's state, not in the palette, so it can be pasted
    // after switching to another palette. Until something is copied, pasting stores opaque black.
    menu.insertItem(L"コピー", [this, held, cell] { panel.state.copied = held->colors[cell].color; });
    menu.insertItem(L"貼り付け", [this, held, cell] {
        if (auto* manager = paletteManager()) {
            manager->setPaletteColor(*held, cell, panel.state.copied);
        }
        procPaint();
    });
    menu.insertSeparator();
    menu.insertItem(L"プリセット名を設定", [this, index] {
        setPresetName(index);
        procPaint();
    });
    const Window::MenuItem unname = menu.insertItem(L"プリセット名を解除", [this, held, cell] {
        if (auto* manager = paletteManager()) {
            manager->setPaletteColorName(*held, cell, std::nullopt);
        }
        procPaint();
    });
    Platform::Ui::setItemEnabled(unname.menu, unname.commandId, !held->colors[cell].name.empty());
}

void EffectColorPaletteControl::onContextMenu(std::int32_t x, std::int32_t y)
{
    // Checked before cellAt, whose clamp would otherwise turn a point outside the grid into a
    // border cell.
    if (!palette || x < 0 || y < 0 || x >= fullRect.width || y >= fullRect.height) {
        panel.runWindowMenu();
        return;
    }
    // Set afresh from the menu position, so the highlighted cell and the one the menu changes are
    // the same.
    hover = cellAt(x, y);
    menuOpen = true;
    Window::PopupMenu menu;
    buildCellMenu(menu, hover);
    menu.show([this] {
        // The flag has to be cleared first, or onMouseLeave would return early and the highlight
        // would stay.
        menuOpen = false;
        onMouseLeave();
    });
}

void EffectColorPaletteControl::buildPaletteMenu(Window::BaseMenu& menu)
{
    Effect::PaletteManager* manager = paletteManager();
    if (manager == nullptr) {
        return;
    }
    const auto rows = manager->getPaletteList();
    Menu::SubMenuCache cache;
    // The first pass creates the group submenus before any palette is inserted, so at the top
    // level the groups come ahead of palettes without one. The cache lets the second pass find the
    // same submenus again.
    for (const auto& row : rows) {
        Menu::getSubMenuByPath(row.group, menu, cache);
    }
    for (const auto& row : rows) {
        Window::BaseMenu& holder = Menu::getSubMenuByPath(row.group, menu, cache);
        // A copy, because the action runs after the rows of this method are gone.
        const std::wstring name = row.define->palette->name;
        Window::MenuItem item = holder.insertItem(row.displayName, [this, name] {
            System::Log::infoW("Component::EffectColorPaletteControl::selectPalette", L"change palette : %s",
                               name.c_str());
            setPalette(name);
            procPaint();
        });
        item.setRadioCheck();
        const bool current = name == panel.selectPalette;
        Platform::Ui::setItemChecked(item.menu, item.commandId, current);
        // A palette inside a group also marks the group's own entry, so the current choice can be
        // traced from the top level. A negative position leaves the group unmarked.
        if (current && &holder != &menu) {
            const int position = menu.getSubMenuPosition(holder);
            if (position >= 0) {
                Platform::Ui::setPositionRadio(menu.menu, position);
                Platform::Ui::setPositionChecked(menu.menu, position, true);
            }
        }
    }
}

void EffectColorPaletteControl::selectPalette()
{
    Window::PopupMenu menu;
    buildPaletteMenu(menu);
    menu.insertSeparator();
    menu.insertItem(L"新しいパレットを作成", [this] {
        createPalette();
        procPaint();
    });
    menu.insertItem(L"パレット名を変更", [this] {
        renamePalette();
        procPaint();
    });
    menu.show();
}

// The name and label fill the dialog at first and are overwritten only on OK, so a caller that
// asks again starts from the last entry. Without a manager the dialog still works but offers no
// choices.
bool EffectColorPaletteControl::showPaletteNameDialog(const std::wstring& title, std::wstring& name,
                                                      std::wstring& label)
{
    Effect::PaletteManager* manager = paletteManager();
    Dialog::InputNameLabelDialog dialog(title, L"パレット名", name, label);
    if (manager != nullptr) {
        dialog.labelBox->choices = manager->getPaletteGroupList();
        // Reads the label box each time it runs, so the names offered are those of the group
        // entered at that moment.
        dialog.nameBox->fillChoices = [manager, labels = dialog.labelBox](std::vector<std::wstring>& choices) {
            choices.clear();
            for (const auto& row : manager->getPaletteList()) {
                if (row.group == labels->text) {
                    choices.push_back(row.displayName);
                }
            }
        };
    }
    if (!dialog.show()) {
        return false;
    }
    name = dialog.getName();
    label = dialog.getLabel();
    return true;
}

void EffectColorPaletteControl::createPalette()
{
    Effect::PaletteManager* manager = paletteManager();
    if (manager == nullptr || !palette) {
        return;
    }
    std::wstring name;
    std::wstring label;
    std::wstring full;
    // Declining to overwrite goes back to the dialog with the entered text kept, while Cancel
    // leaves without creating anything. The loop ends once the name has no file yet or the user
    // agrees to replace it.
    for (;;) {
        if (!showPaletteNameDialog(L"パレットを作成 - 色設定", name, label)) {
            return;
        }
        full = joinPaletteName(name, label);
        if (!System::File::exists(Effect::PaletteManager::getPaletteFilePath(full))
            || Dialog::showConfirm(L"同名のパレットが存在しています\n上書きしますか？", false)) {
            break;
        }
    }
    System::Log::infoW("Component::EffectColorPaletteControl::createPalette", L"create palette : %s", full.c_str());
    // The palette on show is passed along with the new name, and the control then switches to the
    // palette found under that name.
    manager->createPalette(full, *palette);
    setPalette(full);
}

void EffectColorPaletteControl::renamePalette()
{
    Effect::PaletteManager* manager = paletteManager();
    if (manager == nullptr || !palette) {
        return;
    }
    const auto split = Effect::PaletteDefine::splitName(*palette);
    std::wstring name = split.displayName;
    std::wstring label = split.group;
    std::wstring full;
    // Taken before the dialog so that each new entry is compared with the path the palette has
    // now.
    const std::wstring oldPath = Effect::PaletteManager::getPaletteFilePath(palette->name);
    for (;;) {
        if (!showPaletteNameDialog(L"パレット名を変更", name, label)) {
            return;
        }
        full = joinPaletteName(name, label);
        const std::wstring newPath = Effect::PaletteManager::getPaletteFilePath(full);
        // Keeping the name, or changing just its case as from "Sunset" to "sunset", leads to the
        // palette's own file, so no question about overwriting is asked.
        if (sameIgnoringCase(oldPath, newPath) || !System::File::exists(newPath)
            || Dialog::showConfirm(L"同名のパレットが存在しています\n上書きしますか？", false)) {
            break;
        }
    }
    System::Log::infoW("Component::EffectColorPaletteControl::renamePalette", L"rename palette : %s", full.c_str());
    // A second owner keeps the palette alive for the whole call, whatever happens to the member
    // meanwhile.
    const std::shared_ptr<Effect::Palette> renamed = palette;
    manager->renamePalette(*renamed, full);
    setPalette(full);
}

void EffectColorPaletteControl::setPresetName(std::int32_t index)
{
    Effect::PaletteManager* manager = paletteManager();
    if (manager == nullptr || !palette || index < 0) {
        return;
    }
    const auto cell = static_cast<std::size_t>(index);
    std::wstring name = palette->colors[cell].name;
    std::wstring label;
    // The dialog opens with the cell's present name, and with its label if a preset of that name
    // is known.
    if (Effect::PresetColorDefine* preset = manager->findPresetColor(name)) {
        label = preset->label;
    }
    for (;;) {
        Dialog::InputNameLabelFolderDialog dialog(L"プリセット名を設定 - 色設定", L"プリセット名", name, label);
        dialog.labelBox->choices = manager->getPresetColorLabelList();
        dialog.nameBox->fillChoices = [manager, labels = dialog.labelBox](std::vector<std::wstring>& choices) {
            choices.clear();
            for (const Effect::PresetColorDefine* preset : manager->getPresetColorList()) {
                if (preset->label == labels->text) {
                    choices.push_back(preset->namedColor.name);
                }
            }
        };
        if (!dialog.show()) {
            return;
        }
        name = dialog.getName();
        label = dialog.getLabel();
        // Confirming the cell's own name again needs no question; a name that belongs to another
        // preset does. Declining returns to the dialog with the entry kept.
        if (manager->findPresetColor(name) == nullptr || name == palette->colors[cell].name
            || Dialog::showConfirm(L"同名のプリセットが存在しています\n変更しますか？", true)) {
            break;
        }
    }
    const std::shared_ptr<Effect::Palette> held = palette;
    // Naming comes before the label, because the preset that receives the label is looked up by
    // the new name.
    manager->setPaletteColorName(*held, cell, name);
    if (Effect::PresetColorDefine* preset = manager->findPresetColor(name)) {
        preset->label = label;
    }
}

void EffectColorPaletteControl::procPaint()
{
    if (!preparePaint()) {
        return;
    }
    const PaintScope paint(*this);
    // Painted before the checks below, so a tiny area or a missing palette shows a plain
    // background.
    fillArea(brushes->grouping.createResource());
    const std::int32_t w = fullRect.width;
    const std::int32_t h = fullRect.height;
    if (w < 16 || h < 16 || !palette) {
        return;
    }
    Resource::TextFormat& format = (*Font)[0];
    for (std::int32_t index = 0; index < kColumns * kColumns; ++index) {
        const std::int32_t row = index / kColumns;
        const std::int32_t column = index % kColumns;
        // Multiplying before dividing spreads the remainder over the cells. At width 100 the edges
        // are 0, 12, 25, 37 and 50, and the fill of column 1 starts at 13, which is also the first
        // x that cellAt assigns to it.
        const std::int32_t x0 = column * w / kColumns;
        const std::int32_t x1 = (column + 1) * w / kColumns;
        const std::int32_t y0 = row * h / kColumns;
        const std::int32_t y1 = (row + 1) * h / kColumns;
        const Effect::NamedColor& cell = palette->colors[static_cast<std::size_t>(index)];
        const Platform::Draw::SolidColorBrush fill(
            Platform::Draw::Color{cell.color.r, cell.color.g, cell.color.b, 1.0f});
        fillRectangle(static_cast<float>(x0 + 1), static_cast<float>(y0 + 1), static_cast<float>(x1),
                      static_cast<float>(y1), &fill);
        if (cell.name.empty()) {
            continue;
        }
        // The name is written only if a cell is taller than two text lines; otherwise an outline
        // marks a named cell. With a text height of 14, a grid 320 high has cells of 40 and shows
        // names, while one 200 high has cells of 25 and shows outlines.
        if (2.0f * std::ceil(format.getHeight()) < h / 8) {
            const auto layout = Resource::TextLayout::create(format, cell.name.c_str(), 0);
            const auto band = static_cast<float>(std::ceil(layout->getMetrics().height));
            const Platform::Draw::SolidColorBrush shade(Platform::Draw::Color{0.0f, 0.0f, 0.0f, 128.0f / 255.0f});
            fillRectangle(static_cast<float>(x0 + 1), y1 - band - 1, static_cast<float>(x1), static_cast<float>(y1),
                          &shade);
            // Keeps a long name from running into the next cell.
            const ClipScope clip(*this, x0 + 1, static_cast<std::int32_t>(y1 - band - 1), x1, y1, false);
            drawTextLayout(*layout, static_cast<float>(x0 + 2), y1 - band - 1, brushes->text.createResource());
        } else {
            const float grey = contrastGrey(cell.color);
            const Platform::Draw::SolidColorBrush outline(Platform::Draw::Color{grey, grey, grey, 1.0f});
            drawRectangle(x0 + 2, y0 + 2, x1 - 1, y1 - 1, &outline, 2, nullptr);
        }
    }
    // Drawn after all the cells so that none covers it. The wider edge goes first and the narrower
    // line on top, which leaves a rim of the edge colour visible.
    if (hover >= 0) {
        const std::int32_t row = hover / kColumns;
        const std::int32_t column = hover % kColumns;
        const std::int32_t x0 = column * w / kColumns;
        const std::int32_t x1 = (column + 1) * w / kColumns;
        const std::int32_t y0 = row * h / kColumns;
        const std::int32_t y1 = (row + 1) * h / kColumns;
        drawRectangle(x0 + 2, y0 + 2, x1 - 1, y1 - 1, brushes->anchorEdge.createResource(), 3, nullptr);
        drawRectangle(x0 + 2, y0 + 2, x1 - 1, y1 - 1, brushes->anchorHover.createResource(), 2, nullptr);
    }
}

}  // namespace Component
