#pragma once

#include <cstdint>
#include <memory>

#include "core/MenuDefineBase.h"

namespace Edit {
class Object;
}

namespace Effect {

class EffectBase;

// Menu kinds beyond the effect kinds: aliases of an object and of an effect.
namespace MenuKind {
constexpr std::uint8_t ObjectAlias = 100;
constexpr std::uint8_t EffectAlias = 101;
constexpr std::uint8_t NewObject = 200;
constexpr std::uint8_t Filter = 201;
constexpr std::uint8_t FilterObject = 202;
constexpr std::uint8_t FilterOfFilterObject = 203;
}  // namespace MenuKind

// An entry that puts an effect on the timeline: a registered effect or an alias file.
class EffectMenuDefine : public Menu::MenuDefineBase {
public:
    using Menu::MenuDefineBase::MenuDefineBase;

    virtual std::uint8_t getKind() = 0;
    virtual std::uint8_t getMedia() = 0;
    virtual std::uint8_t getFilterMedia() = 0;
    virtual bool isFilterObject();
    // A program-side mark, independent of the user's "hide".
    virtual bool isHiddenFromMenus();
    virtual void createObject(std::int32_t layer, std::int32_t frame, bool filterObject) = 0;
    virtual void addToObject(const std::shared_ptr<Edit::Object>& object, EffectBase* reference, bool flag) = 0;
    virtual bool isDefineOf(const EffectBase& effect) const;
};

}  // namespace Effect
