#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Edit {
class Object;
}
namespace Effect {
class EffectBase;
class EffectItemNumber;
class MovementDefine;
class PresetColorDefine;
}  // namespace Effect
namespace Media {
class FontDefine;
}
namespace Window {
class BaseMenu;
}

namespace Menu {

class MenuDefineBase;

// The sub-menus of one build by label path, so that entries of one path share one.
using SubMenuCache = std::map<std::wstring, std::unique_ptr<Window::BaseMenu>>;

// The definition's label through the language table, or as it stands.
std::wstring getMenuLabel(const MenuDefineBase& define);
// The sub-menu of `menu` for the backslash-separated path, made on first use;
// `menu` itself for an empty path.
Window::BaseMenu& getSubMenuByPath(const std::wstring& label, Window::BaseMenu& menu, SubMenuCache& cache);

// The builders fill entries only; what surrounds them is the caller's. Every
// action holds what it needs (a counted reference to the object and the
// effect, the definition, a copy of the callback), since it runs after the
// builder has returned.

// Entries that create objects of a menu kind (200, 201, 202) at the frame and layer.
void insertObjectAddMenu(Window::BaseMenu& menu, std::int32_t frame, std::int32_t layer, std::uint8_t menuKind);
// Entries of one effect kind or filter menu kind that set an effect on the
// object, before the effect when one is given; the current input or output
// effect is checked.
void insertEffectChangeMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                            std::uint8_t effectKind, std::uint8_t media, Effect::EffectBase* effect);
// The filters of the filter's category; choosing one replaces it.
void insertFilterChangeMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                            Effect::EffectBase& filter);
// The inputs of the input's category, then the outputs of the output's.
void insertInputOutputChangeMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                                 Effect::EffectBase& input, Effect::EffectBase* output);
// The object controls of the control's category.
void insertControlChangeMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                             Effect::EffectBase& control);
// The movement modes; the track's current one is checked.
void insertMovementMenu(Window::BaseMenu& menu, const Effect::EffectItemNumber& track,
                        std::function<void(Effect::MovementDefine&)> callback);
void insertPresetColorMenu(Window::BaseMenu& menu, std::function<void(Effect::PresetColorDefine&)> callback);
// The fonts; the one named exactly as the current font is checked.
void insertFontMenu(Window::BaseMenu& menu, std::function<void(Media::FontDefine&)> callback,
                    const std::wstring& currentFont);

// The presets of the effect, sub-menus of their labels first; choosing one applies it to
// the effect of the object and of the other selected objects. Then, after a separator when
// there were presets, "現在の設定でプリセットを作成", which calls createPreset.
void insertEffectPresetMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                            const std::shared_ptr<Effect::EffectBase>& effect, std::function<void()> createPreset);

}  // namespace Menu
