/*
 * Checks how an effect built on a plug-in record takes over the record's fields, and how module
 * types map to labels. The records are filled in by hand, so no module is loaded.
 */
#include "plugin/FilterPluginEffect.h"

#include <gtest/gtest.h>

#include <memory>

#include "plugin/ModuleService.h"

namespace {

// The last argument sets the record's mark; whether an effect takes it over also depends on its
// kind.
std::shared_ptr<Plugin::FilterPlugin> record(std::uint8_t kind, std::uint8_t media, bool filterObject)
{
    auto plugin = std::make_shared<Plugin::FilterPlugin>();
    plugin->name = L"外部フィルタ";
    plugin->kind = kind;
    plugin->media = media;
    plugin->filterObject = filterObject;
    return plugin;
}

TEST(FilterPluginEffectTest, TakesNameKindMediaAndTheFilterObjectMarkFromItsRecord)
{
    const Plugin::FilterPluginEffect filter(record(Effect::EffectKind::Filter, Effect::EffectMedia::Audio, true), true);
    EXPECT_EQ(std::wstring(filter.name), L"外部フィルタ");
    // Compares addresses, not text: the effect points into the record's string, so the record's
    // name must not change or go away while an effect uses it.
    EXPECT_EQ(filter.name, filter.plugin->name.c_str());
    EXPECT_EQ(filter.kind, Effect::EffectKind::Filter);
    EXPECT_EQ(filter.media, Effect::EffectMedia::Audio);
    EXPECT_EQ(filter.filterMedia, Effect::EffectMedia::Audio);
    EXPECT_TRUE(filter.filterObject);

    // Only filter-kind plug-ins may stand alone as a filter object.
    Plugin::FilterPluginEffect input(record(Effect::EffectKind::Input, Effect::EffectMedia::Video, true), true);
    EXPECT_FALSE(input.filterObject);

    // Copies share the record and so the name text.
    auto copy = input.create();
    EXPECT_EQ(copy->name, input.name);
    EXPECT_NE(copy->serialId, input.serialId);
}

TEST(FilterPluginEffectTest, ModuleTypeLabels)
{
    EXPECT_EQ(Plugin::ModuleService::getTypeLabel(1), L"フィルタ効果");
    EXPECT_EQ(Plugin::ModuleService::getTypeLabel(4), L"トラックバー");
    EXPECT_EQ(Plugin::ModuleService::getTypeLabel(9), L"汎用プラグイン");
    // 0 and 10 lie just outside the labelled numbers and give an empty text.
    EXPECT_EQ(Plugin::ModuleService::getTypeLabel(0), L"");
    EXPECT_EQ(Plugin::ModuleService::getTypeLabel(10), L"");
}

}  // namespace
