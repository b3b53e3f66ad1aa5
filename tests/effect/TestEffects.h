/*
 * Provides effects and movements whose registration can succeed or fail at a chosen stage. Sample
 * takes its description from a Shape, while the other effects throw in the constructor, throw when
 * resources are created, or declare a faulty operation table. The two movements do the same on a
 * smaller scale: one can be built, the other throws.
 */
#pragma once

#include <memory>
#include <stdexcept>

#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/OperationTable.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/movement/MovementBase.h"

// Small effect and movement classes for registration tests.
namespace RegistryTest {

// The defaults describe a plain video filter, so a test sets just the fields it is about.
struct Shape {
    const wchar_t* name = L"Sample";
    std::uint8_t kind = Effect::EffectKind::Filter;
    std::uint8_t media = Effect::EffectMedia::Video;
    bool filterObject = false;
    std::uint8_t filterMedia = 0xFF;  // 0xFF: same as media
    // The input a new object of this output starts with.
    Effect::EffectDefine* defaultInput = nullptr;
};

class Sample : public Effect::EffectBase {
public:
    // Inside the constructor shape means the parameter; the member of that name is filled from it
    // and kept for create().
    explicit Sample(Shape shape = Shape())
        : EffectBase(shape.name, shape.kind, shape.media, L"テスト分類"), shape(shape)
    {
        filterObject = shape.filterObject;
        // With 0xFF the value left by the base constructor stays in place.
        if (shape.filterMedia != 0xFF) {
            filterMedia = shape.filterMedia;
        }
    }
    std::shared_ptr<Effect::EffectBase> create() override { return std::make_shared<Sample>(shape); }
    Effect::EffectDefine* getDefaultInputEffect() override
    {
        // The pointer is handed on without ownership, so the test must keep that definition alive.
        return shape.defaultInput;
    }

    Effect::EffectItemNumber level{items, L"強さ", 10.0, 0.0, 100.0, 0.1};
    Shape shape;
};

// The throw comes after the base part is built, so no finished object ever exists.
class FailingConstructor : public Effect::EffectBase {
public:
    FailingConstructor() : EffectBase(L"Broken", Effect::EffectKind::Filter, Effect::EffectMedia::Video)
    {
        throw std::runtime_error("constructor failed");
    }
    std::shared_ptr<Effect::EffectBase> create() override { return nullptr; }
};

// Construction and create() work; the failure comes first in createResource().
class FailingResource : public Effect::EffectBase {
public:
    FailingResource() : EffectBase(L"NoResource", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    std::shared_ptr<Effect::EffectBase> create() override { return std::make_shared<FailingResource>(); }
    void createResource() override { throw std::runtime_error("resource failed"); }
};

// States one operation twice, which its registration refuses before anything is created.
class DoubledTable : public Effect::EffectBase {
public:
    DoubledTable() : EffectBase(L"Doubled", Effect::EffectKind::Filter, Effect::EffectMedia::Video)
    {
        declareOperations(table);
    }
    std::shared_ptr<Effect::EffectBase> create() override { return std::make_shared<DoubledTable>(); }
    void createResource() override { ++resources; }

    // Both rows use the same name and differ in the flag alone.
    static constexpr Effect::OperationTable::Row rows[] = {{"filterVideo", false}, {"filterVideo", true}};
    static constexpr Effect::OperationTable table{"RegistryTest::DoubledTable", rows};
    // Shared by all instances and not reset here, so a test should compare it with a known
    // starting value. It stays unchanged if createResource() was not reached.
    static inline int resources = 0;
};

// The name is a parameter so that several movements can be told apart.
class SampleMove : public Effect::MovementBase {
public:
    explicit SampleMove(const wchar_t* name = L"SampleMove") : MovementBase(name, 2, -1, -1, 0, 1, 1, 0) {}
};

class BrokenMove : public Effect::MovementBase {
public:
    BrokenMove() : MovementBase(L"BrokenMove", 2, -1, -1, 0, 1, 1, 0) { throw std::runtime_error("no move"); }
};

}  // namespace RegistryTest
