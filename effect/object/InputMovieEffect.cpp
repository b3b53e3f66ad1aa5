#include "effect/object/InputMovieEffect.h"

#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effect/MovementLookup.h"
#include "effect/NotBuilt.h"

namespace Effect {

InputMovieEffect::~InputMovieEffect() = default;

bool InputMovieEffect::updateMediaInfo()
{
    notBuilt("Effect::InputMovieEffect::updateMediaInfo");
}

std::wstring InputMovieEffect::getFileDisplayName(EffectBase& effect, const std::wstring& path)
{
    if (path.empty()) {
        return effect.EffectBase::getDisplayName();
    }
    const std::size_t separator = path.find_last_of(L"/\\");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

void InputMovieEffect::initialize(std::int32_t media, EffectItemNumber& position, EffectItemNumber& speed,
                                  EffectItemFile* file, EffectItemCheck* loop)
{
    infoMedia = media;
    positionItem = &position;
    speedItem = &speed;
    fileItem = file;
    loopItem = loop;
    if (file != nullptr) {
        file->notifyChange = true;
    }
    speed.notifyChange = true;
    position.initMovement(MovementLookup::find(L"再生範囲"));
    // The play range is offered in the position's movement menu besides the ordinary modes.
    position.movementListHook = [](std::vector<MovementDefine*>& list) {
        auto* service = System::Singleton<EffectService>::getInstance();
        if (service != nullptr) {
            list.push_back(&service->findMovement(L"再生範囲"));
        }
    };
}

}  // namespace Effect
