/*
 * Searches the registered googletest cases for a selected one whose recorded file name equals the
 * given one exactly.
 */
#include "SelectedCases.h"

#include <gtest/gtest.h>

#include <cstring>

namespace TestSupport {

bool runsCaseOf(const char* file)
{
    const auto& unit = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const auto& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const auto& info = *suite.GetTestInfo(j);
            // should_run() is set when RUN_ALL_TESTS applies the filter; before that nothing
            // matches.
            if (info.should_run() && std::strcmp(info.file(), file) == 0) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace TestSupport
