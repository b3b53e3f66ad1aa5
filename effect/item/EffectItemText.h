#pragma once

#include "effect/item/EffectItem.h"

namespace Effect {

// Multi-line text. The file form escapes backslashes and line breaks so that
// the text fits on one ini line.
class EffectItemText : public EffectItem {
public:
    EffectItemText(std::vector<EffectItem*>& owner, const std::wstring& name, const std::wstring& text);

    // From a reduced snapshot, only the differing middle is replaced.
    void assign(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    void fromString(const std::string& text) override;
    // The key "text" holds the older export's hexadecimal UTF-16.
    void loadVnjValue(const std::string& text, const std::wstring& key, const wchar_t* effectName,
                      bool isNumber) override;
    std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting* block,
                                                                    Window::WindowControlList& rows,
                                                                    const std::shared_ptr<EffectBase>& effect) override;

    // Reduces this (before) and other (after) to the part in which they differ;
    // for the undo records' snapshots only.
    void trimCommonParts(EffectItemText& other);

    std::wstring text;
    std::int32_t prefixLength = 0;
    std::int32_t suffixLength = 0;

private:
    explicit EffectItemText(const EffectItemText& source);
};

}  // namespace Effect
