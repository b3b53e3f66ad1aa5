#include "effect/object/SceneChange.h"

#include "effect/OperationTable.h"
#include "media/resource/TransitionList.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"preInputVideo", false}, {"controlVideo", false}, {"onEffectEvent", false}, {"updateItemVisibility", true}
};
constexpr OperationTable kOperations{"Effect::SceneChange", kRows};

}  // namespace

SceneChange::SceneChange() : EffectBase(L"シーンチェンジ", EffectKind::Control, EffectMedia::Video, L"シーンチェンジ")
{
    declareOperations(kOperations);
    filterMedia = EffectMedia::None;
    filterObject = true;
    sceneChange = true;
    type.notifyChange = true;
}

SceneChange::~SceneChange() = default;

void SceneChange::updateItemVisibility()
{
    // Transition images (values from 13) show "反転" and "縦横比固定"; "ぼかし" never gets a row.
    const std::vector<SceneChangeDefine>& defines = getSceneChangeDefines();
    std::uint32_t flags = 17;
    if (type.value >= 0 && static_cast<std::size_t>(type.value) < defines.size()) {
        flags = defines[static_cast<std::size_t>(type.value)].rowFlags;
    }
    reverse.hasRow = (flags & 1) != 0;
    angle.createsRow = (flags & 2) != 0 ? 1 : 0;
    divisions.createsRow = (flags & 4) != 0 ? 1 : 0;
    blur.createsRow = (flags & 8) != 0 ? 1 : 0;
    keepAspect.hasRow = (flags & 16) != 0;
    vertical.hasRow = (flags & 32) != 0;
}

const std::vector<SceneChange::SceneChangeDefine>& SceneChange::getSceneChangeDefines()
{
    static const std::vector<SceneChangeDefine> defines{
        {L"クロスフェード", 0}, {L"暗転", 0},      {L"ホワイトアウト", 0}, {L"スライス", 37},  {L"ランダムライン", 36},
        {L"スライド", 3},       {L"押し出し", 33}, {L"スワップ", 33},      {L"縮小回転", 1},   {L"回転", 33},
        {L"キューブ回転", 33},  {L"放射ブラー", 0}, {L"ぼかし", 0},
    };
    return defines;
}

std::shared_ptr<EffectItemSelect::SharedList> SceneChange::getTransitionList()
{
    // The entries of the transition list follow from value 13, as they stand
    // when the first scene change is made.
    static const std::shared_ptr<EffectItemSelect::SharedList> list = [] {
        auto built = EffectItemSelect::SharedList::create(L"シーンチェンジ");
        const std::vector<SceneChangeDefine>& defines = getSceneChangeDefines();
        for (std::size_t i = 0; i < defines.size(); ++i) {
            built->addItem(static_cast<std::int32_t>(i), defines[i].name);
        }
        const auto firstWipe = static_cast<std::int32_t>(defines.size());
        for (const auto& [index, name] : Resource::TransitionList::getNameList().getNames()) {
            built->addItem(firstWipe + index, name);
        }
        return built;
    }();
    return list;
}

std::shared_ptr<EffectBase> SceneChange::create()
{
    return std::make_shared<SceneChange>();
}

}  // namespace Effect
