#pragma once

#include <string>
#include <typeinfo>

#include "core/Singleton.h"
#include "effect/EffectService.h"

namespace Effect {

// getDefaultEffect of the running effect service; with none it raises the same.
template <class T>
T& getRegisteredDefault(const std::wstring& name)
{
    EffectService* service = System::Singleton<EffectService>::getInstance();
    if (service == nullptr) {
        EffectService::raiseDefaultEffectNotFound(System::typeDisplayName(typeid(T).name()));
    }
    return service->getDefaultEffect<T>(name);
}

}  // namespace Effect
