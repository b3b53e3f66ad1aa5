/*
 * Compares the constants of core/Version.h with the project() line of the top CMakeLists.txt,
 * found through the QV_SOURCE_DIR environment variable.
 */
#include "core/Version.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

// An unset variable or an unreadable file gives an empty string, which then fails the regex
// assertion in the test instead of passing unnoticed.
std::string topCMakeLists()
{
    const char* root = std::getenv("QV_SOURCE_DIR");
    if (root == nullptr) {
        return {};
    }
    std::ifstream in(std::filesystem::path(root) / "CMakeLists.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// A stale generated header, or a template with a number typed in, shows another
// version than the one the build states.
TEST(VersionTest, HeaderFollowsTheProjectLine)
{
    const std::string text = topCMakeLists();
    std::smatch match;
    const std::regex line(R"(project\(\s*\w+\s+VERSION\s+(\d+\.\d+\.\d+)\.(\d+)\b)");
    ASSERT_TRUE(std::regex_search(text, match, line)) << "no project() line with a four-field version";
    EXPECT_EQ(std::string(System::Version::kText), match[1].str());
    EXPECT_EQ(std::string(System::Version::kBuildText), match[2].str());
    EXPECT_EQ(System::Version::kBuild, std::stol(match[2].str()));
    EXPECT_EQ(std::string(System::Version::kExceptionCaption),
              std::string(System::Version::kProductName) + " [" + match[1].str() + "] : Application Exception");
}
