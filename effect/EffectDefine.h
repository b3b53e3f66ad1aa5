#pragma once

#include <memory>
#include <string>

#include "effect/EffectMenuDefine.h"

namespace Effect {

class EffectService;

// One registered effect type: its menu entry, its prototype and the user's
// default settings, kept in "%Default%/<name>.effect".
class EffectDefine final : public EffectMenuDefine {
public:
    // Checks the prototype's declared operations and has it create its class's shared resources.
    EffectDefine(EffectService& service, std::shared_ptr<EffectBase> prototype, std::int32_t order);
    ~EffectDefine() override;

    std::wstring getName() const override;
    std::wstring getDisplayName() const override;
    std::uint8_t getKind() override;
    std::uint8_t getMedia() override;
    std::uint8_t getFilterMedia() override;
    bool isFilterObject() override;
    bool isHiddenFromMenus() override;
    void createObject(std::int32_t layer, std::int32_t frame, bool filterObject) override;
    void addToObject(const std::shared_ptr<Edit::Object>& object, EffectBase* reference, bool flag) override;
    bool isDefineOf(const EffectBase& effect) const override;

    // A new instance with the type's built-in defaults (not the user's).
    std::shared_ptr<EffectBase> createEffect() const;
    std::wstring getDefaultFilePath() const;
    // False for a name that cannot stand as one file name in "%Default%"; such an effect has
    // no defaults file: loading finds none, saving and resetting raise "invalid effect name.".
    bool hasDefaultFileName() const;
    // Applies the defaults file to the prototype once until the next save or reset.
    void loadDefaultParameter();
    // Replaces the defaults file only once it is written completely; an output
    // effect is stored beside an input as its default output.
    void saveDefaultParameter(const EffectBase& effect, const EffectBase* outputEffect);
    // Deletes the defaults file and gives the prototype its built-in values again.
    void resetDefaultParameter();
    // The definition of the output a new object of this input gets.
    EffectDefine* getOutputEffect();

    std::wstring presetExclude;
    const std::shared_ptr<EffectBase> prototype;
    std::shared_ptr<EffectBase> defaultOutput;
    EffectDefine* defaultOutputDefine = nullptr;
    bool defaultsLoaded = false;
    // Set by the prototype's onRegister to keep the entry out of every menu.
    bool hiddenFromMenus = false;

private:
    EffectService& service;
    System::Config::Section presetExcludeSection{sectionName.c_str()};
    System::Config::String presetExcludeParameter;
    System::Config::SectionStorage presetExcludeStorage;
};

}  // namespace Effect
