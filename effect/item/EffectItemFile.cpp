/*
 * Keeps one file path, which goes through expandedPath in the constructor, fromString and
 * setFilePath. assign and clone copy the path as it stands, already expanded. toString writes that
 * stored form, so saved text may differ from the text that was read.
 */
#include "effect/item/EffectItemFile.h"

#include "core/Exception.h"
#include "core/FileName.h"
#include "core/Text.h"
#include "effect/item/EffectItemControlHook.h"

namespace Effect {

EffectItemFile::EffectItemFile(std::vector<EffectItem*>& owner, const std::wstring& name, const std::wstring& path,
                               const wchar_t* filter)
    : EffectItem(owner, EffectItemType::File, name), path(System::FileName::expandedPath(path)), filter(filter)
{
}

EffectItemFile::EffectItemFile(const EffectItemFile& source)
    : EffectItem(source, source.typeCode), path(source.path), filter(source.filter)
{
}

void EffectItemFile::assign(const EffectItem& other)
{
    // filter stays this item's own.
    path = to<EffectItemFile>(other).path;
}

bool EffectItemFile::equals(const EffectItem& other) const
{
    return path == to<EffectItemFile>(other).path;
}

std::unique_ptr<EffectItem> EffectItemFile::clone() const
{
    return std::unique_ptr<EffectItem>(new EffectItemFile(*this));
}

std::string EffectItemFile::toString() const
{
    return System::wideToUtf8(path);
}

void EffectItemFile::fromString(const std::string& text)
{
    const std::wstring value = System::utf8ToWide(text);
    // The limit is tested on the text before expansion, and a raise leaves the old path in place.
    if (!System::FileName::fitsPathLimit(value)) {
        throw System::makeException("Effect::EffectItemFile::fromString", "invalid effect parameter.");
    }
    path = System::FileName::expandedPath(value);
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemFile::createControl(
    Component::EffectSetting* block, Window::WindowControlList& rows, const std::shared_ptr<EffectBase>& effect)
{
    return EffectItemControlHook::make(ItemControlKind::File, block, rows, effect, *this);
}

const std::wstring* EffectItemFile::getFilePath() const
{
    // Points at the member: it shows later changes and is valid only while the item lives.
    return &path;
}

void EffectItemFile::setFilePath(const std::wstring& value)
{
    // An empty value is not skipped here, unlike in EffectItemComboFile.
    path = System::FileName::expandedPath(value);
}

}  // namespace Effect
