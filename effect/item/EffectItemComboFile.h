#pragma once

#include "core/SelectList.h"
#include "effect/item/EffectItem.h"

namespace Effect {

// An entry of a name list or a file: index is -1 while a file is chosen.
class EffectItemComboFile : public EffectItem {
public:
    // A default name not in the list raises "invalid unordered_map<K, T> key";
    // no name chooses entry 1.
    EffectItemComboFile(std::vector<EffectItem*>& owner, const std::wstring& name, const wchar_t* defaultName,
                        std::uint8_t typeCode, const System::SelectList& list, const wchar_t* filter);

    void assign(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    // A list name chooses the entry; another text with a "." is a file.
    void fromString(const std::string& text) override;
    void loadVnjValue(const std::string& text, const std::wstring& key, const wchar_t* effectName,
                      bool isNumber) override;
    std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting* block,
                                                                    Window::WindowControlList& rows,
                                                                    const std::shared_ptr<EffectBase>& effect) override;
    const std::wstring* getFilePath() const override;
    // An empty path changes nothing.
    void setFilePath(const std::wstring& path) override;

    // The entry's display text, or the file name without its folder.
    std::wstring getName() const;

    const System::SelectList* list;
    const wchar_t* filter;
    std::int32_t index;
    std::wstring path;

protected:
    explicit EffectItemComboFile(const EffectItemComboFile& source);
};

}  // namespace Effect
