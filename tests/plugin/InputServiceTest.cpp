/*
 * Checks how an input service finds a reader for a path. Readers register with a filter text,
 * updateExtTypeList turns filters and priorities into extension maps for video, audio and file
 * drops, and openFile or getInputFile then look a path up there. Many tests use a counting reader
 * whose files carry chosen flags and frame counts, so lookup order and cache hits show in its open
 * counter; others write small files for the built-in readers. Readers, priorities and extension
 * lists have to be set before updateExtTypeList, and files opened after it.
 */
#include "plugin/InputService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "FileText.h"
#include "MessageOf.h"
#include "core/CacheService.h"
#include "core/LogCapture.h"
#include "core/Text.h"
#include "media/ImageBuffer.h"

using namespace std::string_literals;

namespace {

// A reader of made-up extensions that opens every path and counts its opens.
class CountingReader : public Plugin::InputPlugin {
public:
    // The reader's own flags go to the base class, while fileFlags and frames are kept and stamped
    // on the files made later. The two are apart so that a reader can claim video and audio and
    // still hand out a file with one of them.
    CountingReader(const wchar_t* name, const std::wstring& filter, std::uint32_t readerFlags, std::uint32_t fileFlags,
                   std::int32_t frames)
        : InputPlugin(name, filter, L"", readerFlags), fileFlags(fileFlags), frames(frames)
    {
    }

    // Never touches the disk, so a path such as /m/a.mtk need not exist. The count is kept under
    // the path as it arrives here, which is without a track prefix.
    std::shared_ptr<Plugin::InputFile> createInputFile(const std::wstring& path, std::int32_t track) override
    {
        ++opens[path];
        lastTrack = track;
        auto file = std::make_shared<Plugin::InputFile>();
        file->flags = fileFlags;
        file->frameCount = frames;
        return file;
    }

    std::uint32_t fileFlags;
    std::int32_t frames;
    std::map<std::wstring, int> opens;
    // Stays -1 until the first open, so an open with track 0 can be told from no open.
    std::int32_t lastTrack = -1;
};

// Returns the very reader that the service holds: a test may change its priority or extension list
// after registering and read its counters later. The factory captures the local pointer by
// reference, so registerPlugin has to call it before this function returns.
std::shared_ptr<CountingReader> addReader(Plugin::InputService& service, const wchar_t* name,
                                          const std::wstring& filter, std::uint32_t readerFlags,
                                          std::uint32_t fileFlags = 1, std::int32_t frames = 2)
{
    auto reader = std::make_shared<CountingReader>(name, filter, readerFlags, fileFlags, frames);
    service.registerPlugin("CountingReader", [&] { return reader; });
    return reader;
}

// Keeps the lines of one logging function in snapshot order, so a whole list can be compared
// without lines from elsewhere getting in.
std::vector<std::string> messagesFrom(const LogCapture& log, const char* source)
{
    std::vector<std::string> result;
    for (const auto& line : log.snapshot()) {
        if (line.source == source) {
            result.push_back(line.message);
        }
    }
    return result;
}

// Puts a semicolon after each name, so one comparison checks both who is in the list and in which
// order: two readers give "a;b;".
std::wstring readerNames(const std::vector<std::shared_ptr<Plugin::InputPlugin>>& list)
{
    std::wstring names;
    for (const auto& reader : list) {
        names += reader->name + L";";
    }
    return names;
}

// A 2 x 1 BMP with a header of the given size; the pixel bytes follow the header.
std::string bmpBytes(std::uint32_t infoSize)
{
    // The file header takes 14 bytes and the info header follows it: a 40-byte info header puts
    // the pixels at 54, a 124-byte one at 138.
    const std::uint32_t offset = 14 + infoSize;
    // Two 24-bit pixels are 6 bytes, and a BMP row is padded to a multiple of four, hence 8. The
    // zero fill also serves the header fields that are not set below.
    std::string bytes(offset + 8, '\0');
    // BMP numbers are little-endian, so the low byte goes first whatever the machine's own order:
    // 54 becomes 36 00 00 00 in hex.
    auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<char>(value >> (8 * i));
        }
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bytes.size()));
    put32(10, offset);
    put32(14, infoSize);
    put32(18, 2);
    put32(22, 1);
    // Planes and bits per pixel are 16-bit fields; both values fit the low byte and the high byte
    // is already zero.
    bytes[26] = 1;
    bytes[28] = 24;
    return bytes;
}

// QV_TEST_TMP has to be set, as getenv gives null otherwise and a path cannot be built from null.
class InputServiceTest : public ::testing::Test {
protected:
    // The wrapper's own folder: runs in parallel never share files.
    std::filesystem::path folder = std::filesystem::path(std::getenv("QV_TEST_TMP")) / "input-service";
    // An existing folder is left as it is, with the files of earlier tests. No test may therefore
    // write missing.bmp, which another one needs to be absent.
    void SetUp() override { std::filesystem::create_directories(folder); }
    std::wstring write(const char* name, const std::string& bytes)
    {
        TestSupport::writeText(folder / name, bytes);
        return (folder / name).wstring();
    }
};

TEST_F(InputServiceTest, RegistersTheBuiltInReadersInOrderAndMapsTheirExtensions)
{
    // Has to start before the service, because the built-in readers register, and log it, without
    // a call from the test.
    LogCapture log;
    Plugin::InputService service;
    service.updateExtTypeList();
    const std::vector<std::string> registered = {
        "register input plugin [Uncompressed Image File Reader]",
        "register input plugin [WIC image file reader]",
        "register input plugin [AVI/AVI2 File Reader]",
        "register input plugin [Wave File Reader]",
    };
    EXPECT_EQ(messagesFrom(log, "Plugin::InputService::registerPlugin"), registered);
    const auto maps = messagesFrom(log, "Plugin::InputService::updateExtTypeList");
    // Gives the index of a line, or maps.size() when it is absent. Comparing with maps.size() is
    // thus a test for presence, and the bmp comparison proves its first line present too; the map
    // check further down proves the second reader.
    const auto at = [&](const char* text) { return std::find(maps.begin(), maps.end(), text) - maps.begin(); };
    EXPECT_LT(at("[Video] bmp -> [Uncompressed Image File Reader]"), at("[Video] bmp -> [WIC image file reader]"));
    EXPECT_LT(at("[Image] tga -> [Uncompressed Image File Reader]"), static_cast<long>(maps.size()));
    EXPECT_LT(at("[Image] png -> [WIC image file reader]"), static_cast<long>(maps.size()));
    EXPECT_LT(at("[Audio] wav -> [Wave File Reader]"), static_cast<long>(maps.size()));
    EXPECT_LT(at("[Video] avi -> [AVI/AVI2 File Reader]"), static_cast<long>(maps.size()));
    EXPECT_LT(at("[Audio] avi -> [AVI/AVI2 File Reader]"), static_cast<long>(maps.size()));
    std::vector<std::int32_t> priorities;
    for (const auto& reader : service.getPluginList()) {
        priorities.push_back(reader->priority);
    }
    // Priorities follow the order of registration, counting from 0.
    EXPECT_EQ(priorities, (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(readerNames(service.getVideoMap().at(L"bmp")), L"Uncompressed Image File Reader;WIC image file reader;");
    EXPECT_EQ(service.getAudioMap().count(L"bmp"), 0u);
    EXPECT_EQ(service.getVideoMap().count(L"wav"), 0u);
    for (const auto& reader : service.getPluginList()) {
        EXPECT_EQ(reader->sectionName, "Input." + System::wideToUtf8(reader->name));
    }
    // The label and the pattern are parted by null characters. The expected texts are s literals
    // for that reason, since a plain literal would end at the first null.
    const std::wstring audio = service.getAudioFilter();
    // The map's order is free; each extension appears once.
    EXPECT_TRUE(audio == L"AudioFile (*.wav;*.avi)\0*.wav;*.avi\0"s || audio == L"AudioFile (*.avi;*.wav)\0*.avi;*.wav\0"s)
        << System::wideToUtf8(audio);
}

// Errors of openFile, each with the file name as note; getInputFile gives empty for all.
TEST_F(InputServiceTest, OpenFileErrors)
{
    // Declared before the service and so destroyed after it.
    Cache::CacheService buffers;
    Plugin::InputService service;
    // Both readers claim video and audio, but their files hold one stream. The extension is
    // therefore found for either type, and the error comes from the opened file's flags instead of
    // the lookup.
    addReader(service, L"audio only", L"A (*.aud)\0*.aud\0\0"s, 3, Plugin::InputFile::HasAudio);
    addReader(service, L"video only", L"V (*.vid)\0*.vid\0\0"s, 3, Plugin::InputFile::HasVideo);
    service.updateExtTypeList();
    const std::wstring refused = write("refused.bmp", "BM not a bitmap");
    // The same file gives two errors: wav is not in the video map, so type 1 ends at the lookup,
    // while type 2 finds the wave reader, which refuses these four bytes.
    const std::wstring wave = write("sound.wav", "RIFF");
    // A leading colon announces a track. The name ":" has no extension either, so its track error
    // shows that the track is checked before the extension.
    const struct {
        std::wstring name;
        int type;
        const char* message;
    } cases[] = {
        {L"/m/clip.xyz", 1, "not supported file."},
        {L"/m/noext", 1, "not supported file."},
        {wave, 1, "not supported file."},
        {refused, 1, "can not open file."},
        {(folder / "missing.bmp").wstring(), 1, "can not open file."},
        {wave, 2, "can not open file."},
        {L"/m/a.aud", 1, "file is no video."},
        {L"/m/a.vid", 2, "file is no audio."},
        {L":c/m/a.vid", 1, "invalid track index."},
        {L":", 1, "invalid track index."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.name));
        const std::string expected = std::string(c.message) + "\n\n[Note]\n" + System::wideToUtf8(c.name)
                                     + "\n\n[Place]\nPlugin::InputService::openFile()";
        EXPECT_EQ(TestSupport::messageOf([&] { service.openFile(c.name, c.type); }), expected);
        EXPECT_EQ(service.getInputFile(c.name, c.type), nullptr);
    }
    EXPECT_EQ(service.getInputFile(L"", 1), nullptr);
}

TEST_F(InputServiceTest, BmpGoesToTheUncompressedReaderFirstAndOtherHeadersToTheWicReader)
{
    Cache::CacheService buffers;
    Plugin::InputService service;
    service.updateExtTypeList();
    // Both readers are listed for bmp and are tried in that order. The first takes the 40-byte
    // header; it refuses the 124-byte one below, and the refusal passes the file on instead of
    // ending in an error.
    const auto plain = service.openFile(write("plain.bmp", bmpBytes(40)), 1);
    EXPECT_EQ(plain->plugin->name, L"Uncompressed Image File Reader");
    const auto v5 = service.openFile(write("v5.bmp", bmpBytes(124)), 1);
    EXPECT_EQ(v5->plugin->name, L"WIC image file reader");
    EXPECT_EQ(v5->pixelFormat, 28);
    EXPECT_EQ(v5->width, 2);
    EXPECT_EQ(v5->height, 1);
}

TEST_F(InputServiceTest, AFileDropHandlerAheadOfAReaderKeepsItOutOfEveryMap)
{
    const std::wstring text = L"T (*.txt)\0*.txt\0\0"s;
    {
        Plugin::InputService service;
        auto drop = addReader(service, L"drop", text, Plugin::InputPlugin::FileDrop);
        auto reader = addReader(service, L"reader", text, 3);
        // Lower numbers come first, so the drop handler is met before the reader, and both before
        // the built-in readers at 0 to 3. The values count when updateExtTypeList runs, so they
        // are set before it.
        drop->priority = -2;
        reader->priority = -1;
        service.updateExtTypeList();
        EXPECT_EQ(readerNames(service.getFileDropMap().at(L"txt")), L"drop;");
        EXPECT_EQ(service.getVideoMap().count(L"txt"), 0u);
        EXPECT_EQ(service.getAudioMap().count(L"txt"), 0u);
        EXPECT_EQ(service.getVideoFilter().find(L"*.txt"), std::wstring::npos);
    }
    {
        Plugin::InputService service;
        auto drop = addReader(service, L"drop", text, Plugin::InputPlugin::FileDrop);
        auto reader = addReader(service, L"reader", text, 3);
        // Now the reader is met first and keeps its places in the video and audio maps; the
        // handler that comes later still gets the drop map.
        drop->priority = 9;
        reader->priority = -1;
        service.updateExtTypeList();
        EXPECT_EQ(readerNames(service.getVideoMap().at(L"txt")), L"reader;");
        EXPECT_EQ(readerNames(service.getAudioMap().at(L"txt")), L"reader;");
        EXPECT_EQ(readerNames(service.getFileDropMap().at(L"txt")), L"drop;");
    }
}

TEST_F(InputServiceTest, ExtensionOverrideServesExactlyItsListAndTheFilterListStoresNone)
{
    Plugin::InputService service;
    auto reader = addReader(service, L"reader", L"M (*.avi)\0*.avi\0\0"s, 1);
    reader->setExtensionList(L"mp4,mov");
    EXPECT_EQ(reader->ext, L"mp4,mov");
    service.updateExtTypeList();
    EXPECT_EQ(readerNames(service.getVideoMap().at(L"mp4")), L"reader;");
    EXPECT_EQ(readerNames(service.getVideoMap().at(L"mov")), L"reader;");
    // A built-in reader serves avi as well, so the entry may exist. What counts is that this
    // reader is gone from it, as its list replaces the filter's extension and does not add to it.
    const auto avi = service.getVideoMap().find(L"avi");
    EXPECT_TRUE(avi == service.getVideoMap().end() || readerNames(avi->second).find(L"reader;") == std::wstring::npos);
    // This equals the filter's own list, so nothing is stored; getExtensionList then answers from
    // the filter.
    reader->setExtensionList(L"avi");
    EXPECT_EQ(reader->ext, L"");
    reader->setExtensionList(L"");
    EXPECT_EQ(reader->ext, L"");
    EXPECT_EQ(reader->getExtensionList(), std::vector<std::wstring>{L"avi"});
}

TEST_F(InputServiceTest, TrackPrefixOpensThatTrack)
{
    Plugin::InputService service;
    auto reader = addReader(service, L"reader", L"M (*.mtk)\0*.mtk\0\0"s, 1);
    service.updateExtTypeList();
    // The prefix ":3" is cut off before the reader is called: it gets track 3 and the plain path.
    // MakeMultiTrackFileName builds the same form, leaves the name bare for track 0 and refuses
    // 51.
    EXPECT_NE(service.openFile(L":3/m/a.mtk", 1), nullptr);
    EXPECT_EQ(reader->lastTrack, 3);
    EXPECT_EQ(reader->opens[L"/m/a.mtk"], 1);
    EXPECT_EQ(Plugin::InputService::MakeMultiTrackFileName(L"/m/a.mtk", 3), L":3/m/a.mtk");
    EXPECT_EQ(Plugin::InputService::MakeMultiTrackFileName(L"/m/a.mtk", 0), L"/m/a.mtk");
    EXPECT_EQ(TestSupport::messageOf([] { Plugin::InputService::MakeMultiTrackFileName(L"/m/a.mtk", 51); }),
              "invalid track index\n\n[Place]\nPlugin::InputService::MakeMultiTrackFileName()");
}

TEST_F(InputServiceTest, CacheEvictsTheLeastRecentlyUsedMovieAndReopensStillImages)
{
    Plugin::InputService service;
    // The frame count parts the two readers: files of 300 frames are kept in the cache, while
    // files of a single frame are opened anew for each request.
    auto movies = addReader(service, L"movies", L"M (*.mov)\0*.mov\0\0"s, 1, 1, 300);
    auto stills = addReader(service, L"stills", L"S (*.stl)\0*.stl\0\0"s, 1, 1, 1);
    service.updateExtTypeList();
    for (int i = 0; i < 20; ++i) {
        ASSERT_NE(service.getInputFile(L"/m/" + std::to_wstring(i) + L".mov", 1), nullptr);
    }
    // 0 becomes the most recent, so 1 is the one the 21st file evicts.
    service.getInputFile(L"/m/0.mov", 1);
    // The cache holds 20 files by default, so this one pushes out 1. File 0 is then still a hit
    // with one open, and 1 has to be opened a second time.
    service.getInputFile(L"/m/20.mov", 1);
    EXPECT_EQ(service.cachedFileCount(), 20u);
    service.getInputFile(L"/m/0.mov", 1);
    service.getInputFile(L"/m/1.mov", 1);
    EXPECT_EQ(movies->opens[L"/m/0.mov"], 1);
    EXPECT_EQ(movies->opens[L"/m/1.mov"], 2);
    EXPECT_EQ(movies->opens[L"/m/20.mov"], 1);

    service.getInputFile(L"/m/a.stl", 1);
    service.getInputFile(L"/m/a.stl", 1);
    EXPECT_EQ(stills->opens[L"/m/a.stl"], 2);

    // A lower limit takes effect at once, without waiting for the next open: 20 files become 5.
    service.setFileHandleMax(5);
    EXPECT_EQ(service.cachedFileCount(), 5u);
    service.clearInputFileCache();
    EXPECT_EQ(service.cachedFileCount(), 0u);
}

TEST_F(InputServiceTest, AMissingStreamCachesNothing)
{
    Plugin::InputService service;
    auto reader = addReader(service, L"reader", L"M (*.vda)\0*.vda\0\0"s, 3, Plugin::InputFile::HasVideo, 300);
    service.updateExtTypeList();
    // The reader is listed for audio, so the file is opened, found to have no audio and dropped.
    // That is the first of the two opens counted below.
    EXPECT_EQ(service.getInputFile(L"/m/a.vda", 2), nullptr);
    EXPECT_NE(service.getInputFile(L"/m/a.vda", 1), nullptr);
    // Opened again: the refused call kept nothing.
    EXPECT_EQ(reader->opens[L"/m/a.vda"], 2);
    // Now cached: the type is not part of the key, and the missing stream still gives empty.
    EXPECT_EQ(service.getInputFile(L"/m/a.vda", 2), nullptr);
    EXPECT_NE(service.getInputFileAnyType(L"/m/a.vda"), nullptr);
    EXPECT_EQ(reader->opens[L"/m/a.vda"], 2);
}

// At 30000/1001 frames a second, 1.0 s is frame 29.97 and is cut to 29, and 100 s would be frame
// 2997 and is held at 99, the last of 100. The start time of frame 7 must give 7, not 6, though it
// is not exact in binary. A bare file has no reading of its own, so both read calls throw.
TEST(InputFileTest, TimeToFrameClampsToTheFrames)
{
    Plugin::InputFile file;
    file.rate = 30000;
    file.scale = 1001;
    file.frameCount = 100;
    const struct {
        double seconds;
        std::int32_t frame;
    } cases[] = {{0.0, 0}, {-1.0, 0}, {1001.0 / 30000.0 * 7, 7}, {1.0, 29}, {100.0, 99}};
    for (const auto& c : cases) {
        EXPECT_EQ(file.timeToFrame(c.seconds), c.frame) << c.seconds;
    }
    EXPECT_EQ(TestSupport::messageOf([&] { file.readVideo(0); }),
              "not implement.\n\n[Place]\nPlugin::InputFile::readVideo()");
    EXPECT_EQ(TestSupport::messageOf([&] { file.readAudio(0); }),
              "not implement.\n\n[Place]\nPlugin::InputFile::readAudio()");
}

}  // namespace
