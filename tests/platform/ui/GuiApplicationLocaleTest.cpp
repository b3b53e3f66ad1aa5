#include "platform/ui/GuiApplication.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// QApplication sets the locale from the environment; numbers must keep the point.
TEST(GuiApplicationLocaleTest, NumbersKeepThePointAfterTheToolkitStarts)
{
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    Platform::Ui::GuiApplication application(argc, argv);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", 1.5);
    EXPECT_STREQ(buffer, "1.50");
    EXPECT_EQ(std::strtod("2.25", nullptr), 2.25);
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "de_DE.UTF-8");
}

}  // namespace
