/*
 * Turns HLSL text into a blob of reflection and SPIR-V with glslang. compileHlsl rewrites the
 * ordered textures, parses, links and generates SPIR-V, then passes the unchanged text on to
 * blobFromSpirv, which also serves SPIR-V built elsewhere. That second step preprocesses the text
 * again to read the input signature, takes the bindings from the SPIR-V and packs both. The two
 * passes configure their shader through setUp, so they see the same environment and includes.
 * Failures return false with the reason in `messages`.
 */
#include "platform/gpu/shader/HlslCompiler.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>

#include "platform/gpu/shader/Signature.h"

namespace Platform::Gpu::Shader {

namespace {

// The same environment as the build-time compiler: Vulkan-flavoured SPIR-V 1.0,
// HLSL packing offsets and semantic names kept in the module.
constexpr auto kMessages = static_cast<EShMessages>(EShMsgReadHlsl | EShMsgSpvRules | EShMsgVulkanRules
                                                    | EShMsgHlslOffsets);

// glslang needs its process-wide setup before the first TShader is built, so the functions here
// that create one call this first. The once_flag makes repeated and concurrent calls harmless.
void initializeOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

EShLanguage languageOf(Stage stage)
{
    switch (stage) {
    case Stage::Vertex: return EShLangVertex;
    case Stage::Compute: return EShLangCompute;
    case Stage::Pixel: break;
    }
    // Pixel leaves the switch and lands here, which also gives the function a return value after
    // the switch.
    return EShLangFragment;
}

// Resolves #include for glslang from the file system. Each result owns a heap string through
// userData, and glslang gives the result back to releaseInclude when it is done with it.
class Includer final : public glslang::TShader::Includer {
public:
    IncludeResult* includeLocal(const char* header, const char* includer, size_t) override
    {
        // The header is looked up beside the file that includes it: "lib/b.hlsli" named in
        // "shaders/a.hlsl" opens "shaders/lib/b.hlsli".
        return open(std::filesystem::path(includer).parent_path() / header);
    }
    IncludeResult* includeSystem(const char* header, const char* includer, size_t) override
    {
        return includeLocal(header, includer, 0);
    }
    void releaseInclude(IncludeResult* result) override
    {
        // glslang may hand back the null that open returned. The string goes first because its
        // pointer is kept in the result.
        if (result) {
            delete static_cast<std::string*>(result->userData);
            delete result;
        }
    }

private:
    IncludeResult* open(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            // Null tells glslang that the header was not found.
            return nullptr;
        }
        std::ostringstream data;
        data << in.rdbuf();
        auto* text = new std::string(data.str());
        // The result only points at the characters, so the string must live as long as it does and
        // travels along as userData. The full path becomes the header's name, which lets its own
        // includes resolve relative to it.
        return new IncludeResult(path.string(), text->data(), text->size(), text);
    }
};

// glslang keeps the addresses of textPtr and namePtr rather than copying the strings. That is why
// the caller supplies both pointers, and why they, `text` and `sourceName` must outlive the
// shader's parse or preprocess.
void setUp(glslang::TShader& shader, const std::string& sourceName, const std::string& text,
           const std::string& entry, Stage stage, const char*& textPtr, const char*& namePtr)
{
    const EShLanguage lang = languageOf(stage);
    textPtr = text.c_str();
    namePtr = sourceName.c_str();
    shader.setStringsWithLengthsAndNames(&textPtr, nullptr, &namePtr, 1);
    shader.setEntryPoint(entry.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, lang, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setEnvTargetHlslFunctionality1();
}

// Parsing and linking succeed despite warnings, so the log text is the only sign of them.
bool hasWarning(const std::string& log)
{
    return log.find("WARNING:") != std::string::npos;
}

// Runs only the preprocessor, so that parseInputSignature sees macros expanded and structs from
// headers in place. `text` must already be free of the ordered texture kind.
bool signatureOf(const std::string& sourceName, const std::string& text, const std::string& entry, Stage stage,
                 Reflection& reflection, std::string& messages)
{
    initializeOnce();
    glslang::TShader shader(languageOf(stage));
    const char* textPtr = nullptr;
    const char* namePtr = nullptr;
    setUp(shader, sourceName, text, entry, stage, textPtr, namePtr);
    Includer includer;
    std::string preprocessed;
    if (!shader.preprocess(GetDefaultResources(), 100, ENoProfile, false, false, kMessages, &preprocessed,
                           includer)) {
        messages = shader.getInfoLog();
        return false;
    }
    // Compute stages get an empty input list; their text has still been preprocessed, so a missing
    // header fails here too.
    if (stage == Stage::Compute) {
        reflection.inputs.clear();
        return true;
    }
    return parseInputSignature(preprocessed, entry, reflection.inputs, messages);
}

}  // namespace

// Only the prefix decides, so the version digits are not checked. `stage` stays untouched when the
// result is false.
bool stageOfProfile(const std::string& profile, Stage& stage)
{
    if (profile.rfind("ps_", 0) == 0) {
        stage = Stage::Pixel;
    } else if (profile.rfind("vs_", 0) == 0) {
        stage = Stage::Vertex;
    } else if (profile.rfind("cs_", 0) == 0) {
        stage = Stage::Compute;
    } else {
        return false;
    }
    return true;
}

namespace {

constexpr std::string_view kOrderedKind = "RasterizerOrderedTexture2D";

bool isWordCharacter(char c)
{
    // The cast matters because isalnum is undefined for negative values, which bytes above 127 are
    // where char is signed.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

void skipSpaces(std::string_view text, std::size_t& at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0) {
        ++at;
    }
}

// Moves `at` past the literal only when it matches.
bool skipLiteral(std::string_view text, std::size_t& at, char literal)
{
    if (at < text.size() && text[at] == literal) {
        ++at;
        return true;
    }
    return false;
}

// After the kind's name: "[<...>] name : register(u<digits>)". The slot, or false.
bool readOrderedDeclaration(std::string_view text, std::size_t at, std::uint32_t& slot)
{
    std::size_t p = at;
    skipSpaces(text, p);
    if (p < text.size() && text[p] == '<') {
        const std::size_t close = text.find('>', p);
        if (close == std::string_view::npos) {
            return false;
        }
        at = close + 1;
    }
    p = at;
    // Position right after the kind or its "<...>"; the spaces are measured again from here.
    const std::size_t beforeName = p;
    skipSpaces(text, p);
    if (p == beforeName) {
        return false;  // the name must stand apart from the kind
    }
    const std::size_t nameStart = p;
    while (p < text.size() && isWordCharacter(text[p])) {
        ++p;
    }
    if (p == nameStart) {
        return false;
    }
    skipSpaces(text, p);
    if (!skipLiteral(text, p, ':')) {
        return false;
    }
    skipSpaces(text, p);
    if (text.substr(p, 8) != "register") {
        return false;
    }
    p += 8;
    skipSpaces(text, p);
    if (!skipLiteral(text, p, '(')) {
        return false;
    }
    skipSpaces(text, p);
    if (!skipLiteral(text, p, 'u')) {
        return false;
    }
    const std::size_t digits = p;
    std::uint64_t value = 0;
    while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])) != 0) {
        // Capping at 2^32 keeps a long run of digits from wrapping the 64-bit value while still
        // marking it as too large: "u3" gives 3, "u4294967296" reaches the cap and is rejected
        // below.
        value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(text[p] - '0'), UINT32_MAX + 1ull);
        ++p;
    }
    if (p == digits || value > UINT32_MAX) {
        return false;
    }
    skipSpaces(text, p);
    if (!skipLiteral(text, p, ')')) {
        return false;
    }
    slot = static_cast<std::uint32_t>(value);
    return true;
}

}  // namespace

// Scanned by hand: shader text from scripts is outside input, and a regular
// expression engine recurses once per character it matches.
std::string replaceRasterizerOrdered(const std::string& text, std::vector<std::uint32_t>& slots)
{
    slots.clear();
    std::string result;
    result.reserve(text.size());
    std::size_t copied = 0;
    for (std::size_t at = text.find(kOrderedKind); at != std::string::npos; at = text.find(kOrderedKind, at + 1)) {
        const std::size_t end = at + kOrderedKind.size();
        // Both ends must be word boundaries, so RasterizerOrderedTexture2DArray or a longer name
        // that contains the kind is left as it is.
        const bool wordStart = at == 0 || !isWordCharacter(text[at - 1]);
        const bool wordEnd = end == text.size() || !isWordCharacter(text[end]);
        if (!wordStart || !wordEnd) {
            continue;
        }
        std::uint32_t slot = 0;
        // The kind is replaced even when no slot can be read, as for a function parameter, which
        // has no register.
        if (readOrderedDeclaration(text, end, slot)) {
            slots.push_back(slot);
        }
        // Copies the text between the previous replacement and this one; `copied` is always the
        // first character not yet written.
        result.append(text, copied, at - copied);
        result += "RWTexture2D";
        copied = end;
    }
    result.append(text, copied, std::string::npos);
    return result;
}

// `text` must still contain the ordered kind, because the slots are collected here. The stage is
// set before reflectSpirv, which reads it to decide on the thread group, and `blob` is written
// only on success.
bool blobFromSpirv(const std::string& sourceName, const std::string& text, const std::string& entry, Stage stage,
                   const std::vector<std::uint32_t>& spirv, std::vector<std::uint8_t>& blob, std::string& messages)
{
    Reflection reflection;
    reflection.stage = stage;
    const std::string plain = replaceRasterizerOrdered(text, reflection.rasterizerOrderedSlots);
    if (!signatureOf(sourceName, plain, entry, stage, reflection, messages)) {
        return false;
    }
    if (!reflectSpirv(spirv, reflection, messages)) {
        return false;
    }
    blob = packBlob(reflection, spirv);
    return true;
}

bool compileHlsl(const std::string& sourceName, const std::string& text, const std::string& entry, Stage stage,
                 std::vector<std::uint8_t>& blob, std::string& messages)
{
    initializeOnce();
    std::vector<std::uint32_t> rovSlots;
    const std::string plain = replaceRasterizerOrdered(text, rovSlots);
    glslang::TShader shader(languageOf(stage));
    const char* textPtr = nullptr;
    const char* namePtr = nullptr;
    setUp(shader, sourceName, plain, entry, stage, textPtr, namePtr);
    Includer includer;
    if (!shader.parse(GetDefaultResources(), 100, false, kMessages, includer) || hasWarning(shader.getInfoLog())) {
        messages = shader.getInfoLog();
        return false;
    }
    // The program keeps a pointer to the shader. Being declared later, it is destroyed first.
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(kMessages) || hasWarning(program.getInfoLog())) {
        messages = program.getInfoLog();
        return false;
    }
    std::vector<std::uint32_t> spirv;
    spv::SpvBuildLogger logger;
    glslang::SpvOptions options;
    options.disableOptimizer = false;  // HLSL needs the legalisation passes, as the build-time compiler runs them
    glslang::GlslangToSpv(*program.getIntermediate(languageOf(stage)), spirv, &logger, &options);
    const std::string spvMessages = logger.getAllMessages();
    // Any message from the generator counts as a failure, and an empty log still yields an error
    // text.
    if (spirv.empty() || !spvMessages.empty()) {
        messages = spvMessages.empty() ? std::string("SPIR-V generation failed") : spvMessages;
        return false;
    }
    // Passes `text` rather than `plain`, since the ordered slots can no longer be found in the
    // rewritten form.
    return blobFromSpirv(sourceName, text, entry, stage, spirv, blob, messages);
}

}  // namespace Platform::Gpu::Shader
