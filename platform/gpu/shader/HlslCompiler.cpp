#include "platform/gpu/shader/HlslCompiler.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>

#include "platform/gpu/shader/Signature.h"

namespace Platform::Gpu::Shader {

namespace {

// The same environment as the build-time compiler: Vulkan-flavoured SPIR-V 1.0,
// HLSL packing offsets and semantic names kept in the module.
constexpr auto kMessages = static_cast<EShMessages>(EShMsgReadHlsl | EShMsgSpvRules | EShMsgVulkanRules
                                                    | EShMsgHlslOffsets);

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
    return EShLangFragment;
}

class Includer final : public glslang::TShader::Includer {
public:
    IncludeResult* includeLocal(const char* header, const char* includer, size_t) override
    {
        return open(std::filesystem::path(includer).parent_path() / header);
    }
    IncludeResult* includeSystem(const char* header, const char* includer, size_t) override
    {
        return includeLocal(header, includer, 0);
    }
    void releaseInclude(IncludeResult* result) override
    {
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
            return nullptr;
        }
        std::ostringstream data;
        data << in.rdbuf();
        auto* text = new std::string(data.str());
        return new IncludeResult(path.string(), text->data(), text->size(), text);
    }
};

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

bool hasWarning(const std::string& log)
{
    return log.find("WARNING:") != std::string::npos;
}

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
    if (stage == Stage::Compute) {
        reflection.inputs.clear();
        return true;
    }
    return parseInputSignature(preprocessed, entry, reflection.inputs, messages);
}

}  // namespace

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

std::string replaceRasterizerOrdered(const std::string& text, std::vector<std::uint32_t>& slots)
{
    slots.clear();
    static const std::regex declaration(
        R"(RasterizerOrderedTexture2D(\s*<[^>]*>)?\s+\w+\s*:\s*register\s*\(\s*u(\d+)\s*\))");
    for (std::sregex_iterator it(text.begin(), text.end(), declaration), end; it != end; ++it) {
        slots.push_back(static_cast<std::uint32_t>(std::stoul((*it)[2].str())));
    }
    static const std::regex keyword(R"(\bRasterizerOrderedTexture2D\b)");
    return std::regex_replace(text, keyword, "RWTexture2D");
}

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
    if (spirv.empty() || !spvMessages.empty()) {
        messages = spvMessages.empty() ? std::string("SPIR-V generation failed") : spvMessages;
        return false;
    }
    return blobFromSpirv(sourceName, text, entry, stage, spirv, blob, messages);
}

}  // namespace Platform::Gpu::Shader
