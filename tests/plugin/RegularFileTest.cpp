// Every media reader opens regular files only: a FIFO, a device or a folder named
// as media is refused at once, never waited on.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>

#include "ChildProcess.h"
#include "FileText.h"
#include "media/ModelLoaderObj.h"
#include "media/SvgDocument.h"
#include "plugin/AviFileReader.h"
#include "plugin/ImageFileReader.h"
#include "plugin/WaveFileReader.h"
#include "plugin/WindowsImageReader.h"

namespace regular_file_test {

namespace {

namespace fs = std::filesystem;

// Creating a folder that already exists is no error, so this can be called anew for each case.
fs::path workFolder()
{
    const char* home = std::getenv("HOME");
    fs::path folder = fs::path(home != nullptr ? home : "/tmp") / "regular";
    fs::create_directories(folder);
    return folder;
}

void run(const std::string& command)
{
    // The assertion returns from this helper alone: a failed command is recorded as a test
    // failure, but the caller carries on.
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

// Turns a reader's answer into a yes or no that a child process can hand back as its exit code; a
// null result means refused.
template <class Reader>
bool opens(const fs::path& path)
{
    Reader reader;
    return reader.createInputFile(path.wstring(), 0) != nullptr;
}

// The loader may refuse by a null result or by an exception, and both count as not opened.
bool loadsModel(const fs::path& path)
{
    try {
        return Media::ModelLoaderObj().loadFromFile(path.wstring(), false) != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

struct ReaderCase {
    const char* name;
    const char* extension;
    std::function<bool(const fs::path&)> open;
    // Makes a file the reader opens at the path.
    std::function<void(const fs::path&)> make;
};

// The options leave the container open, so ffmpeg picks it from the extension of the path;
// -nostdin keeps it from waiting on the terminal.
void ffmpeg(const std::string& options, const fs::path& path)
{
    run("ffmpeg -nostdin -v error -y " + options + " " + path.string());
}

// The length is given because the literal holds zero bytes; without it the string would end at the
// first one and be empty. Together the two parts make 30 bytes.
const std::string kTga = std::string("\0\0\2\0\0\0\0\0\0\0\0\0\2\0\2\0\x18\0", 18) + std::string(12, '\x40');

const ReaderCase kReaders[] = {
    {"uncompressed BMP", "bmp", opens<Plugin::ImageFileReader>,
     [](const fs::path& p) { ffmpeg("-f lavfi -i color=red:size=4x4 -frames:v 1 -pix_fmt bgr24", p); }},
    {"uncompressed TGA", "tga", opens<Plugin::ImageFileReader>,
     [](const fs::path& p) { TestSupport::writeText(p, kTga); }},
    {"decoded PNG", "png", opens<Plugin::WindowsImageReader>,
     [](const fs::path& p) { ffmpeg("-f lavfi -i color=red:size=4x4 -frames:v 1", p); }},
    {"AVI", "avi", opens<Plugin::AviFileReader>,
     [](const fs::path& p) { ffmpeg("-f lavfi -i testsrc2=size=16x16:duration=0.2 -c:v rawvideo -pix_fmt bgr24", p); }},
    {"WAV", "wav", opens<Plugin::WaveFileReader>,
     [](const fs::path& p) { ffmpeg("-f lavfi -i sine=sample_rate=8000:duration=0.2 -c:a pcm_s16le", p); }},
    {"OBJ model", "obj", loadsModel,
     [](const fs::path& p) { TestSupport::writeText(p, "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\n"); }},
    {"SVG figure", "svg", [](const fs::path& p) { return Media::SvgDocument::canLoadFile(p.wstring()); },
     [](const fs::path& p) {
         TestSupport::writeText(p, "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect width='4' "
                                   "height='4'/></svg>");
     }},
};

// The two devices differ in what a reader would meet: /dev/zero gives bytes without end, /dev/null
// ends at once.
enum class Kind { Regular, Fifo, DevZero, DevNull, Folder };

struct PathCase {
    const char* name;
    Kind kind;
};

const PathCase kPaths[] = {
    {"regular file", Kind::Regular}, {"FIFO", Kind::Fifo},     {"link to /dev/zero", Kind::DevZero},
    {"link to /dev/null", Kind::DevNull}, {"folder", Kind::Folder},
};

void makePath(const ReaderCase& reader, Kind kind, const fs::path& path)
{
    // Clears what an interrupted run may have left, since mkfifo and the link calls fail on a name
    // that exists. A link is removed itself, not the device it points to.
    fs::remove_all(path);
    switch (kind) {
    case Kind::Regular: reader.make(path); break;
    case Kind::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
    // A link lets the device appear under a name with the reader's own extension, so a refusal
    // cannot come from the name.
    case Kind::DevZero: fs::create_symlink("/dev/zero", path); break;
    case Kind::DevNull: fs::create_symlink("/dev/null", path); break;
    case Kind::Folder: fs::create_directory(path); break;
    }
}

// Each open runs in a child that an alarm ends should it block: a reader waiting on
// a FIFO for a writer that never comes shows as a dead child, not a stuck test.
TEST(RegularFile, ReadersOpenRegularFilesAndRefuseTheRestAtOnce)
{
    // Seven readers meet five kinds of path, 35 children in all, one after the other under the
    // same folder.
    for (const ReaderCase& reader : kReaders) {
        for (const PathCase& kind : kPaths) {
            SCOPED_TRACE(std::string(reader.name) + ", " + kind.name);
            const fs::path path = workFolder() / (std::string("media.") + reader.extension);
            makePath(reader, kind.kind, path);
            const int code = TestSupport::runChild([&] {
                ::alarm(60);
                return reader.open(path) ? 1 : 0;
            });
            // The regular file is the control: it shows that the reader accepts this name and
            // content, so the refusals of the other four come from the kind of path.
            EXPECT_EQ(code, kind.kind == Kind::Regular ? 1 : 0);
            fs::remove_all(path);
        }
    }
}

}  // namespace

}  // namespace regular_file_test
