#pragma once

#include "core/SelectList.h"
#include "effect/item/EffectItem.h"

#include <list>

namespace Effect {

// Choice from a value list. The value is kept; the entry's name is written,
// so files stay readable when value numbers change.
class EffectItemSelect : public EffectItem {
public:
    // A list built at run time (script effects, filter plug-ins), shared by
    // every instance of its effect; it owns copies of its names.
    class SharedList : public System::SelectList {
    public:
        static std::shared_ptr<SharedList> create(const std::wstring& listName);

        // Raises std::length_error ("list too long") when no name can be added.
        void addItem(std::int32_t value, const std::wstring& name);

        // Stable addresses: the maps point into these copies.
        std::list<std::wstring> ownedNames;

    private:
        std::wstring ownedListName;
    };

    // A static list of the built-in effects; it outlives the item.
    EffectItemSelect(std::vector<EffectItem*>& owner, const std::wstring& name, std::int32_t value,
                     const System::SelectList& list);
    EffectItemSelect(std::vector<EffectItem*>& owner, const std::wstring& name, std::int32_t value,
                     std::shared_ptr<SharedList> listOwner);

    void assign(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    // A plain select item whatever the subclass.
    std::unique_ptr<EffectItem> clone() const override;
    // Raises "invalid map<K, T> key" for a value not in the list.
    std::string toString() const override;
    // A name not in the list leaves the value.
    void fromString(const std::string& text) override;
    // Up to two characters of decimal digits are an older value number.
    void loadVnjValue(const std::string& text, const std::wstring& key, const wchar_t* effectName,
                      bool isNumber) override;
    std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting* block,
                                                                    Window::WindowControlList& rows,
                                                                    const std::shared_ptr<EffectBase>& effect) override;

    // Never null.
    const System::SelectList* list;
    std::int32_t value;
    std::shared_ptr<SharedList> listOwner;

protected:
    EffectItemSelect(std::vector<EffectItem*>& owner, std::uint8_t typeCode, const std::wstring& name,
                     std::int32_t value, const System::SelectList& list);
    explicit EffectItemSelect(const EffectItemSelect& source);
};

// The value of a name through the list's index, or the list's smallest value
// when the index points outside the entries; false for an unknown name.
bool findListValue(const System::SelectList& list, const std::wstring& name, std::int32_t& value);
// An older value number of at most two characters: true with the value (or the
// smallest of the list when the number is no value of it).
bool readOlderListValue(const System::SelectList& list, const std::string& text, std::int32_t& value);

}  // namespace Effect
