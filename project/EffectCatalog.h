#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Effect {
class EffectBase;
}

namespace Edit {

// What the effect list needs of the effect registry and of one registered
// effect type. The registry's definitions answer through this interface, so
// the object model does not depend on how the registry is built.
class EffectCatalog {
public:
    class Define {
    public:
        virtual ~Define();
        virtual const wchar_t* getName() const = 0;
        virtual std::uint8_t getKind() const = 0;
        virtual std::uint8_t getMedia() const = 0;
        virtual std::uint8_t getFilterMedia() const = 0;
        virtual bool isDefineOf(const Effect::EffectBase& effect) const = 0;
        // A new instance with the type's built-in values, sharing the prototype's resources.
        virtual std::shared_ptr<Effect::EffectBase> createEffect() const = 0;
        // Reads the user's stored defaults into the prototype once.
        virtual void loadDefaultParameter() = 0;
        // The prototype, carrying the user's defaults once loaded.
        virtual std::shared_ptr<Effect::EffectBase> getPrototype() const = 0;
        // For an input: the output effect stored with its defaults, or empty.
        virtual std::shared_ptr<Effect::EffectBase> getDefaultOutput() const = 0;
        // For an input: the definition of the output a new object of it gets.
        virtual Define& getOutputEffect() = 0;
        // For an output: the definition of the input a new object of it starts
        // with (the prototype's getDefaultInputEffect), or null.
        virtual Define* getDefaultInputDefine() = 0;
    };

    virtual ~EffectCatalog();
    // Raises for a name that is not registered.
    virtual Define& findEffect(const std::wstring& name) = 0;
    // The definition whose prototype's name pointer the effect shares, or null.
    virtual Define* findDefineOf(const Effect::EffectBase& effect) = 0;

    // The registry in use; null until one is installed.
    static EffectCatalog* getInstance();
    static void setInstance(EffectCatalog* catalog);
};

}  // namespace Edit
