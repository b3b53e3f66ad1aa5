/*
 * Ties a registered font name to its face and gives the menu base class that name through getName.
 */
#include "media/FontDefine.h"

namespace Media {

// The base class is built first, so it reads the name before the member takes it by move.
FontDefine::FontDefine(std::wstring name, std::int32_t order, std::shared_ptr<Platform::Text::Font> font,
                       bool visible)
    : Menu::MenuDefineBase("Font", name, order, L"", visible), name(std::move(name)), font(std::move(font))
{
}

std::wstring FontDefine::getName() const
{
    return name;
}

}  // namespace Media
