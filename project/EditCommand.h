#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Effect {
class EffectBase;
}

namespace Edit {

class Object;

// Stand-in: the edit commands that the effect menus call are not built yet;
// each does nothing, as the program did before they were reachable.
class EditCommand {
public:
    static void createObject(const wchar_t* effectName, std::int32_t layer, std::int32_t frame,
                             const std::function<void(Object& object)>& callback);
    static void setEffect(const std::shared_ptr<Object>& object, const wchar_t* effectName,
                          Effect::EffectBase* reference, bool flag);
    static void loadObjectAlias(const std::wstring& path, std::int32_t layer, std::int32_t frame);
    static void loadEffectAlias(const std::shared_ptr<Object>& object, const std::wstring& path,
                                Effect::EffectBase* reference, bool flag);
};

}  // namespace Edit
