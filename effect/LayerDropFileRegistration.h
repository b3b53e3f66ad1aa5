#pragma once

namespace Effect {

class EffectBase;

// Registers a file-drop handler of the input service that turns a dropped file
// of the filter's extensions into an object of the effect. The filter is a
// file-dialog filter text ended by an empty entry. Nothing happens while no
// input service takes registrations.
void registerLayerDropFile(const wchar_t* pluginName, const EffectBase& effect, const wchar_t* filter);

}  // namespace Effect
