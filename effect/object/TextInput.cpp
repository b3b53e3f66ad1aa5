#include "effect/object/TextInput.h"

#include "core/FileName.h"
#include "effect/NotBuilt.h"

namespace Effect {

TextInput::TextInput() : ScriptEffect(L"テキスト", EffectKind::Input, EffectMedia::Video, L"") {}

TextInput::~TextInput() = default;

std::unique_ptr<Media::ResourceBuffer> TextInput::inputVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::TextInput::inputVideo");
}

bool TextInput::onEffectEvent(EffectEvent&)
{
    notBuilt("Effect::TextInput::onEffectEvent");
}

bool TextInput::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>& paths)
{
    return !paths.empty() && System::FileName::getExtension(paths.front()) == L"txt";
}

void TextInput::updateItemVisibility()
{
    notBuilt("Effect::TextInput::updateItemVisibility");
}

std::shared_ptr<EffectBase> TextInput::create()
{
    return std::make_shared<TextInput>();
}

}  // namespace Effect
