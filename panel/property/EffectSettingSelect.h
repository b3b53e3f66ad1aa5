#pragma once

namespace Component {

// The selected flag of a block: at most one block of the panel is selected at a time.
class EffectSettingSelect {
public:
    bool selected = false;

protected:
    ~EffectSettingSelect() = default;
};

}  // namespace Component
