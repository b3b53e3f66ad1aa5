#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/Hooks.h"
#include "core/LogCapture.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "script/ScriptService.h"
#include "window/WindowHooks.h"
#include "window/widget/SliderInputControl.h"

namespace {

struct Case {
    const wchar_t* text;
    bool parsed;
    double value;
};

void expectParses(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        const std::string name(c.text, c.text + std::wcslen(c.text));
        double v = -999.0;
        EXPECT_EQ(Control::parseSliderText(c.text, true, v), c.parsed) << name;
        if (c.parsed) {
            EXPECT_EQ(v, c.value) << name;
        }
    }
}

// The program's wiring: the slider's expressions reach the script service's default engine.
TEST(SliderExpression, TypedExpressionsRunInLuaJit)
{
    const System::ScopedHooks<Window::WindowHooks> window{Window::windowHooks()};
    LogCapture log;
    App::fillHooks();
    System::Singleton<Plugin::ScriptService> scripts;
    expectParses({
        {L"1+2", true, 3.0},
        {L"2*3", true, 6.0},
        {L"2^10", true, 1024.0},
        {L"7%3", true, 1.0},
        {L"-7%3", true, 2.0},   // Lua's modulo takes the divisor's sign
        {L"1,2", true, 1.0},    // the first result
        {L"0/0", true, 0.0},    // not a number: the plain parse reads 0
        {L"1/0", true, 1.0},    // infinite: the plain parse reads 1
        {L"abc", false, 0.0},
        {L"-", false, 0.0},
    });
}

TEST(SliderExpression, WithoutTheScriptServiceThePlainNumberIsRead)
{
    const System::ScopedHooks<Window::WindowHooks> window{Window::windowHooks()};
    LogCapture log;
    App::fillHooks();
    expectParses({{L"1+2", true, 1.0}, {L"2^10", true, 2.0}, {L"(3)", false, 0.0}});
}

}  // namespace
