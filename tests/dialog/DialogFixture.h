#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "core/CoreHooks.h"
#include "core/ScopedHooks.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "platform/ui/Window.h"

namespace DialogTest {

// A running program as dialogs see it: the toolkit, the shipped settings, an
// owner window at (100, 50) of 1000 × 700, the pointer at (300, 200) and a
// message loop whose timers the test reads. The driver and the tooltip are
// reset after each case.
class DialogFixture : public testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Milliseconds of the one armed loop timer; 0 when none runs.
    long armedPeriod() const;
    Setting::SettingService& settings() { return *settings_->getInstance(); }

    System::ScopedHooks<System::CoreHooks> hooks{System::coreHooks()};
    std::map<int, std::function<void()>> timers;
    std::unique_ptr<System::Singleton<Setting::SettingService>> settings_;
    Platform::Ui::Window owner;
};

}  // namespace DialogTest
