#include "effect/object/InputMovieEffect.h"

#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemFile.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemTimeRangeNumber.h"
#include "effect/EffectService.h"
#include "effect/movement/MovementLookup.h"
#include "effect/OperationTable.h"

#include <cmath>

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"updateMediaInfo", false}};

}  // namespace

const OperationTable InputMovieEffect::operationTable{"Effect::InputMovieEffect", kRows};

InputMovieEffect::~InputMovieEffect() = default;

double InputMovieEffect::toDisplayValue(double seconds)
{
    if (updateMediaInfo() && frameRate != 0.0) {
        return std::round(frameRate * seconds) + 1.0;
    }
    return seconds;
}

double InputMovieEffect::fromDisplayValue(double value)
{
    if (updateMediaInfo() && frameRate != 0.0) {
        return (value - 1.0) / frameRate;
    }
    return value;
}

bool InputMovieEffect::updateMediaInfo()
{
    const auto* effect = dynamic_cast<const EffectBase*>(this);
    const OperationTable* declared = effect != nullptr ? effect->declaredOperations() : nullptr;
    (declared != nullptr ? *declared : operationTable).raise("updateMediaInfo");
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
    if (auto* seconds = dynamic_cast<EffectItemTimeRangeNumber*>(&position)) {
        seconds->converter = this;
    }
    // The play range is offered in the position's movement menu besides the ordinary modes.
    position.movementListHook = [](std::vector<MovementDefine*>& list) {
        auto* service = System::Singleton<EffectService>::getInstance();
        if (service != nullptr) {
            list.push_back(&service->findMovement(L"再生範囲"));
        }
    };
}

}  // namespace Effect
