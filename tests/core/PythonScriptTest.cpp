// The one interpreter that runs a test program's reference scripts (tests/PythonScript.h,
// tests/tools/script_runner.py): a script must see what a fresh python3 would.
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "FileText.h"
#include "PythonScript.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace python_script_test {

namespace {

namespace fs = std::filesystem;

// Uses QV_TEST_TMP, or /tmp when it is unset. create_directories accepts a folder that already
// exists, so each helper may call this again.
fs::path folder()
{
    const char* tmp = std::getenv("QV_TEST_TMP");
    const fs::path path = fs::path(tmp != nullptr ? tmp : "/tmp") / "python_script";
    fs::create_directories(path);
    return path;
}

// Writes the body under the shared folder and returns its path. The same name may be used again
// with another body, as the failure rows do with row.py.
fs::path script(const std::string& name, const std::string& body)
{
    const fs::path path = folder() / name;
    TestSupport::writeText(path, body);
    return path;
}

TEST(PythonScriptTest, AScriptGetsItsArgumentsFolderAndEnvironmentOfTheMoment)
{
    // Prints the three inputs on standard output and one word on standard error, so the test also
    // sees that the two streams are kept apart.
    const fs::path probe = script("probe.py",
                                  "import os, sys\n"
                                  "print(sys.argv[1:], os.getcwd(), os.environ.get('QV_SCRIPT_VALUE'))\n"
                                  "print('warned', file=sys.stderr)\n");
    const fs::path here = fs::current_path();
    // Two rounds are needed: Python copies the environment when os is first imported, so a shared
    // interpreter that is not refreshed would still print "first" in the second round.
    for (const char* value : {"first", "second"}) {
        ::setenv("QV_SCRIPT_VALUE", value, 1);
        fs::current_path(folder());
        // As a shell would split them; a path written to a stream comes quoted.
        std::ostringstream arguments;
        // The double blank must not produce an empty argument, 'b c' must stay one, and the
        // streamed path "/x y/\"z\"" must arrive as /x y/"z", without the outer quotes and the
        // backslashes.
        arguments << "a  'b c' " << fs::path("/x y/\"z\"") << " 3";
        const TestSupport::ScriptRun run = TestSupport::runPythonScript(probe.string(), arguments.str());
        // Goes back before the checks, so that the rest of the test program doesn't stay in the
        // script folder.
        fs::current_path(here);
        EXPECT_EQ(run.status, 0);
        // getcwd() reports the folder with symbolic links resolved, hence the canonical form on
        // the expected side.
        EXPECT_EQ(run.output,
                  "['a', 'b c', '/x y/\"z\"', '3'] " + fs::canonical(folder()).string() + " " + value + "\n");
        EXPECT_EQ(run.errors, "warned\n");
    }
    ::unsetenv("QV_SCRIPT_VALUE");
}

TEST(PythonScriptTest, ScriptsShareTheInterpreterButNotTheirGlobalsOrPrintOptions)
{
    // Leaves two traces behind on purpose: a print precision of 2, which shows 1/3 as 0.33, and a
    // global named kept.
    const fs::path first = script("first.py",
                                  "import os, numpy\n"
                                  "numpy.set_printoptions(precision=2)\n"
                                  "kept = 1\n"
                                  "print(os.getpid(), numpy.array([1 / 3]))\n");
    // With numpy's default precision of 8 the same value prints as 0.33333333, so a precision left
    // over from the first script would show at once.
    const fs::path second = script("second.py",
                                   "import os, numpy\n"
                                   "print(os.getpid(), numpy.array([1 / 3]), 'kept' in globals())\n");
    const TestSupport::ScriptRun a = TestSupport::runPythonScript(first.string(), "");
    const TestSupport::ScriptRun b = TestSupport::runPythonScript(second.string(), "");
    ASSERT_EQ(a.status, 0) << a.errors;
    ASSERT_EQ(b.status, 0) << b.errors;
    // The process id is the text before the first blank. Using the first script's id in both
    // expected lines proves that both scripts ran in one process.
    const std::string pid = a.output.substr(0, a.output.find(' '));
    EXPECT_EQ(a.output, pid + " [0.33]\n");
    EXPECT_EQ(b.output, pid + " [0.33333333] False\n");
}

TEST(PythonScriptTest, FailuresAndExitsAreTheScriptsStatusAndTheNextScriptStillRuns)
{
    // errorPart is searched for within the error text, so a traceback around it doesn't matter.
    struct Row {
        const char* name;
        const char* body;
        int status;
        const char* errorPart;
    };
    // These are Python's own exit rules: an uncaught exception ends with 1, sys.exit with a number
    // gives that number, with a text prints it on standard error and gives 1, and without an
    // argument gives 0.
    const Row rows[] = {
        {"raises", "raise ValueError('broken reference')\n", 1, "ValueError: broken reference"},
        {"exits", "import sys\nsys.exit(4)\n", 4, ""},
        {"exits with a message", "import sys\nsys.exit('no picture')\n", 1, "no picture"},
        {"exits with none", "import sys\nprint('done')\nsys.exit()\n", 0, ""},
        {"reads no input", "import sys\nprint(repr(sys.stdin.read()))\n", 0, ""},
    };
    const fs::path after = script("after.py", "print('after')\n");
    for (const Row& row : rows) {
        const TestSupport::ScriptRun run =
            TestSupport::runPythonScript(script("row.py", row.body).string(), "");
        EXPECT_EQ(run.status, row.status) << row.name;
        EXPECT_NE(run.errors.find(row.errorPart), std::string::npos) << row.name << ": " << run.errors;
        // Runs a plain script after each row, because an exit or exception that ended the shared
        // interpreter would only show in the script that follows.
        const TestSupport::ScriptRun next = TestSupport::runPythonScript(after.string(), "");
        EXPECT_EQ(next.output, "after\n") << "after " << row.name;
    }
    // The row above checks only the status. Here the output shows that standard input is at its
    // end at once, so a script can't hang waiting for the terminal.
    EXPECT_EQ(TestSupport::runPythonScript(script("input.py", "import sys\nprint(repr(sys.stdin.read()))\n").string(),
                                           "")
                  .output,
              "''\n");
    EXPECT_EQ(TestSupport::runPythonScript((folder() / "missing.py").string(), "").status, 1);
}

TEST(PythonScriptTest, AForkedChildRunsItsOwnInterpreterAndLeavesTheParentsAlone)
{
    const fs::path pid = script("pid.py", "import os\nprint(os.getpid())\n");
    // Runs before the child is made, so the parent's interpreter is already up at that point and
    // the child has one it must not reuse.
    const std::string parent = TestSupport::runPythonScript(pid.string(), "").output;
    ASSERT_FALSE(parent.empty());
    // The verdict travels back as the child's status, since a failed expectation inside the child
    // would not count in the parent. A process id equal to the parent's would mean that the child
    // got its answer from the parent's interpreter.
    const int status = TestSupport::runChild([&] {
        const std::string child = TestSupport::runPythonScript(pid.string(), "").output;
        return !child.empty() && child != parent ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(TestSupport::runPythonScript(pid.string(), "").output, parent);
}

}  // namespace

}  // namespace python_script_test
