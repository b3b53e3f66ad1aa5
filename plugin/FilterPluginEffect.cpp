#include "plugin/FilterPluginEffect.h"

namespace Plugin {

FilterPluginEffect::FilterPluginEffect(std::shared_ptr<FilterPlugin> plugin, bool)
    : EffectBase(plugin->name.c_str(), plugin->kind, plugin->media), plugin(std::move(plugin))
{
    filterObject = this->plugin->kind == Effect::EffectKind::Filter && this->plugin->filterObject;
}

FilterPluginEffect::~FilterPluginEffect() = default;

std::shared_ptr<Effect::EffectBase> FilterPluginEffect::create()
{
    return std::make_shared<FilterPluginEffect>(plugin, false);
}

}  // namespace Plugin
