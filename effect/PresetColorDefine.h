#pragma once

#include <cstdint>
#include <string>

#include "core/MenuDefineBase.h"
#include "effect/Palette.h"

namespace Effect {

// A named palette colour as an entry of the preset-colour menu. Its settings are
// found by the colour's name ("Color.<name>"), so a renamed colour starts from the defaults.
class PresetColorDefine final : public Menu::MenuDefineBase {
public:
    PresetColorDefine(const NamedColor& color, std::int32_t order);
    ~PresetColorDefine() override;

    std::wstring getName() const override;

    const NamedColor namedColor;
    const std::wstring displayName;
};

}  // namespace Effect
