/*
 * Compiles the pixel and compute shaders that a script carries in its --[[ ]] comment blocks, and
 * finds them by name. A lookup on a resource that has no table yet first scans the script text;
 * the table then hangs on the resource and serves later lookups of either kind. Both kinds share
 * one set of names, so the wanted type is checked at lookup. The scan stops at the first block
 * that fails to compile, and the blocks before it stay usable.
 */
#include "effect/script/ScriptShaderTable.h"

#include <cstring>
#include <exception>
#include <string_view>

#include "core/Log.h"
#include "core/Text.h"
#include "effect/script/ScriptEffect.h"
#include "media/ComputeShader.h"
#include "media/Direct3DService.h"
#include "media/PixelShader.h"
#include "platform/gpu/ContextScope.h"

namespace Effect {

namespace {

constexpr std::string_view kPixelWord = "pixelshader";
constexpr std::string_view kComputeWord = "computeshader";

bool isControl(char c)
{
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and would
    // count as control characters.
    return static_cast<unsigned char>(c) < 0x20;
}

// Reads a name from `at`: blanks before it are skipped, blanks after it dropped;
// it ends at ':' or at any control character.
std::string readName(std::string_view text, std::size_t& at)
{
    while (at < text.size() && text[at] == ' ') {
        ++at;
    }
    const std::size_t start = at;
    // Stops on the ending character without consuming it, so the caller can tell ':' from a line
    // end.
    while (at < text.size() && text[at] != ':' && !isControl(text[at])) {
        ++at;
    }
    std::size_t end = at;
    while (end > start && text[end - 1] == ' ') {
        --end;
    }
    return std::string(text.substr(start, end - start));
}

std::size_t nextLine(std::string_view text, std::size_t at)
{
    while (at < text.size() && text[at] != '\r' && text[at] != '\n') {
        ++at;
    }
    // Two separate checks take CR LF as one line end. At the end of the text the result is
    // text.size(), which ends the scan loop.
    if (at < text.size() && text[at] == '\r') {
        ++at;
    }
    if (at < text.size() && text[at] == '\n') {
        ++at;
    }
    return at;
}

// Line ends before `at`, as nextLine counts them: CR LF, LF or a lone CR.
std::size_t linesBefore(std::string_view text, std::size_t at)
{
    std::size_t lines = 0;
    for (std::size_t i = 0; i < at; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++lines;
        }
    }
    return lines;
}

std::unique_ptr<Media::ShaderBase> compileBlock(bool pixel, const std::string& sourceName, const std::string& source,
                                                const std::string& name)
{
    // Held until return, so construction and compile both run inside it, also when compile throws.
    Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
    if (pixel) {
        auto shader = std::make_unique<Media::PixelShader>();
        shader->compile(sourceName.c_str(), source.c_str(), name.c_str());
        return shader;
    }
    auto shader = std::make_unique<Media::ComputeShader>();
    shader->compile(sourceName.c_str(), source.c_str(), name.c_str());
    return shader;
}

template <class Shader>
Shader* findShader(ScriptResource& resource, const std::string& name)
{
    // createShaderList attaches its table before parsing, so one pass is enough even for a script
    // without shader blocks.
    while (!resource.shaders) {
        createShaderList(resource);
    }
    auto found = resource.shaders->shaders.find(name);
    // Null means an unknown name or a shader of the other kind. The table keeps ownership of the
    // result.
    return found != resource.shaders->shaders.end() ? dynamic_cast<Shader*>(found->second.get()) : nullptr;
}

}  // namespace

void createShaderList(ScriptResource& resource)
{
    const std::string base = System::wideToUtf8(resource.folder + L"/" + resource.name);
    auto table = std::make_shared<ScriptShaderTable>();
    // Attached before the scan, so a failed compile leaves a partial table, not null, and lookups
    // don't compile again.
    resource.shaders = table;
    const std::string_view text = resource.text;
    std::size_t line = 0;
    while (line < text.size()) {
        const std::string_view rest = text.substr(line);
        const bool opens = rest.substr(0, 4) == "--[[";
        // substr throws if it starts past the end; opens guarantees four characters, so it must be
        // tested first.
        const bool pixel = opens && rest.substr(4, kPixelWord.size()) == kPixelWord;
        const bool compute = opens && rest.substr(4, kComputeWord.size()) == kComputeWord;
        if (!pixel && !compute) {
            line = nextLine(text, line);
            continue;
        }
        std::size_t at = line + 4;
        const std::size_t wordEnd = at + (pixel ? kPixelWord.size() : kComputeWord.size());
        // With '@' the name follows it: "--[[pixelshader@blur:" gives "blur". Without it the
        // keyword is part of the name: "--[[pixelshader:" gives "pixelshader".
        if (wordEnd < text.size() && text[wordEnd] == '@') {
            at = wordEnd + 1;
        }
        const std::string name = readName(text, at);
        if (at < text.size() && text[at] == ':') {
            ++at;
        }
        // The first "]]" after the header ends the block; an unclosed block ends the scan.
        const std::size_t close = text.find("]]", at);
        if (close == std::string_view::npos) {
            break;
        }
        // Empty lines ahead of the block's text make the compiler's line numbers the script's own.
        const std::string source = std::string(linesBefore(text, at), '\n') + std::string(text.substr(at, close - at));
        try {
            std::unique_ptr<Media::ShaderBase> shader = compileBlock(pixel, base + "." + name, source, name);
            // A later block of a name already taken is dropped; the first stays in force.
            table->shaders.emplace(name, std::move(shader));
        } catch (const std::exception& e) {
            System::Log::warn("Effect::ScriptEffect::CommonResource::createShaderList",
                              "script shader load faild [%s]\n%s", System::wideToUtf8(resource.name).c_str(),
                              e.what());
            break;
        }
        // Resumes on the line after the closing "]]", so a block must open at the start of a line.
        line = nextLine(text, close);
    }
}

Media::PixelShader* findPixelShader(ScriptResource& resource, const std::string& name)
{
    return findShader<Media::PixelShader>(resource, name);
}

Media::ComputeShader* findComputeShader(ScriptResource& resource, const std::string& name)
{
    return findShader<Media::ComputeShader>(resource, name);
}

}  // namespace Effect
