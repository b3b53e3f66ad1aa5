#pragma once

// Test support: the toolkit's application object for the cases of the file that registers
// this environment.

#include <gtest/gtest.h>

#include <memory>
#include <source_location>
#include <string>

namespace Platform::Ui {
class GuiApplication;
}

namespace TestSupport {

class UiEnvironment : public ::testing::Environment {
public:
    // The file is where the environment is made, so a registration line names no file.
    explicit UiEnvironment(std::source_location where = std::source_location::current());
    ~UiEnvironment() override;
    void SetUp() override;
    void TearDown() override;

private:
    std::string file_;
    std::unique_ptr<Platform::Ui::GuiApplication> app_;
};

}  // namespace TestSupport
