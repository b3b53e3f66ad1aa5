/*
 * Checks a guard that deletes the file named by its path when it goes out of scope, unless the
 * path was cleared first. Each guard sits in its own block, so its destructor has run before the
 * file is looked for.
 */
#include "core/ScopedFileDelete.h"

#include "core/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace scoped_file_delete_test {

namespace {

std::wstring wide(const std::filesystem::path& path)
{
    return System::utf8ToWide(path.string());
}

std::filesystem::path tempPath(const std::string& name)
{
    const char* dir = std::getenv("QV_TEST_TMP");
    return std::filesystem::path(dir ? dir : "/tmp") / name;
}

TEST(ScopedFileDeleteTest, DeletesUnlessCleared)
{
    const auto unfinished = tempPath("書きかけ.bin");
    const auto finished = tempPath("done.bin");
    // The temporary stream closes at the end of its statement, so the file is complete before a
    // guard is made for it.
    std::ofstream(unfinished) << "partial";
    std::ofstream(finished) << "complete";
    {
        System::ScopedFileDelete guard(wide(unfinished));
    }
    EXPECT_FALSE(std::filesystem::exists(unfinished));
    {
        System::ScopedFileDelete guard(wide(finished));
        // An empty path tells the destructor to leave the file, which is how finished work is
        // kept.
        guard.path.clear();
    }
    EXPECT_TRUE(std::filesystem::exists(finished));
    {
        // A file that is already gone is no failure.
        System::ScopedFileDelete guard(wide(tempPath("never-made.bin")));
    }
}

}  // namespace

}  // namespace scoped_file_delete_test
