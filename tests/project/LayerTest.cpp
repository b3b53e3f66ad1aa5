/*
 * Checks when a layer counts as changed and how it is stored in an INI section. A plain and a
 * fully set layer are saved, the bytes are compared with the expected text, and the file is read
 * back through the program's own reader. QV_TEST_TMP must name a writable directory.
 */
#include "project/Layer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/IniFile.h"
#include "core/Text.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path)
{
    // Binary mode keeps the CR LF line ends that the expected text contains.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Layer, ChangedLayers)
{
    Edit::Layer layer(3);
    EXPECT_EQ(layer.index, 3);
    EXPECT_FALSE(layer.isChanged());
    // Writing the default value is no change; isChanged goes by the values, not by whether a field
    // was assigned.
    layer.volume = 100.0f;
    EXPECT_FALSE(layer.isChanged());
    layer.volume = 99.5f;
    EXPECT_TRUE(layer.isChanged());
}

TEST(Layer, SectionRoundTrip)
{
    const fs::path path = fs::path(std::getenv("QV_TEST_TMP")) / "layers.ini";
    Edit::Layer plain(0);
    Edit::Layer full(4);
    full.name = L"背景";
    full.lock = true;
    full.hide = true;
    full.x = -12;
    full.y = 7;
    // 99.5 and -0.25 have exact binary forms, so the comparisons after reading can ask for
    // equality.
    full.volume = 99.5f;
    full.balance = -0.25f;
    {
        // The block ends the writer's life after finish, before the file is opened for reading.
        System::IniFile::Save writer(System::utf8ToWide(path.string()));
        writer.writeSection("layer.0");
        // Fields at their defaults are left out, and so is scene 0.
        plain.save(writer, 0, 0);
        writer.writeSection("layer.1");
        full.save(writer, 2, 4);
        writer.finish();
    }
    EXPECT_EQ(readAll(path), "[layer.0]\r\nlayer=0\r\n"
                             "[layer.1]\r\nlayer=4\r\nscene=2\r\nname=背景\r\nlock=1\r\nhide=1\r\nx=-12\r\ny=7\r\n"
                             "volume=99.500000\r\nbalance=-0.250000\r\n");

    System::IniFile file;
    file.loadFile(System::utf8ToWide(path.string()));
    Edit::Layer read(4);
    read.load(file.getSection("layer.1"));
    EXPECT_EQ(read.name, full.name);
    EXPECT_TRUE(read.lock);
    EXPECT_TRUE(read.hide);
    EXPECT_EQ(read.x, -12);
    EXPECT_EQ(read.y, 7);
    EXPECT_EQ(read.volume, 99.5f);
    EXPECT_EQ(read.balance, -0.25f);
    EXPECT_EQ(read.index, 4);

    // Missing keys take the defaults.
    read.load(file.getSection("layer.0"));
    // This section holds just the layer number, so load must reset the name, flags and other
    // values left from the first load.
    EXPECT_FALSE(read.isChanged());
}

}  // namespace
