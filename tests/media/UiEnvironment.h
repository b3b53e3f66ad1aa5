#pragma once

// Test support: the toolkit's application object for the whole test program.

#include "platform/ui/GuiApplication.h"

#include <gtest/gtest.h>

#include <memory>

namespace TestSupport {

class UiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "mediatest";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<Platform::Ui::GuiApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<Platform::Ui::GuiApplication> app_;
};

}  // namespace TestSupport
