/*
 * Offers the arguments to the case server, then runs the cases.
 */
#include "CaseServer.h"

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv)
{
    TestSupport::serveCasesIfAsked(argc, argv);
    // Falls back when the environment names a locale that is not installed.
    if (std::setlocale(LC_CTYPE, "") == nullptr) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
