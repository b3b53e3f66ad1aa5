#pragma once

namespace Effect {

// Stand-in: no effect or movement is registered yet. Start-up creates and releases it in its place.
class EffectService {
public:
    EffectService();
    ~EffectService();
    EffectService(const EffectService&) = delete;
    EffectService& operator=(const EffectService&) = delete;
};

}  // namespace Effect
