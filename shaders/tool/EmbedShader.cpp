// Build-time helper for the built-in shaders.
//   prepare <in.hlsl> <out.hlsl>: the text glslangValidator can parse
//   checklog <glslangValidator output>: fails on a warning
//   embed <out.cpp> (<name> <stage> <source.hlsl> <compiled.spv>)...: blobs with their signature
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gpu/shader/HlslCompiler.h"

namespace {

// Binary mode keeps the bytes as they are, which matters because the SPIR-V file goes through here
// too; a file that cannot be opened reads as empty text.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Returns 0 on success, 1 when a shader or a log is refused and 2 on wrong usage, so the build can
// stop on a nonzero status.
int main(int argc, char** argv)
{
    using namespace Platform::Gpu::Shader;
    if (argc == 4 && std::string(argv[1]) == "prepare") {
        std::vector<std::uint32_t> slots;
        // The temporary stream flushes and closes at the end of the statement.
        std::ofstream(argv[3], std::ios::binary) << replaceRasterizerOrdered(readText(argv[2]), slots);
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "checklog") {
        // A warning fails the compile, as it does at run time.
        const std::string log = readText(argv[2]);
        if (log.find("WARNING:") != std::string::npos || log.find("ERROR:") != std::string::npos) {
            std::fprintf(stderr, "%s", log.c_str());
            return 1;
        }
        return 0;
    }
    // After the output path the arguments come in fours: two shaders make argc 3 + 2 * 4 = 11.
    if (argc < 3 || std::string(argv[1]) != "embed" || (argc - 3) % 4 != 0) {
        std::fprintf(stderr, "usage: qv-shader-embed prepare|embed ...\n");
        return 2;
    }
    // Collected in memory and written last, so a shader that fails leaves the output file as it
    // was.
    std::ostringstream out;
    out << "// Generated from shaders/*.hlsl at build time.\n#include \"shaders/BuiltinShader.h\"\n\n"
           "namespace Shaders {\n\nnamespace {\n\n";
    std::vector<std::string> names;
    for (int i = 3; i < argc; i += 4) {
        const std::string name = argv[i];
        Stage stage = Stage::Pixel;
        // The stage argument is the profile's prefix: "ps" becomes "ps_5_0".
        if (!stageOfProfile(std::string(argv[i + 1]) + "_5_0", stage)) {
            std::fprintf(stderr, "%s: unknown stage %s\n", name.c_str(), argv[i + 1]);
            return 1;
        }
        const std::string spvBytes = readText(argv[i + 3]);
        std::vector<std::uint32_t> spirv(spvBytes.size() / 4);
        // SPIR-V is a stream of 32-bit words; copying spirv.size() * 4 bytes rather than all of
        // spvBytes stays within the vector when the length is no multiple of 4: 10 bytes fill 2
        // words.
        std::copy(spvBytes.begin(), spvBytes.begin() + static_cast<std::ptrdiff_t>(spirv.size() * 4),
                  reinterpret_cast<char*>(spirv.data()));
        std::vector<std::uint8_t> blob;
        std::string messages;
        if (!blobFromSpirv(argv[i + 2], readText(argv[i + 2]), "main", stage, spirv, blob, messages)) {
            std::fprintf(stderr, "%s: %s\n", argv[i + 2], messages.c_str());
            return 1;
        }
        // The name becomes part of a C++ identifier, so it may hold only characters valid there
        // and must not repeat.
        out << "const unsigned char k_" << name << "[] = {";
        for (std::size_t b = 0; b < blob.size(); ++b) {
            // Without the cast a byte would be printed as a character instead of a number.
            out << (b % 24 == 0 ? "\n    " : "") << static_cast<unsigned>(blob[b]) << ",";
        }
        out << "\n};\n\n";
        names.push_back(name);
    }
    out << "const BuiltinShader kShaders[] = {\n";
    for (const auto& name : names) {
        out << "    {\"" << name << "\", k_" << name << ", sizeof(k_" << name << ")},\n";
    }
    out << "};\n\n}  // namespace\n\nconst BuiltinShader* findBuiltinShader(const char* name)\n{\n"
           "    for (const auto& shader : kShaders) {\n"
           "        if (std::string_view(shader.name) == name) {\n            return &shader;\n        }\n    }\n"
           "    return nullptr;\n}\n\n}  // namespace Shaders\n";
    std::ofstream(argv[2], std::ios::binary) << out.str();
    return 0;
}
