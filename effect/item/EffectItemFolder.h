/*
 * Declares an item whose value is a single folder path, stored as wide text and exchanged as
 * UTF-8.
 */
#pragma once

#include "effect/item/EffectItem.h"

namespace Effect {

// Folder path; path variables are expanded whenever a value comes in.
class EffectItemFolder : public EffectItem {
public:
    EffectItemFolder(std::vector<EffectItem*>& owner, const std::wstring& name, const std::wstring& path);

    void assign(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    // Raises for text beyond the path limit and keeps the old path.
    void fromString(const std::string& text) override;
    std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting* block,
                                                                    Window::WindowControlList& rows,
                                                                    const std::shared_ptr<EffectBase>& effect) override;

    // Writing this field directly bypasses the expansion and the length check in fromString.
    std::wstring path;

private:
    // Private, so copies are made through clone.
    explicit EffectItemFolder(const EffectItemFolder& source);
};

}  // namespace Effect
