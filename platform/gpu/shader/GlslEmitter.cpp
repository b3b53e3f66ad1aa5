/*
 * Translates a shader's SPIR-V into desktop GLSL 4.50 with SPIRV-Cross, and patches finished GLSL
 * text. emitGlsl first corrects the remainder instructions, then has the compiler pair textures
 * with samplers, rename the resources and renumber inputs and outputs, and only then lets it write
 * the source. The chosen names are a contract: uniforms are later looked up by them, and
 * withImageFormats finds an image's declaration through imageUniformName. withImageFormats and
 * withInterlock return changed copies, so one emitted source can serve several programs.
 * locationOfSemantic keeps a table for the whole process, guarded by a mutex.
 */
#include "platform/gpu/shader/GlslEmitter.h"

#include <spirv_cross/spirv_cross_c.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string_view>

namespace Platform::Gpu::Shader {

namespace {

// Separates the trailing digits and raises the rest to upper case, since HLSL semantics ignore
// case: "Texcoord12" becomes "TEXCOORD" and 12, "Position" becomes "POSITION" and 0.
void splitSemantic(const std::string& semantic, std::string& name, std::uint32_t& index)
{
    std::size_t end = semantic.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(semantic[end - 1]))) {
        --end;
    }
    name.clear();
    for (std::size_t i = 0; i < end; ++i) {
        name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(semantic[i]))));
    }
    index = end < semantic.size() ? static_cast<std::uint32_t>(std::stoul(semantic.substr(end))) : 0;
}

// The image format qualifiers of GLSL 4.50.
bool isImageFormat(std::string_view word)
{
    static constexpr std::string_view kFormats[] = {
        "rgba32f",     "rgba16f",    "rg32f",       "rg16f",      "r11f_g11f_b10f", "r32f",       "r16f",
        "rgba16",      "rgb10_a2",   "rgba8",       "rg16",       "rg8",            "r16",        "r8",
        "rgba16_snorm", "rgba8_snorm", "rg16_snorm", "rg8_snorm", "r16_snorm",      "r8_snorm",   "rgba32i",
        "rgba16i",     "rgba8i",     "rg32i",       "rg16i",      "rg8i",           "r32i",       "r16i",
        "r8i",         "rgba32ui",   "rgba16ui",    "rgb10_a2ui", "rgba8ui",        "rg32ui",     "rg16ui",
        "rg8ui",       "r32ui",      "r16ui",       "r8ui",
    };
    return std::find(std::begin(kFormats), std::end(kFormats), word) != std::end(kFormats);
}

// The result points into the caller's characters and must not outlive them. Text of nothing but
// spaces comes back empty.
std::string_view trimmed(std::string_view text)
{
    // The cast matters: isspace is undefined for a negative char.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// The qualifiers of a layout list with `format` first and no other format: a
// declaration with two formats is refused by stricter compilers.
std::string withFormat(std::string_view qualifiers, const std::string& format)
{
    std::string out = format;
    while (!qualifiers.empty()) {
        const std::size_t comma = qualifiers.find(',');
        const std::string_view item = trimmed(qualifiers.substr(0, comma));
        // Given "binding = 1, rgba32f" and the format r32f, the binding is kept and the old format
        // dropped, which leaves "r32f, binding = 1".
        if (!item.empty() && !isImageFormat(item)) {
            out.append(", ").append(item);
        }
        // Without another comma the rest has just been handled, and the empty view ends the loop.
        qualifiers = comma == std::string_view::npos ? std::string_view() : qualifiers.substr(comma + 1);
    }
    return out;
}

// HLSL's fmod keeps the dividend's sign, but glslang's HLSL front end writes it as OpFMod,
// which takes the divisor's (GLSL's mod); OpFRem has the same operands and HLSL's meaning.
std::vector<std::uint32_t> withHlslRemainders(const std::vector<std::uint32_t>& spirv)
{
    // The SPIR-V header takes five words; instructions follow it, each with its length in words in
    // the upper half of its first word and its opcode in the lower half.
    constexpr std::size_t kHeaderWords = 5;
    std::vector<std::uint32_t> out = spirv;
    for (std::size_t i = kHeaderWords; i < out.size();) {
        const std::uint32_t words = out[i] >> 16;
        if ((out[i] & 0xFFFFu) == SpvOpFMod) {
            // Only the opcode changes, so the length and operands stay valid. For -5.5 and 2,
            // OpFRem gives -1.5 as HLSL does, where OpFMod would give 0.5.
            out[i] = (words << 16) | SpvOpFRem;
        }
        // A length of zero would keep the loop on the same word forever.
        if (words == 0) {
            break;
        }
        i += words;
    }
    return out;
}

}  // namespace

// The location is the input's position in the signature: with POSITION, TEXCOORD0 and TEXCOORD1, a
// search for TEXCOORD and 1 gives 2. `name` must already be in upper case and without its digits,
// as splitSemantic leaves it. An unknown semantic gets inputs.size(), here 3, which no listed
// input uses.
std::uint32_t vertexInputLocation(const std::vector<SignatureParameter>& inputs, const std::string& name,
                                  std::uint32_t index)
{
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        std::string inputName;
        std::uint32_t inputIndex = 0;
        splitSemantic(inputs[i].semanticName, inputName, inputIndex);
        // The index may be given as a number or as digits in the name; the sum accepts "TEXCOORD"
        // with 1 as well as "TEXCOORD1" with 0.
        if (inputName == name && inputs[i].semanticIndex + inputIndex == index) {
            return static_cast<std::uint32_t>(i);
        }
    }
    return static_cast<std::uint32_t>(inputs.size());
}

// Gives a semantic the same location whichever stage asks, which is how the outputs of one
// separable program meet the inputs of the next. Digits within the name are ignored; only `index`
// counts.
std::uint32_t locationOfSemantic(const std::string& semanticName, std::uint32_t index)
{
    std::string name;
    std::uint32_t ignored = 0;
    splitSemantic(semanticName, name, ignored);
    if (name == "TEXCOORD") {
        return index;
    }
    if (name == "COLOR") {
        // TEXCOORD0 to TEXCOORD7 fill 0 to 7, so colours start at 8.
        return 8 + index;
    }
    // Two indices each, so that POSITION1 and NORMAL0 do not meet.
    static const std::map<std::string, std::uint32_t> fixed = {
        {"POSITION", 12}, {"NORMAL", 14}, {"TANGENT", 16}, {"BINORMAL", 18}, {"BLENDWEIGHT", 20},
        {"BLENDINDICES", 22}, {"PSIZE", 24}, {"FOG", 25}, {"DEPTH", 26},
    };
    const auto it = fixed.find(name);
    if (it != fixed.end()) {
        return it->second + index;
    }
    // Names outside the table get the next free location, the same for every stage of the process.
    static std::mutex lock;
    static std::map<std::string, std::uint32_t> others;
    // Held until the return, because the search and the insertion must be one step: two threads
    // could otherwise give different names the same location.
    std::lock_guard<std::mutex> guard(lock);
    const std::string key = name + "#" + std::to_string(index);
    const auto found = others.find(key);
    if (found != others.end()) {
        return found->second;
    }
    // 27 is the first location after the fixed table. Entries are never removed, so the size
    // counts up: the first new name gets 27, the second 28.
    const auto location = static_cast<std::uint32_t>(27 + others.size());
    others.emplace(key, location);
    return location;
}

// emitGlsl names the images with this and withImageFormats searches for it, so both have to go
// through here.
std::string imageUniformName(std::uint32_t slot)
{
    return "qv_u" + std::to_string(slot);
}

std::string withImageFormats(const std::string& source,
                             const std::vector<std::pair<std::uint32_t, std::string>>& formats)
{
    std::string out = source;
    for (const auto& [slot, format] : formats) {
        // The space and the semicolon pin the search to the declaration and keep slot 1 from
        // matching "qv_u10". A slot whose name is not found this way is passed over.
        const std::string name = " " + imageUniformName(slot) + ";";
        const auto at = out.find(name);
        if (at == std::string::npos) {
            continue;
        }
        const auto lineStart = out.rfind('\n', at);
        const std::size_t begin = lineStart == std::string::npos ? 0 : lineStart + 1;
        const auto open = out.find("layout(", begin);
        const auto close = open == std::string::npos ? std::string::npos : out.find(')', open);
        // The search for "layout(" may have run on into a later declaration. If its bracket closes
        // behind the name, or there is none, this line has no layout of its own and gets a new
        // one.
        if (close == std::string::npos || close > at) {
            out.insert(begin, "layout(" + format + ") ");
            continue;
        }
        // Skips the seven characters of "layout(", so only the list between the brackets is
        // replaced. withFormat builds its result before `out` changes, so the view into `out` is
        // still valid while it is read.
        const std::size_t first = open + 7;
        out.replace(first, close - first, withFormat(std::string_view(out).substr(first, close - first), format));
    }
    return out;
}

// Makes the whole pixel shader a critical section, ordered between overlapping fragments. Text
// without a line break or without "void main()" is returned unchanged.
std::string withInterlock(const std::string& source)
{
    std::string out = source;
    const auto version = out.find('\n');
    if (version == std::string::npos) {
        return out;
    }
    // The #version line has to stay first, so the extension goes right after it.
    out.insert(version + 1,
               "#extension GL_ARB_fragment_shader_interlock : require\nlayout(pixel_interlock_ordered) in;\n");
    const std::string entry = "void main()";
    const auto at = out.rfind(entry);
    if (at == std::string::npos) {
        // Returns the argument and not `out`, which already carries the extension lines.
        return source;
    }
    // The old main becomes an ordinary function called by a new one. The extension allows the
    // begin and end calls only in main itself, and this way an early return in the old body still
    // reaches the end call.
    out.replace(at, entry.size(), "void qv_ordered_main()");
    out += "\nvoid main()\n{\n    beginInvocationInterlockARB();\n    qv_ordered_main();\n"
           "    endInvocationInterlockARB();\n}\n";
    return out;
}

// Returns false with `error` set on failure; `out` may then be partly filled, as its lists are
// written before the source is.
bool emitGlsl(const Reflection& reflection, const std::vector<std::uint32_t>& blobSpirv, GlslShader& out,
              std::string& error)
{
    const std::vector<std::uint32_t> spirv = withHlslRemainders(blobSpirv);
    spvc_context context = nullptr;
    if (spvc_context_create(&context) != SPVC_SUCCESS) {
        error = "spvc_context_create failed";
        return false;
    }
    bool ok = false;
    // Runs once; a break from any step leads to the shared error and cleanup code below.
    do {
        spvc_parsed_ir ir = nullptr;
        spvc_compiler compiler = nullptr;
        spvc_compiler_options options = nullptr;
        spvc_resources resources = nullptr;
        if (spvc_context_parse_spirv(context, spirv.data(), spirv.size(), &ir) != SPVC_SUCCESS
            || spvc_context_create_compiler(context, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP,
                                            &compiler)
                   != SPVC_SUCCESS
            || spvc_compiler_create_compiler_options(compiler, &options) != SPVC_SUCCESS) {
            break;
        }
        spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 450);
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_VULKAN_SEMANTICS, SPVC_FALSE);
        // The programs are linked one stage at a time, so the source must declare its interfaces
        // for separable use.
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_SEPARATE_SHADER_OBJECTS, SPVC_TRUE);
        // std140 cannot express HLSL packing: constant buffers become plain uniforms set from the bytes.
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_EMIT_UNIFORM_BUFFER_AS_PLAIN_UNIFORMS,
                                       SPVC_TRUE);
        spvc_compiler_install_compiler_options(compiler, options);

        spvc_variable_id dummy = 0;
        // GLSL has no textures apart from samplers. Textures that are loaded without a sampler
        // need the dummy one, so it has to exist before the pairs are built.
        if (spvc_compiler_build_dummy_sampler_for_combined_images(compiler, &dummy) != SPVC_SUCCESS
            || spvc_compiler_build_combined_image_samplers(compiler) != SPVC_SUCCESS) {
            break;
        }
        // The slots each texture takes: one, or an array's length.
        std::vector<std::pair<unsigned, std::uint32_t>> textureCounts;
        spvc_resources images = nullptr;
        if (spvc_compiler_create_shader_resources(compiler, &images) == SPVC_SUCCESS) {
            const spvc_reflected_resource* list = nullptr;
            size_t count = 0;
            spvc_resources_get_resource_list_for_type(images, SPVC_RESOURCE_TYPE_SEPARATE_IMAGE, &list, &count);
            for (size_t i = 0; i < count; ++i) {
                const spvc_type type = spvc_compiler_get_type_handle(compiler, list[i].type_id);
                // Only arrays of one dimension with a literal length are noted; a texture missing
                // from the list keeps the default count of CombinedSampler.
                if (spvc_type_get_num_array_dimensions(type) == 1 && spvc_type_array_dimension_is_literal(type, 0)) {
                    textureCounts.emplace_back(list[i].id, spvc_type_get_array_dimension(type, 0));
                }
            }
        }
        const spvc_combined_image_sampler* combined = nullptr;
        size_t combinedCount = 0;
        spvc_compiler_get_combined_image_samplers(compiler, &combined, &combinedCount);
        out.samplers.clear();
        for (size_t i = 0; i < combinedCount; ++i) {
            CombinedSampler s;
            s.textureSlot = spvc_compiler_get_decoration(compiler, combined[i].image_id, SpvDecorationBinding);
            for (const auto& [image, count] : textureCounts) {
                if (image == combined[i].image_id) {
                    s.count = count;
                }
            }
            // A pair with the dummy sampler is marked by -1, so there is no sampler object to bind
            // for it.
            s.samplerSlot = combined[i].sampler_id == dummy
                                ? -1
                                : static_cast<std::int32_t>(spvc_compiler_get_decoration(
                                      compiler, combined[i].sampler_id, SpvDecorationBinding));
            // Texture 0 with sampler 1 as the first pair is "qv_t0_s1_0"; loaded without a sampler
            // it would be "qv_t0_load_0". The pair's number keeps the names distinct.
            s.name = "qv_t" + std::to_string(s.textureSlot)
                     + (s.samplerSlot < 0 ? std::string("_load") : "_s" + std::to_string(s.samplerSlot)) + "_"
                     + std::to_string(i);
            spvc_compiler_set_name(compiler, combined[i].combined_id, s.name.c_str());
            // t# is texture unit #; the sampler object of s# is bound on that unit.
            spvc_compiler_set_decoration(compiler, combined[i].combined_id, SpvDecorationBinding, s.textureSlot);
            out.samplers.push_back(s);
        }

        if (spvc_compiler_create_shader_resources(compiler, &resources) != SPVC_SUCCESS) {
            break;
        }
        const spvc_reflected_resource* list = nullptr;
        size_t count = 0;
        // Runs parallel to reflection.constantBuffers. A buffer that the SPIR-V does not list
        // keeps an empty name, and its uniforms are then not found.
        out.constantBufferNames.assign(reflection.constantBuffers.size(), std::string());
        spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, &list, &count);
        for (size_t i = 0; i < count; ++i) {
            const unsigned slot = spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding);
            const std::string name = "cb" + std::to_string(slot);
            spvc_compiler_set_name(compiler, list[i].id, name.c_str());
            // Members get names of our own: an HLSL name may be a GLSL keyword that would be renamed.
            const unsigned members
                = spvc_type_get_num_member_types(spvc_compiler_get_type_handle(compiler, list[i].base_type_id));
            for (unsigned m = 0; m < members; ++m) {
                // The number is the member's position in the struct, so the reflection must list
                // the variables in the same order for shaderProgram to find them.
                spvc_compiler_set_member_name(compiler, list[i].base_type_id, m, ("m" + std::to_string(m)).c_str());
            }
            for (std::size_t c = 0; c < reflection.constantBuffers.size(); ++c) {
                if (reflection.constantBuffers[c].slot == slot) {
                    out.constantBufferNames[c] = name;
                }
            }
        }
        out.imageSlots.clear();
        spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STORAGE_IMAGE, &list, &count);
        for (size_t i = 0; i < count; ++i) {
            const unsigned slot = spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding);
            spvc_compiler_set_name(compiler, list[i].id, imageUniformName(slot).c_str());
            // This order carries over to boundImageFormats and so to the key of each program.
            out.imageSlots.push_back(slot);
        }

        // Inputs and outputs meet by semantic, not by declaration order.
        const bool vertexInputs = reflection.stage == Stage::Vertex;
        const bool pixelOutputs = reflection.stage == Stage::Pixel;
        for (auto type : {SPVC_RESOURCE_TYPE_STAGE_INPUT, SPVC_RESOURCE_TYPE_STAGE_OUTPUT}) {
            spvc_resources_get_resource_list_for_type(resources, type, &list, &count);
            for (size_t i = 0; i < count; ++i) {
                const char* semantic
                    = spvc_compiler_get_decoration_string(compiler, list[i].id, SpvDecorationHlslSemanticGOOGLE);
                // Without a semantic there is nothing to match by, and the variable keeps the
                // location it came with.
                if (semantic == nullptr || *semantic == '\0') {
                    continue;
                }
                std::string name;
                std::uint32_t index = 0;
                splitSemantic(semantic, name, index);
                if (type == SPVC_RESOURCE_TYPE_STAGE_OUTPUT && pixelOutputs) {
                    // The second pixel output becomes the second source colour of output 0, the
                    // form GL needs for dual-source blending. Other pixel outputs keep their
                    // locations.
                    if (name == "SV_TARGET" && index == 1) {
                        spvc_compiler_set_decoration(compiler, list[i].id, SpvDecorationLocation, 0);
                        spvc_compiler_set_decoration(compiler, list[i].id, SpvDecorationIndex, 1);
                    }
                    continue;
                }
                std::uint32_t location = locationOfSemantic(name, index);
                if (type == SPVC_RESOURCE_TYPE_STAGE_INPUT && vertexInputs) {
                    // Vertex attributes must stay below the driver's limit (16): they take the
                    // position of their input in the signature, as input layouts number them.
                    location = vertexInputLocation(reflection.inputs, name, index);
                }
                spvc_compiler_set_decoration(compiler, list[i].id, SpvDecorationLocation, location);
            }
        }

        const char* source = nullptr;
        if (spvc_compiler_compile(compiler, &source) != SPVC_SUCCESS) {
            break;
        }
        // The text belongs to the context, so it is copied before the context is destroyed.
        out.source = source;
        ok = true;
    } while (false);
    if (!ok) {
        // The message also belongs to the context and must be read before the destroy call, which
        // frees the compiler and the resource lists too.
        error = spvc_context_get_last_error_string(context);
    }
    spvc_context_destroy(context);
    return ok;
}

}  // namespace Platform::Gpu::Shader
