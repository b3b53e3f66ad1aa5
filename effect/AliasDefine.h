#pragma once

#include "effect/EffectMenuDefine.h"

namespace Effect {

class EffectService;

// The menu entry of one alias file in "%Alias%": an object alias ("object", kind
// 100) or an effect alias ("effect", kind 101). Its media and flags are those of
// the first effect in the file, read on first use.
class AliasDefine final : public EffectMenuDefine {
public:
    AliasDefine(EffectService& service, const std::wstring& aliasName, const std::wstring& extension,
                std::uint8_t kind, std::int32_t order);
    ~AliasDefine() override;

    std::wstring getName() const override;
    std::uint8_t getKind() override;
    std::uint8_t getMedia() override;
    std::uint8_t getFilterMedia() override;
    bool isFilterObject() override;
    void createObject(std::int32_t layer, std::int32_t frame, bool filterObject) override;
    void addToObject(const std::shared_ptr<Edit::Object>& object, EffectBase* reference, bool flag) override;

    std::wstring getFilePath() const;

    const std::wstring aliasName;
    const std::wstring extension;
    const std::uint8_t kind;
    // 0 until the file's first effect has been read.
    std::uint8_t media = 0;
    std::uint8_t filterMedia = 0;
    bool filterObject = false;

private:
    // Errors are swallowed: media stays 0 and the next query reads the file again.
    void loadAliasInfo();

    EffectService& service;
};

}  // namespace Effect
