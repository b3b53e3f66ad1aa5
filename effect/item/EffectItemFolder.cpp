/*
 * Keeps one folder path, expanded by the constructor and fromString and copied unchanged by assign
 * and clone. It works like the file item but has no dialog filter and does not override the file
 * path accessors.
 */
#include "effect/item/EffectItemFolder.h"

#include "core/Exception.h"
#include "core/FileName.h"
#include "core/Text.h"
#include "effect/item/EffectItemControlHook.h"

namespace Effect {

EffectItemFolder::EffectItemFolder(std::vector<EffectItem*>& owner, const std::wstring& name, const std::wstring& path)
    : EffectItem(owner, EffectItemType::Folder, name), path(System::FileName::expandedPath(path))
{
}

EffectItemFolder::EffectItemFolder(const EffectItemFolder& source)
    : EffectItem(source, source.typeCode), path(source.path)
{
}

void EffectItemFolder::assign(const EffectItem& other)
{
    path = to<EffectItemFolder>(other).path;
}

bool EffectItemFolder::equals(const EffectItem& other) const
{
    return path == to<EffectItemFolder>(other).path;
}

std::unique_ptr<EffectItem> EffectItemFolder::clone() const
{
    // Uses new because std::make_unique cannot reach the private copy constructor.
    return std::unique_ptr<EffectItem>(new EffectItemFolder(*this));
}

std::string EffectItemFolder::toString() const
{
    // Writes the expanded path, not the text that was first read.
    return System::wideToUtf8(path);
}

void EffectItemFolder::fromString(const std::string& text)
{
    const std::wstring value = System::utf8ToWide(text);
    // Tests the text before expansion; when it raises, the old path is still there.
    if (!System::FileName::fitsPathLimit(value)) {
        throw System::makeException("Effect::EffectItemFolder::fromString", "invalid effect parameter.");
    }
    path = System::FileName::expandedPath(value);
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemFolder::createControl(
    Component::EffectSetting* block, Window::WindowControlList& rows, const std::shared_ptr<EffectBase>& effect)
{
    return EffectItemControlHook::make(ItemControlKind::Folder, block, rows, effect, *this);
}

}  // namespace Effect
