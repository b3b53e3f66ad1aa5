#pragma once

#include "effect/item/EffectItem.h"

namespace Effect {

// File path; path variables are expanded whenever a value comes in. filter is
// a file-dialog filter text that outlives the item.
class EffectItemFile : public EffectItem {
public:
    EffectItemFile(std::vector<EffectItem*>& owner, const std::wstring& name, const std::wstring& path,
                   const wchar_t* filter);

    void assign(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    void fromString(const std::string& text) override;
    std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting* block,
                                                                    Window::WindowControlList& rows,
                                                                    const std::shared_ptr<EffectBase>& effect) override;
    const std::wstring* getFilePath() const override;
    void setFilePath(const std::wstring& path) override;

    std::wstring path;
    const wchar_t* filter;

private:
    explicit EffectItemFile(const EffectItemFile& source);
};

}  // namespace Effect
