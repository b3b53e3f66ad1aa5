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

// Stand-in: of the edit commands that the effect menus call, createObject and
// setEffect are not built yet and do nothing, as the program did before they
// were reachable.
class EditCommand {
public:
    static void createObject(const wchar_t* effectName, std::int32_t layer, std::int32_t frame,
                             const std::function<void(Object& object)>& callback);
    static void setEffect(const std::shared_ptr<Object>& object, const wchar_t* effectName,
                          Effect::EffectBase* reference, bool flag);
    // Inserts an object alias, or an effect alias as a new object, at the
    // layer and frame; a failure posts a footer text and leaves nothing behind.
    static void loadObjectAlias(const std::wstring& path, std::int32_t layer, std::int32_t frame);
    // Adds an effect alias to the object and to the selected objects like it,
    // before the reference effect when given; `flag` removes the reference.
    static void loadEffectAlias(const std::shared_ptr<Object>& object, const std::wstring& path,
                                Effect::EffectBase* reference, bool flag);
};

}  // namespace Edit
