/*
 * Tests the counted holder System::Singleton, where constructing a holder acquires the shared
 * instance and destroying it releases it. Small probe types record their construction and
 * destruction in a shared trace, throw on demand or count builds, so the tests can see when the
 * instance is made and destroyed. The trace and the counters outlive a single test, so tests reset
 * those they use before creating a holder.
 */
#include "core/Singleton.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Events in the order they happened; the tests compare the whole list, so an extra or missing
// build shows as well as a wrong order.
std::vector<std::string> trace;

struct Counted {
    Counted() { trace.push_back("build"); }
    ~Counted() { trace.push_back("destroy"); }
};

struct First {
    First() { trace.push_back("build First"); }
    ~First() { trace.push_back("destroy First"); }
};

struct Second {
    Second() { trace.push_back("build Second"); }
    ~Second() { trace.push_back("destroy Second"); }
};

// Number of coming Flaky constructions that throw. Each failure uses one up, so 1 means fail once
// and then succeed.
int failuresLeft = 0;
struct Flaky {
    Flaky()
    {
        if (failuresLeft > 0) {
            --failuresLeft;
            throw std::runtime_error("constructor failed");
        }
    }
};

struct Panel {
    static int built;
    bool visible = false;
    Panel() { ++built; }
    void setVisible(bool v) { visible = v; }
};
int Panel::built = 0;

}  // namespace

namespace Testing {
// No test creates a holder for this type, so it has no instance. It sits in a named namespace
// because its qualified name is part of the expected error text.
struct Unbuilt {
    void setVisible(bool) {}
};
}  // namespace Testing

TEST(SingletonTest, TwoHoldersBuildOnceAndDestroyWithTheLast)
{
    trace.clear();
    {
        System::Singleton<Counted> outer;
        Counted* first = System::Singleton<Counted>::getInstance();
        {
            System::Singleton<Counted> inner;
            // The second holder shares the first one's object and just raises the count.
            EXPECT_EQ(System::Singleton<Counted>::getInstance(), first);
            EXPECT_EQ(System::Singleton<Counted>::getCount(), 2);
        }
        EXPECT_EQ(System::Singleton<Counted>::getCount(), 1);
        EXPECT_EQ(trace, std::vector<std::string>{"build"});
    }
    EXPECT_EQ(System::Singleton<Counted>::getInstance(), nullptr);
    EXPECT_EQ(System::Singleton<Counted>::getCount(), 0);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(trace, (std::vector<std::string>{"build", "destroy"}));
}

TEST(SingletonTest, HoldersReleaseInReverseOrderWhileUnwinding)
{
    trace.clear();
    try {
        System::Singleton<First> first;
        System::Singleton<Second> second;
        // Thrown with both holders alive, so the unwinding itself has to release them.
        throw std::runtime_error("start-up failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"build First", "build Second", "destroy Second", "destroy First"}));
}

TEST(SingletonTest, ThrowingConstructorLeavesNoInstanceAndRetries)
{
    failuresLeft = 1;
    EXPECT_THROW(System::Singleton<Flaky>{}, std::runtime_error);
    EXPECT_EQ(System::Singleton<Flaky>::getInstance(), nullptr);
    EXPECT_EQ(System::Singleton<Flaky>::getCount(), 0);

    // The failure used up failuresLeft, so this attempt succeeds, provided the failed one left no
    // count behind.
    System::Singleton<Flaky> holder;
    EXPECT_NE(System::Singleton<Flaky>::getInstance(), nullptr);
    EXPECT_EQ(System::Singleton<Flaky>::getCount(), 1);
}

TEST(SingletonTest, ReacquiringAfterLastReleaseBuildsAFreshInstance)
{
    trace.clear();
    { System::Singleton<Counted> a; }
    { System::Singleton<Counted> b; }
    EXPECT_EQ(trace, (std::vector<std::string>{"build", "destroy", "build", "destroy"}));
}

TEST(SingletonTest, RecreateInstanceRebuildsAndKeepsTheCount)
{
    Panel::built = 0;
    System::Singleton<Panel> holder;
    Panel* before = System::Singleton<Panel>::getInstance();
    System::Singleton<Panel>::recreateInstance(true);
    // One build from the holder and one from recreateInstance.
    EXPECT_EQ(Panel::built, 2);
    // A new Panel starts hidden, so true shows that the argument was passed on to setVisible on
    // the new object.
    EXPECT_TRUE(System::Singleton<Panel>::getInstance()->visible);
    EXPECT_EQ(System::Singleton<Panel>::getCount(), 1);
    (void)before;
}

TEST(SingletonTest, RecreateInstanceWithoutInstanceRaises)
{
    try {
        System::Singleton<Testing::Unbuilt>::recreateInstance(false);
        // Reached just when nothing was thrown; without it, a silent return would pass.
        FAIL() << "no error raised";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(),
                     "singleton instance not created.\n\n[Place]\n"
                     "System::Singleton<class Testing::Unbuilt>::recreateInstance()");
    }
}
