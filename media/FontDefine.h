#pragma once

#include "core/MenuDefineBase.h"
#include "platform/text/FontCollection.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Media {

// One registered font name and the face chosen for it; its menu section is "Font.<name>".
class FontDefine : public Menu::MenuDefineBase {
public:
    FontDefine(std::wstring name, std::int32_t order, std::shared_ptr<Platform::Text::Font> font, bool visible);
    std::wstring getName() const override;

    std::wstring name;
    std::shared_ptr<Platform::Text::Font> font;
};

}  // namespace Media
