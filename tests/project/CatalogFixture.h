#pragma once

// A small effect registry for the effect-list tests: real names, kinds and
// media of the built-in catalogue, with test items in place of the real ones.

#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "effect/EffectItemLayerRange.h"
#include "effect/EffectItemNumber.h"
#include "project/EffectCatalog.h"

namespace Fixture {

// An item with any type code holding one integer.
class PlainItem : public Effect::EffectItem {
public:
    PlainItem(std::vector<Effect::EffectItem*>& owner, std::uint8_t typeCode, const std::wstring& name)
        : EffectItem(owner, typeCode, name)
    {
    }
    void assign(const EffectItem& other) override { value = to<PlainItem>(other).value; }
    bool equals(const EffectItem& other) const override { return value == to<PlainItem>(other).value; }
    std::unique_ptr<EffectItem> clone() const override { return nullptr; }
    std::string toString() const override { return std::to_string(value); }
    void fromString(const std::string& text) override { value = std::stoi(text); }

    int value = 0;
};

struct EffectSpec {
    const wchar_t* name;
    std::uint8_t kind;
    std::uint8_t media;
    std::uint8_t filterMedia;
    // Number items "X" and "Y", a layer range, a text item, row-less items.
    bool numbers = false;
    bool layerRange = false;
    bool text = false;
    bool extraItems = false;
};

class TestEffect : public Effect::EffectBase {
public:
    explicit TestEffect(const EffectSpec& spec) : EffectBase(spec.name, spec.kind, spec.media), spec_(spec)
    {
        filterMedia = spec.filterMedia;
        if (spec.numbers) {
            x = std::make_unique<Effect::EffectItemNumber>(items, L"X", 0.0, -10000.0, 10000.0, 0.1);
            y = std::make_unique<Effect::EffectItemNumber>(items, L"Y", 0.0, -10000.0, 10000.0, 0.1);
        }
        if (spec.layerRange) {
            range = std::make_unique<Effect::EffectItemLayerRange>(items, L"対象レイヤー数", 0, 0, 1000, true);
        }
        if (spec.text) {
            plain.push_back(std::make_unique<PlainItem>(items, Effect::EffectItemType::Text, L"テキスト"));
        }
        if (spec.extraItems) {
            plain.push_back(std::make_unique<PlainItem>(items, Effect::EffectItemType::HiddenInteger, L"X"));
            plain.push_back(std::make_unique<PlainItem>(items, Effect::EffectItemType::Integer, L"X"));
            plain.push_back(std::make_unique<PlainItem>(items, Effect::EffectItemType::GroupLabel, L"X"));
        }
    }
    std::shared_ptr<EffectBase> create() override { return std::make_shared<TestEffect>(spec_); }
    Effect::EffectItemLayerRange& getLayerRange() override
    {
        if (!range) {
            return EffectBase::getLayerRange();
        }
        return *range;
    }

    std::unique_ptr<Effect::EffectItemNumber> x;
    std::unique_ptr<Effect::EffectItemNumber> y;
    std::unique_ptr<Effect::EffectItemLayerRange> range;
    std::vector<std::unique_ptr<PlainItem>> plain;

private:
    EffectSpec spec_;
};

class Catalog;

class TestDefine : public Edit::EffectCatalog::Define {
public:
    TestDefine(Catalog& catalog, const EffectSpec& spec)
        : catalog(catalog), prototype(std::make_shared<TestEffect>(spec))
    {
    }
    const wchar_t* getName() const override { return prototype->name; }
    std::uint8_t getKind() const override { return prototype->kind; }
    std::uint8_t getMedia() const override { return prototype->media; }
    std::uint8_t getFilterMedia() const override { return prototype->filterMedia; }
    bool isDefineOf(const Effect::EffectBase& effect) const override { return effect.name == prototype->name; }
    std::shared_ptr<Effect::EffectBase> createEffect() const override { return prototype->create(); }
    void loadDefaultParameter() override { ++defaultLoads; }
    std::shared_ptr<Effect::EffectBase> getPrototype() const override { return prototype; }
    std::shared_ptr<Effect::EffectBase> getDefaultOutput() const override { return defaultOutput; }
    Define& getOutputEffect() override;
    Define* getDefaultInputDefine() override;

    Catalog& catalog;
    std::shared_ptr<TestEffect> prototype;
    std::shared_ptr<Effect::EffectBase> defaultOutput;
    Define* defaultOutputDefine = nullptr;
    const wchar_t* defaultInput = nullptr;
    int defaultLoads = 0;
};

inline const std::vector<EffectSpec>& builtinSpecs()
{
    static const std::vector<EffectSpec> specs = {
        {L"動画ファイル", 1, 3, 3, true},
        {L"画像ファイル", 1, 1, 1, true},
        {L"音声ファイル", 1, 2, 2, true},
        {L"テキスト", 1, 1, 1, true, false, true},
        {L"図形", 1, 1, 1, true},
        {L"フレームバッファ", 1, 1, 1},
        {L"標準描画", 2, 1, 1, true},
        {L"音声再生", 2, 2, 2, true},
        {L"映像再生", 2, 3, 3, true},
        {L"基本出力", 2, 1, 1},
        {L"パーティクル出力", 2, 1, 1, true},
        {L"グループ制御", 4, 1, 1, true, true},
        {L"グループ制御(音声)", 4, 2, 2, false, true},
        {L"カメラ制御", 4, 1, 4, false, true},
        {L"時間制御(オブジェクト)", 4, 3, 5, true, true},
        {L"画像合成(オブジェクト)", 1, 1, 1, false, true},
        {L"部分フィルタ", 4, 1, 1},
        {L"色調補正", 3, 1, 1, true},
        {L"ぼかし", 3, 1, 1, true, false, false, true},
        {L"座標", 3, 1, 1, true},
        {L"音量調整", 3, 2, 2, true},
        {L"音量フェード", 3, 2, 2},
        {L"並行光源(カメラ制御)", 3, 4, 4},
        {L"シーンチェンジ", 4, 1, 5},
        {L"フィルタオブジェクト", 4, 3, 3},
        // Not built in: a filter for video and audio alike, and an unknown kind.
        {L"映像音声フィルタ", 3, 3, 3},
        {L"種別不明", 7, 1, 1},
        {L"カメラ入力", 1, 4, 4},
    };
    return specs;
}

class Catalog : public Edit::EffectCatalog {
public:
    Catalog()
    {
        for (const auto& spec : builtinSpecs()) {
            add(spec);
        }
        byName.at(L"パーティクル出力")->defaultInput = L"図形";
        setInstance(this);
    }
    ~Catalog() override { setInstance(nullptr); }

    TestDefine& add(const EffectSpec& spec)
    {
        auto define = std::make_unique<TestDefine>(*this, spec);
        auto& result = *define;
        byName[spec.name] = std::move(define);
        return result;
    }
    Define& findEffect(const std::wstring& name) override
    {
        auto found = byName.find(name);
        if (found == byName.end()) {
            throw System::makeException("Effect::EffectService::findEffect", "not found effect.",
                                        System::wideToUtf8(name));
        }
        return *found->second;
    }
    Define* findDefineOf(const Effect::EffectBase& effect) override
    {
        for (auto& [name, define] : byName) {
            if (define->isDefineOf(effect)) {
                return define.get();
            }
        }
        return nullptr;
    }
    TestDefine& get(const std::wstring& name) { return *byName.at(name); }

    std::map<std::wstring, std::unique_ptr<TestDefine>> byName;
};

inline Edit::EffectCatalog::Define& TestDefine::getOutputEffect()
{
    loadDefaultParameter();
    if (defaultOutputDefine != nullptr) {
        return *defaultOutputDefine;
    }
    switch (prototype->media) {
    case 3:
        return catalog.findEffect(L"映像再生");
    case 1:
        return catalog.findEffect(std::wcscmp(prototype->name, L"フレームバッファ") == 0 ? L"基本出力" : L"標準描画");
    case 2:
        return catalog.findEffect(L"音声再生");
    default:
        throw System::makeException("Effect::EffectService::getOutputEffect", "invalid input effect type.");
    }
}

inline Edit::EffectCatalog::Define* TestDefine::getDefaultInputDefine()
{
    return defaultInput ? &catalog.findEffect(defaultInput) : nullptr;
}

}  // namespace Fixture
