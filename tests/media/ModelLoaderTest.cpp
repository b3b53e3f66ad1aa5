// The Wavefront reader: small OBJ and MTL texts written to a folder, read into
// meshes or refused with the error text of the place that refused them.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "MessageOf.h"
#include "core/LogCapture.h"
#include "core/ScopedHooks.h"
#include "core/Text.h"
#include "media/MediaHooks.h"
#include "media/ModelBuffer.h"
#include "media/ModelLoaderObj.h"

namespace {

namespace fs = std::filesystem;

using Vertex = std::array<float, 8>;

// One expected mesh. The defaults describe a mesh without a material, grey at full opacity and
// untextured, so a case spells out colour and texture only where a material sets them.
struct MeshWant {
    // Every vertex in order: position, u, v, normal.
    std::vector<Vertex> vertices;
    std::array<float, 4> colour{0.5f, 0.5f, 0.5f, 1.0f};
    // The file name within the folder; empty for untextured.
    std::string texture = {};
};

// One row of the table below. An empty error means that the load must succeed and meshes is
// compared; otherwise meshes stays empty and is not looked at. The rows are initialised by
// position, so a new field belongs at the end, with a default.
struct Case {
    const char* name;
    std::string obj;
    // Further files of the folder: name (UTF-8, or raw bytes) and content.
    std::map<std::string, std::string> files;
    // Passed on to the loader; the expected vertices then come from converted(), with each group
    // listed backwards.
    bool convert = false;
    // Either the meshes or the error text.
    std::vector<MeshWant> meshes;
    std::string error = {};
    // Part of a log line that must appear, "TYPE|source|message".
    std::string logged = {};
};

// A vertex of the common fixture below, as the file's corner p/t/n reads it.
const char* const kBasic = "v 1 2 3\nv 4 5 6\nv 7 8 9\nv 10 11 12\n"
                           "vt 0.25 0.75\nvt 0.5 0.125\n"
                           "vn 0 1 0\nvn 0 0 1\n";

// Expected vertex for the corner p/t/n over kBasic, with one-based indices as in the OBJ text. The
// loader negates y of positions and normals, so the tables hold it already negated: at(2, 1, 1) is
// {4, -5, 6, 0.25, 0.75, 0, -1, 0}. A t of 0 or less means no texture and gives u and v of 0. The
// tables are indexed unchecked, so p must be 1 to 4 and n 1 or 2.
Vertex at(int p, int t, int n)
{
    const float positions[4][3] = {{1, -2, 3}, {4, -5, 6}, {7, -8, 9}, {10, -11, 12}};
    const float textures[2][2] = {{0.25f, 0.75f}, {0.5f, 0.125f}};
    const float normals[2][3] = {{0, -1, 0}, {0, 0, 1}};
    const float* pp = positions[p - 1];
    const float u = t > 0 ? textures[t - 1][0] : 0.0f;
    const float v = t > 0 ? textures[t - 1][1] : 0.0f;
    const float* nn = normals[n - 1];
    return {pp[0], pp[1], pp[2], u, v, nn[0], nn[1], nn[2]};
}

// The same with the coordinate conversion.
Vertex converted(int p, int t, int n)
{
    // For converted(1, 1, 1) z becomes -3 and v becomes 1 - 0.75 = 0.25. A corner without texture
    // ends with v 1, because the flip applies to the default 0 too. A normal z of 0 turns into -0,
    // which still compares equal to 0.
    Vertex v = at(p, t, n);
    v[2] = -v[2];
    v[4] = 1.0f - v[4];
    v[7] = -v[7];
    return v;
}

// Tail of an expected message, naming the loader method that refused the input.
std::string place(const char* function)
{
    return std::string("\n\n[Place]\nMedia::ModelLoaderObj::") + function + "()";
}

// Message with a note between text and place. For a bad index the note holds the zero-based value,
// the file's index minus one: 0 is reported as -1, -1 as -2 and 5 as 4.
std::string noted(const char* message, const std::string& note, const char* function = "loadFromFile")
{
    return std::string(message) + "\n\n[Note]\n" + note + place(function);
}

std::string unnoted(const char* message, const char* function = "loadFromFile")
{
    return message + place(function);
}

// Gives each test an empty folder for its models and fixes which texture extensions count as
// readable, so that the results do not depend on real video readers.
class ModelLoaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side out of each other's folder;
        // the removal clears what an earlier run with the same id may have left.
        folder = fs::path(testing::TempDir()) / ("model_loader_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Extensions arrive without the dot and must match exactly, so t.tga is turned down, and
        // so is a name whose extension is png followed by two spaces.
        hooks->hasVideoExtension = [](const std::wstring& extension) {
            return extension == L"png" || extension == L"bmp";
        };
    }
    void TearDown() override { fs::remove_all(folder); }

    // Binary mode keeps carriage returns and raw bytes as given. Subfolders such as sub are made
    // first, since opening a stream does not create them. The stream is a temporary, so the file
    // is closed and complete before a loader opens it.
    void write(const std::string& name, const std::string& text) const
    {
        const fs::path path = folder / fs::u8path(name);
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    std::wstring pathOf(const std::string& name) const { return System::utf8ToWide((folder / name).string()); }

    fs::path folder;
    System::ScopedHooks<Media::MediaHooks> hooks{Media::mediaHooks()};
};

// Compares meshes and vertices in order. A failed ASSERT leaves only this function, so the calling
// loop still goes on with its next row.
void expectMeshes(const Media::ModelBuffer& model, const std::vector<MeshWant>& want, const std::wstring& folder)
{
    // Both counts are checked before want is indexed, so a mismatch stops here instead of reading
    // past the end.
    ASSERT_EQ(model.meshes.size(), want.size());
    for (std::size_t m = 0; m < want.size(); ++m) {
        const auto& got = model.meshes[m];
        SCOPED_TRACE("mesh " + std::to_string(m));
        ASSERT_EQ(got.vertices.size(), want[m].vertices.size());
        for (std::size_t k = 0; k < got.vertices.size(); ++k) {
            const auto& v = got.vertices[k];
            const Vertex g{v.x, v.y, v.z, v.u, v.v, v.nx, v.ny, v.nz};
            // Needs no tolerance: the coordinates in the fixture are exact in binary, and 1 - 0.75
            // or 1 - 0.125 loses nothing.
            EXPECT_EQ(g, want[m].vertices[k]) << "vertex " << k;
        }
        EXPECT_EQ((std::array<float, 4>{got.red, got.green, got.blue, got.opacity}), want[m].colour);
        // A texture path is the model's folder, a slash and the name from the material, with
        // backslashes expected as slashes. Where no texture is wanted the path must be empty.
        EXPECT_EQ(got.texturePath, want[m].texture.empty() ? L"" : folder + L"/" + System::utf8ToWide(want[m].texture));
        EXPECT_EQ((std::array<float, 3>{got.scaleX, got.scaleY, got.scaleZ}), (std::array<float, 3>{100, 100, 100}));
    }
}

// For each row the files are written to an emptied folder and the model is loaded; then the meshes
// or the exact error text are compared, and the log line if the row names one.
TEST_F(ModelLoaderTest, TextsToMeshesOrErrors)
{
    // Ends inside the newmtl block, so text appended to it, such as "d 0.25", still belongs to
    // this material.
    const std::string red = "newmtl red\nKd 1 0 0\n";
    const std::string mtl = "mtllib m.mtl\n";
    // A quad gives the triangles 1 2 3 and 1 3 4; conversion reverses all six corners together
    // into 4 3 1 3 2 1, not each triangle in place. A mesh list of {{}} is one mesh without
    // vertices, while {} goes with an error. In the rows with a tab or a byte-order mark the
    // corners still come out as kBasic's first three, which shows that the spoiled line added no
    // position and shifted no index.
    const std::vector<Case> cases = {
        {"a triangle, positions with y negated", std::string(kBasic) + "f 1/1/1 2/2/1 3/1/2\n", {}, false,
         {{{at(1, 1, 1), at(2, 2, 1), at(3, 1, 2)}}}},
        {"converted: z, v and normal z mirrored, the group reversed", std::string(kBasic) + "f 1/1/1 2/2/1 3/1/2\n",
         {}, true, {{{converted(3, 1, 2), converted(2, 2, 1), converted(1, 1, 1)}}}},
        {"a quad is the fan 1 2 3, 1 3 4", std::string(kBasic) + "f 1//1 2//1 3//1 4//1\n", {}, false,
         {{{at(1, 0, 1), at(2, 0, 1), at(3, 0, 1), at(1, 0, 1), at(3, 0, 1), at(4, 0, 1)}}}},
        {"a converted quad reverses the whole group", std::string(kBasic) + "f 1//1 2//1 3//1 4//1\n", {}, true,
         {{{converted(4, 0, 1), converted(3, 0, 1), converted(1, 0, 1), converted(3, 0, 1), converted(2, 0, 1),
            converted(1, 0, 1)}}}},
        {"texture index 0 and negative ones read as (0, 0)", std::string(kBasic) + "f 1/0/1 2/-1/1 3/-7/1\n", {},
         false, {{{at(1, 0, 1), at(2, 0, 1), at(3, 0, 1)}}}},
        {"fields after the third are ignored", std::string(kBasic) + "f 1/1/1/9 2/1/1/x 3/1/1\n", {}, false,
         {{{at(1, 1, 1), at(2, 1, 1), at(3, 1, 1)}}}},
        {"faces of fewer than three corners add nothing but a group", std::string(kBasic) + "f 1//1 2//1\n", {},
         false, {{}}},
        {"a bare position carries no normal", std::string(kBasic) + "f 1 2 3\n", {}, false, {},
         "invalid stoi argument"},
        {"an empty position field", std::string(kBasic) + "f /1/1 2/1/1 3/1/1\n", {}, false, {},
         "invalid stoi argument"},
        {"an index beyond 32 bits", std::string(kBasic) + "f 1//1 2//1 99999999999//1\n", {}, false, {},
         "stoi argument out of range"},
        {"position index 0", std::string(kBasic) + "f 0//1 2//1 3//1\n", {}, false, {},
         noted("invalid vertex index", "-1"), "ERROR|Exception|invalid vertex index"},
        {"a relative position index", std::string(kBasic) + "f 1//1 -1//1 3//1\n", {}, false, {},
         noted("invalid vertex index", "-2")},
        {"a position past the end", std::string(kBasic) + "f 1//1 2//1 5//1\n", {}, false, {},
         noted("invalid vertex index", "4")},
        {"a relative normal index", std::string(kBasic) + "f 1//1 2//-1 3//1\n", {}, false, {},
         noted("invalid normal index", "-2")},
        {"a normal past the end", std::string(kBasic) + "f 1//1 2//3 3//1\n", {}, false, {},
         noted("invalid normal index", "2")},
        {"a texture past the end", std::string(kBasic) + "f 1/3/1 2/1/1 3/1/1\n", {}, false, {},
         noted("invalid texture index", "2")},
        {"a number that is none", "v 1 x 3\n", {}, false, {}, "invalid stof argument"},
        {"a number out of float range", "vn 1 1e60 3\n", {}, false, {}, "stof argument out of range"},
        {"a tab ends the parameters, the line is too short",
         "v 1 2\t3\n" + std::string(kBasic) + "f 1//1 2//1 3//1\n", {}, false,
         {{{at(1, 0, 1), at(2, 0, 1), at(3, 0, 1)}}}},
        {"keys this reader does not use are ignored",
         "# comment\no thing\ns 1\nl 1 2\n" + std::string(kBasic) + "f 1//1 2//1 3//1\nFoo bar\n", {}, false,
         {{{at(1, 0, 1), at(2, 0, 1), at(3, 0, 1)}}}},
        {"leading blanks and tabs, extra parameters, carriage returns",
         " \tv 1 2 3 9\r\nv 4 5 6\r\nv 7 8 9\r\nvn 0 1 0 5\r\nf 1//1 2//1 3//1\r\n", {}, false,
         {{{at(1, 0, 1), at(2, 0, 1), at(3, 0, 1)}}}},
        {"a byte-order mark hides the first line", "\xEF\xBB\xBFv 9 9 9\n" + std::string(kBasic) + "f 1//1 2//1 3//1\n",
         {}, false, {{{at(1, 0, 1), at(2, 0, 1), at(3, 0, 1)}}}},
        {"no group", std::string(kBasic), {}, false, {}, unnoted("no model object"), "ERROR|Exception|no model object in Media::ModelLoaderObj::loadFromFile()"},
        {"g starts a group only after corners",
         std::string(kBasic) + "g a\ng b\nf 1//1 2//1 3//1\ng c\nf 2//1 3//1 4//1\ng d\n", {}, false,
         {{{at(1, 0, 1), at(2, 0, 1), at(3, 0, 1)}}, {{at(2, 0, 1), at(3, 0, 1), at(4, 0, 1)}}, {}}},
        {"a material's colour and opacity",
         mtl + kBasic + "usemtl red\nf 1//1 2//1 3//1\n", {{"m.mtl", red + "d 0.25\n"}}, false,
         {{{at(1, 0, 1), at(2, 0, 1), at(3, 0, 1)}, {1, 0, 0, 0.25f}}}},
        {"Tr is one minus the opacity", mtl + kBasic + "usemtl red\nf 1//1 2//1 3//1\n",
         {{"m.mtl", red + "Tr 0.75 trailing\n"}}, false, {{{at(1, 0, 1), at(2, 0, 1), at(3, 0, 1)}, {1, 0, 0, 0.25f}}}},
        {"usemtl before mtllib", std::string(kBasic) + "usemtl red\nf 1//1 2//1 3//1\n" + mtl, {{"m.mtl", red}},
         false, {{{at(1, 0, 1), at(2, 0, 1), at(3, 0, 1)}, {1, 0, 0, 1}}}},
        {"a repeated newmtl keeps the earlier values", mtl + kBasic + "usemtl red\nf 1//1 2//1 3//1\n",
         {{"m.mtl", red + "d 0.5\nnewmtl other\nKd 0 1 0\nnewmtl red\nKd 0 0 1\n"}}, false,
         {{{at(1, 0, 1), at(2, 0, 1), at(3, 0, 1)}, {0, 0, 1, 0.5f}}}},
        {"usemtl switches the group once corners exist",
         mtl + kBasic + "usemtl red\nusemtl blue\nf 1//1 2//1 3//1\nusemtl red\nf 2//1 3//1 4//1\n",
         {{"m.mtl", red + "newmtl blue\nKd 0 0 1\n"}}, false,
         {{{at(1, 0, 1), at(2, 0, 1), at(3, 0, 1)}, {0, 0, 1, 1}}, {{at(2, 0, 1), at(3, 0, 1), at(4, 0, 1)}, {1, 0, 0, 1}}}},
        {"a textured group, then g without a material",
         mtl + kBasic + "usemtl tex\nf 1/1/1 2/2/1 3/1/1\ng next\nf 2//1 3//1 4//1\n",
         {{"m.mtl", "newmtl tex\nKd 0.2 0.4 0.6\nmap_Kd t.png\n"}, {"t.png", "x"}}, false,
         {{{at(1, 1, 1), at(2, 2, 1), at(3, 1, 1)}, {0.2f, 0.4f, 0.6f, 1}, "t.png"},
          {{at(2, 0, 1), at(3, 0, 1), at(4, 0, 1)}}}},
        {"map options are skipped before the name", mtl + kBasic + "usemtl tex\nf 1//1 2//1 3//1\n",
         {{"m.mtl", "newmtl tex\nmap_Kd -s 1 2 3 -o -0.5 t.png\n"}, {"t.png", "x"}}, false,
         {{{at(1, 0, 1), at(2, 0, 1), at(3, 0, 1)}, {0.5f, 0.5f, 0.5f, 1}, "t.png"}}},
        {"a texture name keeps its inner spaces", mtl + kBasic + "usemtl tex\nf 1//1 2//1 3//1\n",
         {{"m.mtl", "newmtl tex\nmap_Kd my tex.png\n"}, {"my tex.png", "x"}}, false,
         {{{at(1, 0, 1), at(2, 0, 1), at(3, 0, 1)}, {0.5f, 0.5f, 0.5f, 1}, "my tex.png"}}},
        // The extension then ends in spaces, which no reader takes.
        {"a texture name keeps its trailing spaces", mtl + kBasic + "usemtl tex\nf 1//1 2//1 3//1\n",
         {{"m.mtl", "newmtl tex\nmap_Kd my tex.png  \n"}, {"my tex.png  ", "x"}}, false,
         {{{at(1, 0, 1), at(2, 0, 1), at(3, 0, 1)}}}, "", "/my tex.png  "},
        {"a texture no video reader takes", mtl + kBasic + "usemtl tex\nf 1//1 2//1 3//1\n",
         {{"m.mtl", "newmtl tex\nmap_Kd t.tga\n"}, {"t.tga", "x"}}, false,
         {{{at(1, 0, 1), at(2, 0, 1), at(3, 0, 1)}}}, "", "WARN|Media::ModelLoaderObj::loadFromFile|map file not available : "},
        {"a missing texture file", mtl + kBasic + "usemtl tex\nf 1//1 2//1 3//1\n",
         {{"m.mtl", "newmtl tex\nmap_Kd gone.png\n"}}, false, {{{at(1, 0, 1), at(2, 0, 1), at(3, 0, 1)}}}, "",
         "WARN|Media::ModelLoaderObj::loadFromFile|map file not available : "},
        {"names with backslashes and in the Japanese code page",
         "mtllib sub\\\x83\x82\x83\x66\x83\x8B.mtl\n" + std::string(kBasic) + "usemtl tex\nf 1//1 2//1 3//1\n",
         {{"sub/モデル.mtl", "newmtl tex\nmap_Kd img\\\x89\xe6.png\n"}, {"img/画.png", "x"}}, false,
         // Textures are found beside the model, not beside the library.
         {{{at(1, 0, 1), at(2, 0, 1), at(3, 0, 1)}, {0.5f, 0.5f, 0.5f, 1}, "img/画.png"}}},
        {"the -clamp option", mtl + kBasic + "usemtl tex\nf 1//1 2//1 3//1\n",
         {{"m.mtl", "newmtl tex\nmap_Kd -clamp on t.png\n"}}, false, {},
         unnoted("invalid map option", "parseMaterialMapOption")},
        {"two library names on one line", "mtllib a.mtl b.mtl\n" + std::string(kBasic) + "f 1//1 2//1 3//1\n",
         {{"a.mtl", red}, {"b.mtl", red}}, false, {}, unnoted("mtllib file read failed", "parseMaterial")},
        {"Kd with two numbers", mtl + kBasic + "f 1//1 2//1 3//1\n", {{"m.mtl", "newmtl a\nKd 1 0\n"}}, false, {},
         unnoted("invalid Kd params", "parseMaterialK")},
        {"newmtl without a name", mtl + kBasic + "f 1//1 2//1 3//1\n", {{"m.mtl", "newmtl\n"}}, false, {},
         unnoted("invalid newmtl params", "parseMaterialNew")},
        {"Kd before any newmtl", mtl + kBasic + "f 1//1 2//1 3//1\n", {{"m.mtl", "Kd 1 0 0\n"}}, false, {},
         unnoted("invalid material", "getCurrentMaterial")},
        {"an opacity that is no number", mtl + kBasic + "f 1//1 2//1 3//1\n", {{"m.mtl", red + "d x\n"}}, false, {},
         "invalid stof argument"},
        {"a material no library defines", mtl + kBasic + "usemtl blue\nf 1//1 2//1 3//1\n", {{"m.mtl", red}}, false,
         {}, noted("invalid material", "blue")},
        {"ignored material keys", mtl + kBasic + "usemtl red\nf 1//1 2//1 3//1\n",
         {{"m.mtl", "# c\nKa 1 1 1\nillum 2\nNs 10\nmap_Ks x\n" + red}}, false,
         {{{at(1, 0, 1), at(2, 0, 1), at(3, 0, 1)}, {1, 0, 0, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files of an earlier row must not linger, or an old library or texture could answer for a
        // name that this row leaves missing.
        fs::remove_all(folder);
        fs::create_directories(folder);
        write("model.obj", c.obj);
        for (const auto& [name, text] : c.files) {
            write(name, text);
        }
        LogCapture log;
        Media::ModelLoaderObj loader;
        std::shared_ptr<Media::ModelBuffer> model;
        const std::string message =
            TestSupport::messageOf([&] { model = loader.loadFromFile(pathOf("model.obj"), c.convert); });
        if (!c.error.empty()) {
            EXPECT_EQ(message, c.error);
            // Through loadModelFile the same failure has to end in a null pointer, not in an
            // exception.
            EXPECT_EQ(Media::loadModelFile(pathOf("model.obj"), c.convert), nullptr);
        } else {
            // These two end the whole test when they fail, later rows included, because the model
            // is dereferenced next.
            ASSERT_EQ(message, "no error");
            ASSERT_NE(model, nullptr);
            expectMeshes(*model, c.meshes, System::utf8ToWide(folder.string()));
        }
        if (!c.logged.empty()) {
            // Searched for, not counted: a failing row loads the model twice, so its error line
            // may appear twice.
            EXPECT_TRUE(log.contains(c.logged)) << testing::PrintToString(log.texts());
        }
    }
}

// The extension decides, not the content: the same text loads under three spellings of the OBJ
// ending and gives null as file.txt. A missing file gives null as well, and its reason goes to the
// log.
TEST_F(ModelLoaderTest, LoadModelFileTakesObjInAnyCaseAndNothingElse)
{
    const std::string text = std::string(kBasic) + "f 1//1 2//1 3//1\n";
    for (const char* name : {"FILE.OBJ", "file.Obj", "file.obj"}) {
        write(name, text);
        const auto model = Media::loadModelFile(pathOf(name), false);
        ASSERT_NE(model, nullptr) << name;
        EXPECT_EQ(model->meshes.size(), 1u);
    }
    write("file.txt", text);
    EXPECT_EQ(Media::loadModelFile(pathOf("file.txt"), false), nullptr);
    LogCapture log;
    EXPECT_EQ(Media::loadModelFile(pathOf("gone.obj"), false), nullptr);
    EXPECT_EQ(log.count("ERROR|Exception|obj file read failed in Media::ModelLoaderObj::loadFromFile()"), 1)
        << testing::PrintToString(log.texts());
}

// An unusable texture costs a mesh its texture but does not fail the load. Both groups name the
// same material and each logs the warning, so the count follows the meshes, not the materials.
TEST_F(ModelLoaderTest, MissingTextureIsLoggedOncePerMeshWithItsPath)
{
    // usemtl is repeated after "g b" because a group begun by g starts without a material;
    // otherwise the second mesh would have no texture to miss.
    write("model.obj", "mtllib m.mtl\n" + std::string(kBasic) + "usemtl tex\nf 1//1 2//1 3//1\ng b\nusemtl tex\n"
                                                                "f 1//1 2//1 3//1\n");
    write("m.mtl", "newmtl tex\nmap_Kd t.png\n");
    LogCapture log;
    const auto model = Media::loadModelFile(pathOf("model.obj"), false);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->meshes.size(), 2u);
    EXPECT_TRUE(model->meshes[0].texturePath.empty());
    const std::string line = "WARN|Media::ModelLoaderObj::loadFromFile|map file not available : " +
                             (folder / "t.png").string();
    EXPECT_EQ(log.count(line), 2) << testing::PrintToString(log.texts());
}

// The size is a sum over all meshes: the quad becomes two triangles with 6 vertices and the second
// group adds 3, so 9 vertices in bytes.
TEST_F(ModelLoaderTest, ByteSizeCountsEveryMeshVertex)
{
    write("model.obj", std::string(kBasic) + "f 1//1 2//1 3//1 4//1\ng b\nf 1//1 2//1 3//1\n");
    const auto model = Media::loadModelFile(pathOf("model.obj"), false);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getByteSize(), (6u + 3u) * sizeof(Media::ModelVertex));
}

// Each library is read once per load however often the model names it, and
// again by the next load; what the libraries define is the same.
TEST_F(ModelLoaderTest, EachLibraryIsReadOncePerLoad)
{
    // Names each library 200 times, b.mtl by way of a detour through sub.
    std::string obj;
    for (int i = 0; i < 200; ++i) {
        obj += "mtllib a.mtl\nmtllib sub/../b.mtl\n";
    }
    write("model.obj", obj + kBasic + "usemtl red\nf 1//1 2//1 3//1\ng b\nusemtl blue\nf 1//1 2//1 3//1\n");
    write("a.mtl", "newmtl red\nKd 1 0 0\n");
    write("b.mtl", "newmtl blue\nKd 0 0 1\n");
    // Written only so that the folder sub exists; on POSIX systems sub/.. does not resolve without
    // it.
    write("sub/keep", "");
    Media::ModelLoaderObj loader;
    std::map<std::wstring, int> reads;
    // Wraps the loader's own reader with a counter. The capture copies the old function before the
    // assignment replaces it, so the call inside reaches the real reader and not this lambda
    // again. Counting by bare file name leaves the detour through sub out of the key.
    loader.readSource = [&reads, read = loader.readSource](const std::wstring& path, std::string& bytes) {
        ++reads[fs::path(path).filename().wstring()];
        return read(path, bytes);
    };
    // The same loader runs twice and the counts carry on, so each file stands at 1 after the first
    // load and at 2 after the second; a library remembered from the first load would stay at 1.
    for (int load = 1; load <= 2; ++load) {
        const auto model = loader.loadFromFile(pathOf("model.obj"), false);
        ASSERT_EQ(model->meshes.size(), 2u);
        // Red is defined only in a.mtl and blue only in b.mtl, so passing over the repeated lines
        // must not lose either library.
        EXPECT_EQ(model->meshes[0].red, 1.0f);
        EXPECT_EQ(model->meshes[1].blue, 1.0f);
        // Comparing the whole map also rules out reads under any other file name.
        EXPECT_EQ(reads, (std::map<std::wstring, int>{{L"model.obj", load}, {L"a.mtl", load}, {L"b.mtl", load}}));
    }
}

}  // namespace
