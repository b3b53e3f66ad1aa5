#pragma once

#include <memory>

#include "core/MenuDefineBase.h"

namespace Effect {

class MovementBase;

// The menu entry of one registered movement mode.
class MovementDefine final : public Menu::MenuDefineBase {
public:
    MovementDefine(std::shared_ptr<MovementBase> movement, std::int32_t order);
    ~MovementDefine() override;

    std::wstring getName() const override;
    std::wstring getDisplayName() const override;

    const std::shared_ptr<MovementBase> movement;
};

}  // namespace Effect
