/*
 * Checks that reading a number item's value needs no heap allocation, for a held value and for the
 * linear, jump and speed modes. The global operator new is replaced by one that bumps a counter
 * while a flag is on. The test therefore parses a track first, switches the flag on around the
 * reads alone and then expects a count of zero. The modes go into the shared lookup at the start
 * and are removed at the end.
 */
#include "effect/item/EffectItemNumber.h"
#include "effect/movement/LinearMove.h"
#include "effect/movement/MovementLookup.h"
#include "effect/movement/SpeedMove.h"
#include "effect/movement/TeleportationMove.h"
#include "project/Object.h"
#include "render/RenderVideoTargetObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

// The replacement pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// Counts allocations while switched on; this program replaces the global operator new.
bool counting = false;
long allocations = 0;

}  // namespace

void* operator new(std::size_t size)
{
    if (counting) {
        ++allocations;
    }
    // malloc(0) may return null, which would be taken for a failure here, so an empty request asks
    // for one byte.
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

// The sized form is an overload of its own and must also release with free, since the memory came
// from malloc.
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

TEST(MovementAllocationTest, EverydayModesAllocateNothing)
{
    Effect::MovementLookup::add(std::make_shared<Effect::LinearMove>());
    Effect::MovementLookup::add(std::make_shared<Effect::SpeedMove>());
    Effect::MovementLookup::add(std::make_shared<Effect::TeleportationMove>());
    Render::RenderVideoTargetObject view;
    view.object = std::make_shared<Edit::Object>(0, 0, 300);
    view.object->frame.sectionOffsets = {100, 200};
    view.time = 150.0;
    view.frame = 150;
    Render::SectionTime::update(view.sectionTime, *view.object, 150, 150.0);

    // The counter sees an allocation.
    allocations = 0;
    counting = true;
    auto probe = std::make_unique<double>(1.0);
    counting = false;
    ASSERT_EQ(allocations, 1);

    std::vector<Effect::EffectItem*> owner;
    const char* texts[] = {"7", "0,1,2,3,直線移動,0", "0,1,2,3,直線移動,3", "0,5,直線移動,4", "0,1,2,3,瞬間移動,0",
                           "4,2,移動量指定,4"};
    for (const char* text : texts) {
        Effect::EffectItemNumber item(owner, L"X", 0.0, -1000.0, 1000.0, 0.01);
        item.fromString(text);
        double sum = 0.0;
        allocations = 0;
        counting = true;
        for (int frame = 0; frame <= 300; frame += 7) {
            sum += item.getValue(view);
            sum += item.getValueAtFrame(view, frame);
            sum += item.getValueAtPosition(view, frame + 0.5);
        }
        // The flag goes off before the checks, because a failing check builds its message on the
        // heap.
        counting = false;
        EXPECT_EQ(allocations, 0) << text;
        // A sum other than zero shows that the loop read real values.
        EXPECT_NE(sum, 0.0) << text;
    }
    Effect::MovementLookup::reset();
}

}  // namespace
