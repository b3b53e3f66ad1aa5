/*
 * Checks a guard that empties a slot of callbacks for the length of a scope and then puts the
 * previous ones back, also when an exception ends the scope. The tests write through the guard and
 * read through the slot, which shows that both reach the same hooks.
 */
#include "core/ScopedHooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

struct Hooks {
    std::function<std::string()> name;
    std::function<int(int)> twice;
};

std::string nameOf(const Hooks& hooks)
{
    // Calling an empty std::function throws std::bad_function_call, so it is tested first.
    return hooks.name ? hooks.name() : "(empty)";
}

TEST(ScopedHooksTest, StartsEmptyAndRestoresThePreviousHooks)
{
    Hooks slot;
    slot.name = [] { return "program"; };
    slot.twice = [](int v) { return 2 * v; };
    {
        System::ScopedHooks<Hooks> scoped(slot);
        EXPECT_EQ(nameOf(slot), "(empty)");
        EXPECT_FALSE(slot.twice);
        scoped->name = [] { return "test"; };
        EXPECT_EQ(nameOf(slot), "test");
        {
            // Nested scopes undo in reverse order: the name goes from "inner" to "test" and then
            // to "program".
            System::ScopedHooks<Hooks> inner(slot, *scoped);
            inner->name = [] { return "inner"; };
            EXPECT_EQ(nameOf(slot), "inner");
        }
        EXPECT_EQ(nameOf(slot), "test");
    }
    EXPECT_EQ(nameOf(slot), "program");
    ASSERT_TRUE(slot.twice);
    EXPECT_EQ(slot.twice(21), 42);
}

TEST(ScopedHooksTest, RestoresWhileUnwinding)
{
    Hooks slot;
    slot.name = [] { return "program"; };
    EXPECT_THROW(
        {
            System::ScopedHooks<Hooks> scoped(slot);
            scoped->name = [] { return "test"; };
            throw std::runtime_error("test failed");
        },
        std::runtime_error);
    // The exception has left the block by now, so the guard's destructor ran during unwinding.
    EXPECT_EQ(nameOf(slot), "program");
}

}  // namespace
