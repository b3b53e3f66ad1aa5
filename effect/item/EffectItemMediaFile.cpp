#include "effect/item/EffectItemMediaFile.h"

namespace Effect {

EffectItemMediaFile::EffectItemMediaFile(std::vector<EffectItem*>& owner, const std::wstring& name)
    : EffectItem(owner, EffectItemType::MediaFile, name)
{
}

EffectItemMediaFile::EffectItemMediaFile(const EffectItemMediaFile& source)
    : EffectItem(source, source.typeCode), text(source.text)
{
}

void EffectItemMediaFile::assign(const EffectItem& other)
{
    text = to<EffectItemMediaFile>(other).text;
}

bool EffectItemMediaFile::equals(const EffectItem& other) const
{
    return text == to<EffectItemMediaFile>(other).text;
}

std::unique_ptr<EffectItem> EffectItemMediaFile::clone() const
{
    return std::unique_ptr<EffectItem>(new EffectItemMediaFile(*this));
}

std::string EffectItemMediaFile::toString() const
{
    return text;
}

void EffectItemMediaFile::fromString(const std::string& value)
{
    text = value;
}

}  // namespace Effect
