#include "panel/property/EffectItemFileText.h"

#include "effect/item/EffectItemMaskSelect.h"
#include "core/SelectList.h"
#include "project/Project.h"
#include "project/Scene.h"

#include <gtest/gtest.h>

namespace {

using Component::MediaSource;

TEST(EffectItemMaskSelectTest, SourceNamesAndMarksFollowWhatTheMaskHolds)
{
    Edit::Project project;
    project.getOrCreateScene(0);
    project.getOrCreateScene(2)->name = L"マスク";
    std::vector<Effect::EffectItem*> items;
    Effect::EffectItemMaskSelect mask{items, L"マスクの種類"};
    const std::wstring firstFigure = mask.figures->getName(mask.figureIndex);
    ASSERT_FALSE(firstFigure.empty());
    const struct {
        std::int32_t figure;
        std::int32_t scene;
        const wchar_t* path;
        std::wstring name;
        MediaSource source;
    } cases[] = {
        {mask.figureIndex, -1, L"", firstFigure, MediaSource::None},
        {-1, 2, L"", L"マスク", MediaSource::Scene},
        {-1, -1, L"*tempbuffer", L"仮想バッファ", MediaSource::Buffer},
        {-1, -1, L"/masks/star.png", L"star.png", MediaSource::ImageFile},
    };
    for (const auto& c : cases) {
        mask.figureIndex = c.figure;
        mask.sceneId = c.scene;
        mask.path = c.path;
        EXPECT_EQ(Component::maskSourceName(mask, project, L"マスク"), c.name);
        EXPECT_EQ(Component::maskSourceOf(mask), c.source);
    }
}

}  // namespace
