/*
 * Keeps a choice that is either an entry of a name list or a file path, told apart by the sign of
 * index. fromString, loadVnjValue and setFilePath keep the two exclusive: choosing an entry clears
 * path, and choosing a file sets index to -1. toString and getName follow the same test when they
 * read the choice.
 */
#include "effect/item/EffectItemComboFile.h"

#include "core/Exception.h"
#include "core/FileName.h"
#include "core/Text.h"
#include "effect/item/EffectItemControlHook.h"
#include "effect/item/EffectItemSelect.h"

namespace Effect {

namespace {

// An unknown default is refused before the base joins the owner's list, so
// that no pointer to the refused item stays behind.
const std::wstring& checkedName(const std::wstring& name, const System::SelectList& list, const wchar_t* defaultName)
{
    // The result is dropped; the lookup runs only for its raise, and the constructor looks the
    // name up again for index.
    if (defaultName != nullptr) {
        list.findValue(defaultName);
    }
    return name;
}

}  // namespace

// list and filter are kept as pointers, so both must outlive the item and its clones.
EffectItemComboFile::EffectItemComboFile(std::vector<EffectItem*>& owner, const std::wstring& name,
                                         const wchar_t* defaultName, std::uint8_t typeCode,
                                         const System::SelectList& list, const wchar_t* filter)
    : EffectItem(owner, typeCode, checkedName(name, list, defaultName)), list(&list), filter(filter),
      index(defaultName != nullptr ? list.findValue(defaultName) : 1)
{
}

EffectItemComboFile::EffectItemComboFile(const EffectItemComboFile& source)
    : EffectItem(source, source.typeCode), list(source.list), filter(source.filter), index(source.index),
      path(source.path)
{
}

void EffectItemComboFile::assign(const EffectItem& other)
{
    const auto& source = to<EffectItemComboFile>(other);
    // list is not copied, so index keeps its meaning only if both items use the same list.
    index = source.index;
    path = source.path;
}

bool EffectItemComboFile::equals(const EffectItem& other) const
{
    const auto& source = to<EffectItemComboFile>(other);
    return index == source.index && path == source.path;
}

std::unique_ptr<EffectItem> EffectItemComboFile::clone() const
{
    return std::unique_ptr<EffectItem>(new EffectItemComboFile(*this));
}

std::string EffectItemComboFile::toString() const
{
    if (index >= 0) {
        return System::wideToUtf8(list->findName(index));
    }
    return System::wideToUtf8(path);
}

void EffectItemComboFile::fromString(const std::string& text)
{
    const std::wstring value = System::utf8ToWide(text);
    // Checked before a field changes, so refused text leaves the old choice whole.
    if (!System::FileName::fitsPathLimit(value)) {
        throw System::makeException("Effect::EffectItemComboFile::fromString", "invalid effect parameter.");
    }
    std::int32_t found = 0;
    // The list goes first, so an entry whose name contains a "." is still found as an entry. Text
    // that is neither an entry nor has a "." changes nothing.
    if (findListValue(*list, value, found)) {
        path.clear();
        index = found;
    } else if (value.find(L'.') != std::wstring::npos) {
        path = System::FileName::expandedPath(value);
        index = -1;
    }
}

void EffectItemComboFile::loadVnjValue(const std::string& text, const std::wstring&, const wchar_t*, bool)
{
    std::int32_t found = 0;
    // The older form is tried first; only text it does not recognise goes through fromString, with
    // its length check and file case.
    if (readOlderListValue(*list, text, found)) {
        path.clear();
        index = found;
        return;
    }
    fromString(text);
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemComboFile::createControl(
    Component::EffectSetting* block, Window::WindowControlList& rows, const std::shared_ptr<EffectBase>& effect)
{
    return EffectItemControlHook::make(ItemControlKind::ComboFile, block, rows, effect, *this);
}

const std::wstring* EffectItemComboFile::getFilePath() const
{
    // Points at the member, so it is never null, follows later changes and is valid only while the
    // item lives. While a list entry is chosen the path is empty.
    return &path;
}

void EffectItemComboFile::setFilePath(const std::wstring& value)
{
    if (value.empty()) {
        return;
    }
    path = System::FileName::expandedPath(value);
    index = -1;
}

std::wstring EffectItemComboFile::getName() const
{
    if (index >= 0) {
        return list->getName(index);
    }
    // Accepts both separators and cuts after the last one: "C:\fig\star.svg" gives "star.svg".
    const std::size_t separator = path.find_last_of(L"/\\");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

}  // namespace Effect
