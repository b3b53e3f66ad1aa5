#include "platform/os/Process.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace {

bool says(const std::string& got, const std::string& want)
{
    if (want.empty() ? got.empty() : got.rfind(want, 0) == 0) {
        return true;
    }
    std::fprintf(stderr, "got \"%s\", wanted \"%s\"\n", got.c_str(), want.c_str());
    return false;
}

// Each case in a child of its own: a lowered hard limit cannot be raised again.
int descriptorsUnder(rlim_t limit, const std::string& want)
{
    return TestSupport::runChild([=] {
        const rlimit lowered{limit, limit};
        if (setrlimit(RLIMIT_NOFILE, &lowered) != 0) {
            return 2;
        }
        return says(Platform::Os::checkStartLimits(64, 1 << 20), want) ? 0 : 1;
    });
}

int addressSpaceUnder(std::uint64_t growth, const std::string& want)
{
    return TestSupport::runChildWithAddressSpace(growth, [=] {
        return says(Platform::Os::checkStartLimits(8, std::uint64_t(1) << 30), want) ? 0 : 1;
    });
}

TEST(ProcessTest, StartLimitsNameWhatIsShort)
{
    EXPECT_EQ(descriptorsUnder(16, "cannot open 64 file descriptors: "), 0);
    EXPECT_EQ(descriptorsUnder(256, ""), 0);
    EXPECT_EQ(addressSpaceUnder(std::uint64_t(512) << 20, "cannot reserve 1024 MB of address space under the limit of "), 0);
    EXPECT_EQ(addressSpaceUnder(std::uint64_t(2) << 30, ""), 0);
}

// A soft limit below the hard one is raised when the start needs it, and only then:
// an ordinary start leaves its children the limit it was given.
int softLimitAfterCheck(rlim_t soft)
{
    return TestSupport::runChild([=] {
        const rlimit given{soft, 512};
        if (setrlimit(RLIMIT_NOFILE, &given) != 0) {
            return 2;
        }
        const bool passed = Platform::Os::checkStartLimits(64, 1 << 20).empty();
        rlimit now{};
        getrlimit(RLIMIT_NOFILE, &now);
        return passed ? int(now.rlim_cur / 16) : 1;
    });
}

TEST(ProcessTest, StartLimitsRaiseOnlyAShortSoftDescriptorLimit)
{
    EXPECT_EQ(softLimitAfterCheck(16), 512 / 16);
    EXPECT_EQ(softLimitAfterCheck(256), 256 / 16);
}

}  // namespace

namespace {

// What ends a child that calls exit(7): inside a scope the process ends at once with status 1,
// after it the ordinary exit with 7 again; scopes nest.
TEST(ProcessTest, ExitInsideAnImmediateExitScopeEndsAtOnceWithStatusOne)
{
    const struct {
        const char* name;
        int scopes;
        bool endedBefore;
        int status;
    } rows[] = {
        {"inside a scope", 1, false, 1},
        {"inside two nested scopes", 2, false, 1},
        {"after the scope ended", 1, true, 7},
    };
    for (const auto& row : rows) {
        const int status = TestSupport::runChild([&row] {
            std::vector<std::unique_ptr<Platform::Os::ImmediateExitScope>> scopes;
            for (int i = 0; i < row.scopes; ++i) {
                scopes.push_back(std::make_unique<Platform::Os::ImmediateExitScope>());
            }
            if (row.endedBefore) {
                scopes.clear();
            }
            std::exit(7);
            return 0;
        });
        EXPECT_EQ(status, row.status) << row.name;
    }
}

}  // namespace
