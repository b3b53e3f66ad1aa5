/*
 * Supplies the default behaviour of effect parameters. An item registers itself with its owner's
 * list when built, while a snapshot copies the descriptive fields and joins no list. Derived
 * classes provide the value and its text form, and override the defaults here only where they
 * differ.
 */
#include "effect/item/EffectItem.h"

#include "core/Exception.h"
#include "core/Singleton.h"
#include "core/TranslateService.h"

namespace Effect {

EffectItem::EffectItem(std::vector<EffectItem*>& owner, std::uint8_t typeCode, const std::wstring& name)
    : typeCode(typeCode), name(name)
{
    // The destructor does not take this pointer out again, so the list must not be used once the
    // item is gone.
    owner.push_back(this);
}

EffectItem::EffectItem(const EffectItem& source, std::uint8_t typeCode)
    : typeCode(typeCode), name(source.name), notifyChange(source.notifyChange), noValue(source.noValue),
      hidden(source.hidden)
{
}

EffectItem::~EffectItem() = default;

void EffectItem::fromStringAlt(const std::string& text)
{
    fromString(text);
}

void EffectItem::loadVnjValue(const std::string& text, const std::wstring&, const wchar_t*, bool)
{
    fromString(text);
}

// This and the next three do nothing, which suits items with a single value for the whole object;
// EffectItemCheckSection overrides some of them.
void EffectItem::insertSection(std::int32_t, const SectionValueMap&)
{
}

void EffectItem::removeSection(std::int32_t)
{
}

void EffectItem::updateSection(std::int32_t, const SectionValueMap&, std::int32_t)
{
}

void EffectItem::setSectionCount(std::int32_t)
{
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItem::createControl(Component::EffectSetting*,
                                                                          Window::WindowControlList&,
                                                                          const std::shared_ptr<EffectBase>&)
{
    return {};
}

const std::wstring* EffectItem::getFilePath() const
{
    return nullptr;
}

// Throws by default, so call it only on items that override it.
void EffectItem::setFilePath(const std::wstring&)
{
    throw System::makeException("Effect::EffectItem::setFilePath", "not implement.");
}

std::wstring EffectItem::getDisplayLabel(const wchar_t* effectName) const
{
    // "A::B" gives "B", "A::B::C" gives "B::C", and a name without the mark is used whole.
    const std::size_t mark = name.find(L"::");
    const std::wstring label = mark == std::wstring::npos ? name : name.substr(mark + 2);
    const auto* translate = System::Singleton<Translate::TranslateService>::getInstance();
    if (translate == nullptr || !Translate::TranslateService::isActive()) {
        return label;
    }
    // Here effectName must not be null, since a std::wstring is built from it.
    return translate->translateEffect(label, std::wstring(effectName));
}

void EffectItem::throwInvalidType()
{
    throw System::makeException("Effect::EffectItem::to", "invalid effect item type.");
}

}  // namespace Effect
