#pragma once

// The effect registry for the effect-list tests: the built-in effects that
// exist, and test effects with the catalogue's names, kinds and media for the
// rest, with test items in place of the real ones.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItem.h"
#include "effect/item/EffectItemLayerRange.h"
#include "effect/item/EffectItemNumber.h"
#include "core/FileName.h"
#include "core/SettingService.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "effect/EffectDefine.h"
#include "effect/EffectHooks.h"
#include "effect/EffectService.h"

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
    // For an output: the input a new object of it starts with.
    const wchar_t* defaultInput = nullptr;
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
    Effect::EffectDefine* getDefaultInputEffect() override
    {
        if (spec_.defaultInput == nullptr) {
            return nullptr;
        }
        return &System::Singleton<Effect::EffectService>::getInstance()->findEffect(spec_.defaultInput);
    }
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

// A test effect, or an error once a built-in of that name took its place and
// the test must move to the built-in's items.
inline TestEffect& asTest(Effect::EffectBase& effect)
{
    auto* test = dynamic_cast<TestEffect*>(&effect);
    if (test == nullptr) {
        throw std::runtime_error("not a test effect: " + System::wideToUtf8(effect.name));
    }
    return *test;
}

// A number item of any effect, a built-in included, by its name.
inline Effect::EffectItemNumber& numberItem(Effect::EffectBase& effect, const std::wstring& name)
{
    for (Effect::EffectItem* item : effect.items) {
        if (item->name == name && item->typeCode == Effect::EffectItemType::Number) {
            return Effect::EffectItem::to<Effect::EffectItemNumber>(*item);
        }
    }
    throw std::runtime_error("no number item: " + System::wideToUtf8(name));
}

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
        {L"パーティクル出力", 2, 1, 1, true, false, false, false, L"図形"},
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
        // Not built in: filters whose test items the tests set and read.
        {L"テスト補正", 3, 1, 1, true},
        {L"テストぼかし", 3, 1, 1, true, false, false, true},
        {L"テスト座標", 3, 1, 1, true},
        {L"種別不明", 7, 1, 1},
        {L"カメラ入力", 1, 4, 4},
        {L"文字入力", 1, 1, 1, true, false, true},
    };
    return specs;
}

// The settings service and the effect service over an installation folder of
// the test's own, with the test effects registered under names the built-in
// list does not register, unless only the registered catalogue is wanted.
class Catalog {
public:
    explicit Catalog(bool testEffects = true)
    {
        static int counter = 0;
        root = std::filesystem::path(std::getenv("QV_TEST_TMP")) / ("catalog" + std::to_string(counter++));
        std::filesystem::create_directories(root / "data");
        System::FileName::resetVariableList(root.wstring());
        std::ofstream(root / "style.conf", std::ios::binary)
            << "[Layout]\r\nSettingItemHeight=22\r\nExplorerHeaderHeight=26\r\nListItemHeight=20\r\n";
        Effect::effectHooks().showError = [this](const std::wstring& text) { errors.push_back(text); };
        settings = std::make_unique<System::Singleton<Setting::SettingService>>();
        holder = std::make_unique<System::Singleton<Effect::EffectService>>();
        service = System::Singleton<Effect::EffectService>::getInstance();
        for (const auto& spec : builtinSpecs()) {
            if (testEffects && !service->createEffect(spec.name)) {
                service->registerEffect<TestEffect>(spec);
            }
        }
    }
    ~Catalog()
    {
        holder.reset();
        settings.reset();
        System::FileName::resetVariableList();
    }
    Catalog(const Catalog&) = delete;
    Catalog& operator=(const Catalog&) = delete;

    Effect::EffectDefine& get(const std::wstring& name) { return service->findEffect(name); }
    TestEffect& prototype(const std::wstring& name) { return asTest(*get(name).prototype); }

    std::filesystem::path root;
    std::vector<std::wstring> errors;
    Effect::EffectService* service = nullptr;

private:
    std::unique_ptr<System::Singleton<Setting::SettingService>> settings;
    std::unique_ptr<System::Singleton<Effect::EffectService>> holder;
    System::ScopedHooks<Effect::EffectHooks> effectHooks{Effect::effectHooks()};
};

}  // namespace Fixture
