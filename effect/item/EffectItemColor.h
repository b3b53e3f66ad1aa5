#pragma once

#include "effect/item/EffectItem.h"
#include "core/ColorF.h"

namespace Render {
class RenderVideoTargetObject;
}

namespace Effect {

// Colour written as six hexadecimal digits; type code 16 may be left unset
// ("未指定"), which every colour item stores.
class EffectItemColor : public EffectItem {
public:
    EffectItemColor(std::vector<EffectItem*>& owner, const std::wstring& name, std::uint8_t red, std::uint8_t green,
                    std::uint8_t blue, bool unset = false, std::uint8_t typeCode = EffectItemType::Color);

    void assign(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    void fromString(const std::string& text) override;
    // A decimal 0xRRGGBB, else the six-digit form.
    void fromStringAlt(const std::string& text) override;
    // The older export's keys "no_…" and "color_yc…".
    void loadVnjValue(const std::string& text, const std::wstring& key, const wchar_t* effectName,
                      bool isNumber) override;
    std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting* block,
                                                                    Window::WindowControlList& rows,
                                                                    const std::shared_ptr<EffectBase>& effect) override;

    // Alpha 1; an extended-colour effect later in the object's chain may supply
    // the colour instead. unset is not consulted.
    Media::ColorF getColor(const Render::RenderVideoTargetObject* context) const;

    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    bool unset;

private:
    explicit EffectItemColor(const EffectItemColor& source);
    void readHexColor(const std::string& text);
};

}  // namespace Effect
