/*
 * Keeps a choice as a number while text passes through the entry names of a list. Writing looks up
 * the name of the value; reading goes through findListValue(), and older input first tries
 * readOlderListValue(). The list is reached by a plain pointer, which either refers to a list that
 * outlives the item or to one kept alive by listOwner.
 */
#include "effect/item/EffectItemSelect.h"

#include "core/StandardConversion.h"
#include "core/Text.h"
#include "effect/item/EffectItemControlHook.h"

#include <stdexcept>

namespace Effect {

std::shared_ptr<EffectItemSelect::SharedList> EffectItemSelect::SharedList::create(const std::wstring& listName)
{
    auto list = std::make_shared<SharedList>();
    list->ownedListName = listName;
    // Must follow the assignment above, since the base keeps a bare pointer into the owned
    // string's buffer.
    list->listName = list->ownedListName.c_str();
    return list;
}

void EffectItemSelect::SharedList::addItem(std::int32_t value, const std::wstring& name)
{
    if (ownedNames.size() >= ownedNames.max_size()) {
        throw std::length_error("list too long");
    }
    ownedNames.push_back(name);
    // Uses the stored copy's address, not the argument's, which may die after the call; std::list
    // never moves its elements.
    insertValue(value, ownedNames.back().c_str());
}

bool findListValue(const System::SelectList& list, const std::wstring& name, std::int32_t& value)
{
    if (!list.containsName(name)) {
        return false;
    }
    value = list.findValue(name);
    if (!list.containsValue(value)) {
        value = list.getFirstValue();
    }
    return true;
}

bool readOlderListValue(const System::SelectList& list, const std::string& text, std::int32_t& value)
{
    // With three entries numbered 0 to 2, "1" gives 1 and "7" the smallest value, while "100" is
    // refused here and left to be read as a name.
    if (text.size() > 2) {
        return false;
    }
    std::int32_t number = 0;
    try {
        number = System::stoi(text);
    } catch (const std::logic_error&) {
        // Covers empty text and words; invalid_argument and out_of_range both derive from
        // logic_error.
        return false;
    }
    value = list.containsValue(number) ? number : list.getFirstValue();
    return true;
}

EffectItemSelect::EffectItemSelect(std::vector<EffectItem*>& owner, const std::wstring& name, std::int32_t value,
                                   const System::SelectList& list)
    : EffectItemSelect(owner, EffectItemType::Select, name, value, list)
{
}

// The parameter hides the member of the same name. The member list is declared before listOwner,
// so get() runs before the pointer is moved away; swapping the declarations would leave list null.
EffectItemSelect::EffectItemSelect(std::vector<EffectItem*>& owner, const std::wstring& name, std::int32_t value,
                                   std::shared_ptr<SharedList> listOwner)
    : EffectItem(owner, EffectItemType::Select, name), list(listOwner.get()), value(value),
      listOwner(std::move(listOwner))
{
}

EffectItemSelect::EffectItemSelect(std::vector<EffectItem*>& owner, std::uint8_t typeCode, const std::wstring& name,
                                   std::int32_t value, const System::SelectList& list)
    : EffectItem(owner, typeCode, name), list(&list), value(value)
{
}

// Shares the list instead of copying it; the copied listOwner keeps a run-time list alive as long
// as any clone.
EffectItemSelect::EffectItemSelect(const EffectItemSelect& source)
    : EffectItem(source, source.typeCode), list(source.list), value(source.value), listOwner(source.listOwner)
{
}

void EffectItemSelect::assign(const EffectItem& other)
{
    value = to<EffectItemSelect>(other).value;
}

bool EffectItemSelect::equals(const EffectItem& other) const
{
    return value == to<EffectItemSelect>(other).value;
}

std::unique_ptr<EffectItem> EffectItemSelect::clone() const
{
    return std::unique_ptr<EffectItem>(new EffectItemSelect(*this));
}

std::string EffectItemSelect::toString() const
{
    return System::wideToUtf8(list->findName(value));
}

void EffectItemSelect::fromString(const std::string& text)
{
    findListValue(*list, System::utf8ToWide(text), value);
}

void EffectItemSelect::loadVnjValue(const std::string& text, const std::wstring&, const wchar_t*, bool)
{
    if (!readOlderListValue(*list, text, value)) {
        fromString(text);
    }
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemSelect::createControl(
    Component::EffectSetting* block, Window::WindowControlList& rows, const std::shared_ptr<EffectBase>& effect)
{
    return EffectItemControlHook::make(ItemControlKind::Select, block, rows, effect, *this);
}

}  // namespace Effect
