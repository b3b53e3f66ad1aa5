/*
 * Shows a colour item as hexadecimal text, a swatch and decimal components, and offers several
 * ways to change it. Typing runs as a gesture: the field's begin callback, applyTyped for a
 * change, then the end callback. A screen pick starts in beginPick and ends in onPickColor, which
 * hands a colour to applyPicked, where the preset menu's choices arrive too. The picking flag
 * links the pick to updateValue, which shows a prompt while it is set. The colour panel is a
 * singleton that may be absent, so it is tested before use.
 */
#include "panel/property/EffectItemColorControl.h"

#include "command/PopupMenuBuilder.h"
#include "core/ColorF.h"
#include "core/Singleton.h"
#include "effect/PresetColorDefine.h"
#include "media/resource/StyleImageSet.h"
#include "panel/property/EffectItemColorValue.h"
#include "panel/property/EffectSetting.h"
#include "panel/tool/EffectColorSettingComponent.h"
#include "window/PopupMenu.h"
#include "window/widget/BitmapButtonControl.h"
#include "window/widget/ButtonInputControl.h"
#include "window/widget/RectControl.h"
#include "window/widget/TextControl.h"
#include "window/widget/TextIconButtonControl.h"

namespace Component {

namespace {

// Pictures of the window's image set: colour circles for the name, a pipette for the pick.
constexpr std::size_t kColorPicture = 21;
constexpr std::size_t kPickPicture = 19;

Platform::Draw::SolidColorBrush greyBrush(float grey)
{
    return Platform::Draw::SolidColorBrush(Platform::Draw::Color{grey, grey, grey, 1.0f});
}

}  // namespace

EffectItemColorControl::EffectItemColorControl(EffectSetting* block, Window::WindowControlList& rows,
                                               const std::shared_ptr<Effect::EffectBase>& effect,
                                               Effect::EffectItem& item, std::int32_t height)
    : EffectItemControl(block, rows, effect, item, height)
{
    const std::int32_t square = height - 2;
    nameButton = &addChild<Control::TextIconButtonControl>(0, 0, headerWidth, 0);
    nameButton->text = makeLabel(item, *effect);
    nameButton->clickCallback = [this](Control::ButtonControl&) {
        Window::PopupMenu menu;
        buildPresetMenu(menu);
        menu.show();
    };
    nameButton->iconControl.clickCallback = [this](Control::TextIconButtonControl::IconControl&) {
        if (auto* colors = System::Singleton<EffectColorSettingComponent>::getInstance()) {
            colors->setTarget(getTargetObject(), this->item, true);
        }
    };
    nameButton->iconControl.hoverCallback = [this](Control::TextIconButtonControl::IconControl&) {
        nameButton->showToolTip(translate(L"色を編集"));
    };

    // The widgets are placed left to right, each position built on the one before. With a header
    // of 100, a margin of 4 and a height of 22, square is 20: the field starts at 104, the pick
    // button at 206, the swatch at 230 and the values at 254.
    const std::int32_t fieldX = headerWidth + marginWidth;
    hexField = &addChild<Control::ButtonInputControl>(fieldX, headerWidth);
    hexField->pattern = kHexColorPattern;
    hexField->edit->joinGroup(EffectSetting::getFocusGroup());
    hexField->edit->filter = kHexColorCharPattern;
    if (isOptional()) {
        hexField->placeholderText = translate(L"未指定");
    }
    hexField->beginCallback = [this](Control::ButtonInputControl&) { beginGesture(); };
    hexField->changeCallback = [this](Control::ButtonInputControl& field) { applyTyped(field.valueText); };
    // The undo step is committed first. Then the item's stored colour is shown again, because the
    // typed text may have been one that wrote nothing.
    hexField->endCallback = [this](Control::ButtonInputControl&) {
        endGesture();
        updateValue();
    };

    const std::int32_t pickX = fieldX + headerWidth + 2;
    pickButton = &addChild<Control::BitmapButtonControl>(pickX, 0, square, 0);
    pickButton->toolTipText = translate(L"画面上から色を取得");
    pickButton->clickCallback = [this](Control::ButtonControl&) { beginPick(); };

    const std::int32_t swatchX = pickX + square + marginWidth;
    swatch = &addChild<Control::RectControl>(swatchX, 0, square, 0, nullptr);
    swatch->paintCallback = [this](Control::RectControl& area) { paintSwatch(area); };

    valuesText = &addChild<Control::TextControl>(swatchX + square + marginWidth, 0, 0, 0, std::wstring(), 0);
    updateValue();
}

bool EffectItemColorControl::isOptional() const
{
    return this->item != nullptr && this->item->typeCode == Effect::EffectItemType::ColorOptional;
}

float EffectItemColorControl::outlineGrey() const
{
    // Without a colour to contrast with, the outline takes a fixed grey.
    if (this->item == nullptr || this->item->unset) {
        return kUnspecifiedSwatchGrey;
    }
    return swatchOutlineGrey(this->item->red, this->item->green, this->item->blue);
}

void EffectItemColorControl::paintSwatch(Control::RectControl& area)
{
    if (this->item == nullptr) {
        return;
    }
    const std::int32_t w = area.fullRect.width;
    const std::int32_t h = area.fullRect.height;
    // An unspecified colour gets no fill, only the outline. Components go from 0-255 to 0-1, so 51
    // becomes 0.2.
    if (!this->item->unset) {
        const Platform::Draw::SolidColorBrush fill(Platform::Draw::Color{
            this->item->red / 255.0f, this->item->green / 255.0f, this->item->blue / 255.0f, 1.0f});
        area.fillRectangle(1.0f, 1.0f, static_cast<float>(w - 1), static_cast<float>(h - 1), &fill);
    }
    const Platform::Draw::SolidColorBrush outline = greyBrush(outlineGrey());
    area.drawRectangle(0, 0, w, h, &outline, 1, nullptr);
}

void EffectItemColorControl::procPaint()
{
    const auto* colors = System::Singleton<EffectColorSettingComponent>::getInstance();
    // Refreshed before the base paints, so this paint already uses the current state; without a
    // colour panel the name is inactive.
    nameButton->active = colors != nullptr && colors->isEditing(this->item);
    EffectItemControl::procPaint();
}

void EffectItemColorControl::updateValue()
{
    if (this->item == nullptr) {
        return;
    }
    // Without an image set the buttons keep the pictures they have.
    if (images != nullptr) {
        nameButton->iconBitmap = images->bitmaps[kColorPicture].createResource();
        pickButton->bitmap = images->bitmaps[kPickPicture].createResource();
    }
    hexField->setText(hexColorText(*this->item), !hexField->inGesture, false);
    valuesText->text = picking ? translate(L"マウスクリックで色を取得") : colorValuesText(*this->item);
    // With the row's background: the values' text is drawn without one of its own.
    repaint();
}

void EffectItemColorControl::applyTyped(const std::wstring& text)
{
    if (this->item == nullptr) {
        return;
    }
    ChangeFlags flags;
    // Only the colour panel flag is set here, unlike in applyPicked; the row's own values text is
    // renewed by hand after the write.
    flags.colorPanel = true;
    // Tested before parsing, because empty text is a valid entry only for an optional colour. It
    // is stored as zero components plus the unset flag.
    if (isOptional() && text.empty()) {
        applyInGesture(
            [](Effect::EffectItemColor& target, Edit::Object*) {
                target.red = target.green = target.blue = 0;
                target.unset = true;
            },
            flags);
    } else if (const auto color = parseHexColor(text)) {
        const Media::RGB8 rgb = *color;
        applyInGesture(
            [rgb](Effect::EffectItemColor& target, Edit::Object*) {
                ItemStore::storeColor(target, rgb.r, rgb.g, rgb.b);
            },
            flags);
    } else {
        // Text that is not a colour leaves the item, the row and the colour panel as they were.
        return;
    }
    valuesText->text = colorValuesText(*this->item);
    // With the row's background: the values' text is drawn without one of its own, and the
    // edit's close painted the row with the old values.
    repaint();
    if (auto* colors = System::Singleton<EffectColorSettingComponent>::getInstance()) {
        colors->refreshColor();
    }
}

// Starts the pick and clears an optional colour on this row's item alone: the match refuses every
// candidate on other objects. The picked colour is written later by applyPicked, which sets no
// such limit.
void EffectItemColorControl::beginPick()
{
    if (this->item == nullptr) {
        return;
    }
    // Set before the edit below, so an updateValue that the edit runs shows the prompt instead of
    // the components.
    picking = true;
    beginPickColor();
    ChangeFlags flags;
    flags.colorPanel = true;
    flags.itemValues = true;
    // An optional colour shows "unspecified" while the pick runs: its own undo step.
    apply(
        [](Effect::EffectItemColor& target, Edit::Object*) {
            // A plain colour, or an optional one already unspecified, is left untouched, so the
            // edit changes nothing and adds no undo step.
            if (target.typeCode == Effect::EffectItemType::ColorOptional && !target.unset) {
                target.red = target.green = target.blue = 0;
                target.unset = true;
            }
        },
        flags, [](const Effect::EffectItemColor&) { return false; });
}

void EffectItemColorControl::onPickColor(const Window::PickedColor* color)
{
    // Cleared before either branch, so the next updateValue shows the components again instead of
    // the prompt.
    picking = false;
    if (color != nullptr) {
        applyPicked(Media::RGB8{color->red, color->green, color->blue});
        return;
    }
    // No colour means no edit that would refresh the row, so the prompt is replaced here. An
    // optional colour cleared by beginPick stays unspecified.
    updateValue();
}

void EffectItemColorControl::applyPicked(const Media::RGB8& color)
{
    if (this->item == nullptr) {
        return;
    }
    ChangeFlags flags;
    flags.colorPanel = true;
    flags.itemValues = true;
    apply([color](Effect::EffectItemColor& target, Edit::Object*) {
        ItemStore::storeColor(target, color.r, color.g, color.b);
    }, flags);
}

void EffectItemColorControl::buildPresetMenu(Window::BaseMenu& menu)
{
    // The handler holds this row, so the menu must not outlive it; the name button builds and
    // shows its menu within one click handler.
    Menu::insertPresetColorMenu(menu, [this](Effect::PresetColorDefine& preset) {
        // The preset is reduced to three 8-bit components and then follows the same path as a
        // screen pick.
        applyPicked(Media::convertColorToRGB8(preset.namedColor.color));
    });
}

}  // namespace Component
