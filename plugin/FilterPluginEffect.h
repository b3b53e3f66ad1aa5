#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "plugin/FilterPluginService.h"

namespace Plugin {

// The effect that wraps a filter plug-in. Least form: the plug-in's name, kind,
// media and filter-object mark; its items and calls come with the plug-in host.
class FilterPluginEffect final : public Effect::EffectBase {
public:
    FilterPluginEffect(std::shared_ptr<FilterPlugin> plugin, bool registering);
    ~FilterPluginEffect() override;

    std::shared_ptr<Effect::EffectBase> create() override;

    const std::shared_ptr<FilterPlugin> plugin;
};

}  // namespace Plugin
