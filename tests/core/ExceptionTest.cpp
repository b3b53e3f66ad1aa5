/*
 * Checks the two texts that building an error yields: the block-structured what() string and the
 * one-line log entry. The System::make functions return the error without throwing it, and the log
 * entry is written while the error is being built; checkHResult is the one that throws. After
 * building an error, a test compares what() and then calls onlyLine(), which takes the entry out
 * of the shared capture so that the next one can be counted from zero. The later tests cover
 * optional notes, cutting of long texts, and errors that name a module or plug-in.
 */
#include "core/Exception.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/LogCapture.h"
#include "platform/os/ErrorCode.h"
#include "platform/os/Locale.h"

namespace {

// Its body does not matter, only its address, which StructuredTexts uses as an address inside the
// test executable.
void anchor() {}

class ExceptionTest : public testing::Test {
protected:
    // Runs once before the first test of the suite and not before each one, so what it sets is
    // shared by all the tests here.
    static void SetUpTestSuite() { Platform::Os::setupLocale(); }

    // The one ERROR line under "Exception" that building an error writes.
    std::string onlyLine()
    {
        // EXPECT and not ASSERT, because ASSERT macros can only be used in functions returning
        // void. The test therefore goes on after a wrong count, and the empty case has to be
        // caught before lines[0] is read.
        EXPECT_EQ(capture.lines.size(), 1u);
        if (capture.lines.empty()) {
            return {};
        }
        // Log types are compared by the address of their object, not by name.
        EXPECT_EQ(capture.lines[0].type, &System::Log::ERROR);
        EXPECT_EQ(capture.lines[0].source, "Exception");
        std::string line = capture.lines[0].message;
        // The count above covers only what was logged since the last call. A test that builds
        // several errors must call this after each one, even if it ignores the text.
        capture.lines.clear();
        return line;
    }

    LogCapture capture;
};

TEST_F(ExceptionTest, LastErrorOfAMissingFile)
{
    // ENOENT becomes Win32 code 2, and the HRESULT carries that code in its low 16 bits under
    // 0x8007: 0x80070002.
    Platform::Os::setLastErrorFromErrno(ENOENT);
    const auto error = System::makeLastErrorException("CreateFileW", "System::File::open");
    EXPECT_STREQ(error.what(),
                 "CreateFileW() failed.\n\n[Note]\nHRESULT: 0x80070002\nNo such file or directory\n\n"
                 "[Place]\nSystem::File::open()");
    EXPECT_EQ(onlyLine(),
              "CreateFileW() failed in System::File::open() [No such file or directory] (HRESULT: 0x80070002)");
}

TEST_F(ExceptionTest, LastErrorKeepsTheErrnoText)
{
    // EISDIR has no code of its own (31), yet its message is the errno's.
    Platform::Os::setLastErrorFromErrno(EISDIR);
    const auto error = System::makeLastErrorException("os::File::open", "System::File::open");
    // 31 is 0x1F, hence 0x8007001F. The code alone does not lead back to "Is a directory", so the
    // errno has to be kept next to it.
    EXPECT_STREQ(error.what(),
                 "os::File::open() failed.\n\n[Note]\nHRESULT: 0x8007001F\nIs a directory\n\n"
                 "[Place]\nSystem::File::open()");
    // The text is not compared, but the count, type and source still are.
    onlyLine();
}

TEST_F(ExceptionTest, HResultRule)
{
    // Win32 errors have no [Note] block and no HRESULT: the system message itself is the first
    // block. Codes without a known meaning, here a complete HRESULT and a value wider than 16
    // bits, give "unknown error", and 0 still builds an error that reads "Success".
    const struct {
        std::uint32_t code;
        const char* text;
        const char* line;
    } win32[] = {
        {2, "No such file or directory\n\n[Place]\nPlace::f()", "No such file or directory in Place::f()"},
        {0, "Success\n\n[Place]\nPlace::f()", "Success in Place::f()"},
        {5, "Permission denied\n\n[Place]\nPlace::f()", "Permission denied in Place::f()"},
        {0x80004005u, "unknown error\n\n[Place]\nPlace::f()", "unknown error in Place::f()"},
        {0x12345u, "unknown error\n\n[Place]\nPlace::f()", "unknown error in Place::f()"},
    };
    for (const auto& c : win32) {
        EXPECT_STREQ(System::makeWin32Exception("Place::f", c.code).what(), c.text) << c.code;
        EXPECT_EQ(onlyLine(), c.line) << c.code;
    }

    // HRESULT errors name the failed call and put code and message into the note. 0x80070070 holds
    // Win32 code 0x70 (112) and gets that code's message, while 0x80004005 lies outside the 0x8007
    // range and has none. The maker does not test for success, so 0 is formatted like the others.
    const struct {
        std::int32_t hresult;
        const char* text;
        const char* line;
    } hresults[] = {
        {static_cast<std::int32_t>(0x80004005u),
         "D3D.device->Create() failed.\n\n[Note]\nHRESULT: 0x80004005\nunknown error\n\n[Place]\nMedia::X::y()",
         "D3D.device->Create() failed in Media::X::y() [unknown error] (HRESULT: 0x80004005)"},
        {static_cast<std::int32_t>(0x80070070u),
         "D3D.device->Create() failed.\n\n[Note]\nHRESULT: 0x80070070\nNo space left on device\n\n[Place]\nMedia::X::y()",
         "D3D.device->Create() failed in Media::X::y() [No space left on device] (HRESULT: 0x80070070)"},
        {0, "D3D.device->Create() failed.\n\n[Note]\nHRESULT: 0x00000000\nSuccess\n\n[Place]\nMedia::X::y()",
         "D3D.device->Create() failed in Media::X::y() [Success] (HRESULT: 0x00000000)"},
    };
    for (const auto& c : hresults) {
        EXPECT_STREQ(System::makeHResultException("D3D.device->Create", "Media::X::y", c.hresult).what(), c.text);
        EXPECT_EQ(onlyLine(), c.line);
    }
}

TEST_F(ExceptionTest, CheckHResultRaisesOnlyForFailures)
{
    // Success means that the sign bit is clear, so 1 and the largest positive value pass just as 0
    // does.
    for (const std::int32_t success : {0, 1, 0x7FFFFFFF}) {
        EXPECT_NO_THROW(System::checkHResult(success, "D3D.device->Create", "Media::X::y")) << success;
    }
    // The success path must not log either, since a log entry comes with building an error.
    EXPECT_TRUE(capture.lines.empty());
    try {
        System::checkHResult(static_cast<std::int32_t>(0x80004005u), "D3D.device->Create", "Media::X::y");
        ADD_FAILURE() << "a failing HRESULT raises";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "D3D.device->Create() failed.\n\n[Note]\nHRESULT: 0x80004005\nunknown error\n\n"
                     "[Place]\nMedia::X::y()");
    }
    EXPECT_EQ(onlyLine(), "D3D.device->Create() failed in Media::X::y() [unknown error] (HRESULT: 0x80004005)");
}

TEST_F(ExceptionTest, CreateDirectory)
{
    // 183 is 0xB7, hence 0x800700B7. Only the code is passed in; the call and the place in the
    // text are supplied by the function itself.
    EXPECT_STREQ(System::makeCreateDirectoryException(183).what(),
                 "SHCreateDirectory() failed.\n\n[Note]\nHRESULT: 0x800700B7\nFile exists\n\n"
                 "[Place]\nSystem::File::createDirectory()");
    EXPECT_EQ(onlyLine(),
              "SHCreateDirectory() failed in System::File::createDirectory() [File exists] (HRESULT: 0x800700B7)");
}

TEST_F(ExceptionTest, MessageWithAndWithoutNote)
{
    // Without a note both the [Note] block and the square brackets in the log line are left out.
    EXPECT_STREQ(System::makeException("System::File::open", "failed to open file.").what(),
                 "failed to open file.\n\n[Place]\nSystem::File::open()");
    EXPECT_EQ(onlyLine(), "failed to open file. in System::File::open()");

    EXPECT_STREQ(System::makeException("System::File::open", "failed to open file.", "/tmp/a b").what(),
                 "failed to open file.\n\n[Note]\n/tmp/a b\n\n[Place]\nSystem::File::open()");
    EXPECT_EQ(onlyLine(), "failed to open file. in System::File::open() [/tmp/a b]");

    EXPECT_STREQ(System::makeException("P::q", "m.", std::string("note")).what(), "m.\n\n[Note]\nnote\n\n[Place]\nP::q()");
    onlyLine();
    // A null note counts as no note, which gives the same layout as the call with two arguments.
    EXPECT_STREQ(System::makeException("P::q", "m.", nullptr).what(), "m.\n\n[Place]\nP::q()");
    EXPECT_EQ(onlyLine(), "m. in P::q()");
}

TEST_F(ExceptionTest, FormattedNoteTakesWideArguments)
{
    // In this wide format %s takes a wide string, as on Windows; the standard wprintf family would
    // read a narrow one. The result is stored as UTF-8, so the two Japanese characters become six
    // bytes.
    const auto error = System::makeFormattedException("Setting::S::load", "ini file parameter undefined.",
                                                      L"[%s] %s (%d)", L"\x8868\x793A", L"Key", 3);
    EXPECT_STREQ(error.what(), "ini file parameter undefined.\n\n[Note]\n[\xE8\xA1\xA8\xE7\xA4\xBA] Key (3)\n\n"
                               "[Place]\nSetting::S::load()");
    EXPECT_EQ(onlyLine(), "ini file parameter undefined. in Setting::S::load() [[\xE8\xA1\xA8\xE7\xA4\xBA] Key (3)]");

    // A note that formats to nothing still gets its [Note] block, unlike a null note.
    EXPECT_STREQ(System::makeFormattedException("P::q", "m.", L"%s", L"").what(), "m.\n\n[Note]\n\n\n[Place]\nP::q()");
    onlyLine();
}

TEST_F(ExceptionTest, LongTextsAreCutAt1023)
{
    const std::string note(2000, 'x');
    const auto error = System::makeException("P::q", "m.", note);
    const std::string text = error.what();
    // "m.\n\n[Note]\n" takes 11 bytes, which leaves 1012 of the 1023 for the note, so the [Place]
    // block is lost altogether.
    EXPECT_EQ(text.size(), 1023u);
    EXPECT_EQ(text.find("[Place]"), std::string::npos);
    EXPECT_EQ(text.substr(0, 13), "m.\n\n[Note]\nxx");
    EXPECT_EQ(onlyLine().size(), 1023u);

    // The wide note is cut at 1023 characters before it is converted; the text
    // is then cut before the character that would not fit whole.
    const std::wstring japanese(2000, L'\x8868');
    const std::string formatted = System::makeFormattedException("P::q", "m.", L"%s", japanese.c_str()).what();
    // After the 11 leading bytes 1012 are left: 337 characters of three bytes take 1011, and one
    // more would need 1014. The text ends at 1022 bytes, not 1023.
    EXPECT_EQ(formatted.size(), 11u + 337 * 3);
    EXPECT_EQ(formatted.substr(formatted.size() - 3), "\xE8\xA1\xA8");
    // The log line is cut on its own: "m. in P::q() [" takes 14 bytes, and 336 characters add
    // 1008, again 1022.
    EXPECT_EQ(onlyLine().size(), 1022u);
}

TEST_F(ExceptionTest, StructuredTexts)
{
    System::StructuredExceptionInfo info;
    // This address is only printed, never read. It is padded to 16 hexadecimal digits, and the
    // code to eight.
    info.address = reinterpret_cast<void*>(0x7F00DEADBEEFull);
    info.code = 11;
    info.module = "libfoo.so";
    EXPECT_STREQ(System::makeStructuredException("ICSendMessage", "Media::Codec::decode", info).what(),
                 "ICSendMessage() structured exception\n\n[Note]\nCode: 0x0000000B\nAddress 0x00007F00DEADBEEF\n"
                 "Module: libfoo.so\n\n[Place]\nMedia::Codec::decode()");
    EXPECT_EQ(onlyLine(), "ICSendMessage() structured exception in Media::Codec::decode() [Code: 0x0000000B "
                          "Address: 0x00007F00DEADBEEF Module: libfoo.so]");

    // The plug-in name arrives as a wide string and is written as UTF-8. In what() it is a block
    // of its own after [Place]; in the log line it is the last field inside the brackets.
    EXPECT_STREQ(System::makePluginStructuredException("func_proc", "Plugin::F::proc", info, L"\x8868.vnf2").what(),
                 "func_proc() structured exception\n\n[Note]\nCode: 0x0000000B\nAddress 0x00007F00DEADBEEF\n"
                 "Module: libfoo.so\n\n[Place]\nPlugin::F::proc()\n\n[Plugin]\n\xE8\xA1\xA8.vnf2");
    EXPECT_EQ(onlyLine(), "func_proc() structured exception in Plugin::F::proc() [Code: 0x0000000B "
                          "Address: 0x00007F00DEADBEEF Module: libfoo.so Plugin: \xE8\xA1\xA8.vnf2]");

    // The plug-in is named by the module that holds the given address: a
    // function of this executable, then one of the C library.
    const std::string module = System::makeModuleStructuredException("f", "P::q", info, reinterpret_cast<const void*>(&anchor)).what();
    // The link leads to the running binary, so the expected name stays right if the test program
    // is renamed.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    EXPECT_NE(module.find("\n\n[Plugin]\n" + program), std::string::npos) << module;
    onlyLine();
    // This expects strlen to come from a dynamically linked glibc, whose file is named libc.so.6.
    const std::string libc = System::makeModuleStructuredException("f", "P::q", info, reinterpret_cast<const void*>(&std::strlen)).what();
    EXPECT_NE(libc.find("\n\n[Plugin]\nlibc.so.6"), std::string::npos) << libc;
    onlyLine();
    // A stack address belongs to no loaded module, so the name falls back to "unknown".
    int onStack = 0;
    const std::string unknown = System::makeModuleStructuredException("f", "P::q", info, &onStack).what();
    EXPECT_NE(unknown.find("\n\n[Plugin]\nunknown"), std::string::npos) << unknown;
    onlyLine();
}

}  // namespace
