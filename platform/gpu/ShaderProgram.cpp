/*
 * Builds GL programs from a shader's GLSL and feeds them their constants. shaderProgram takes the
 * formats of the bound read-write textures from boundImageFormats, joins them into a key and looks
 * it up among the programs the shader already holds; on a miss, programSource patches the text and
 * the driver builds it. The uniform locations are looked up once at that point and stored with the
 * program. setConstants depends on that table: it walks the constant buffers and their variables
 * in the same order, and passes each value through setValue, which repacks matrices for setMatrix.
 */
#include "platform/gpu/ShaderProgram.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace Platform::Gpu {

namespace {

// Pixel leaves the switch by its break, so the final return serves that stage and would also take
// a value without a case.
GLenum programStage(Gpu::Shader::Stage stage)
{
    switch (stage) {
    case Gpu::Shader::Stage::Vertex: return GL_VERTEX_SHADER;
    case Gpu::Shader::Stage::Compute: return GL_COMPUTE_SHADER;
    case Gpu::Shader::Stage::Pixel: break;
    }
    return GL_FRAGMENT_SHADER;
}

// The key is columns, then rows: 3 columns of 2 rows give 32 and the 3x2 call, as GL also names
// columns first. `m` must hold whole columns one after another without padding, because GL_FALSE
// means no transposing. A key without a case sets nothing.
void setMatrix(GLuint program, GLint location, std::uint32_t columns, std::uint32_t rows, const float* m)
{
    switch (columns * 10 + rows) {
    case 22: glProgramUniformMatrix2fv(program, location, 1, GL_FALSE, m); break;
    case 23: glProgramUniformMatrix2x3fv(program, location, 1, GL_FALSE, m); break;
    case 24: glProgramUniformMatrix2x4fv(program, location, 1, GL_FALSE, m); break;
    case 32: glProgramUniformMatrix3x2fv(program, location, 1, GL_FALSE, m); break;
    case 33: glProgramUniformMatrix3fv(program, location, 1, GL_FALSE, m); break;
    case 34: glProgramUniformMatrix3x4fv(program, location, 1, GL_FALSE, m); break;
    case 42: glProgramUniformMatrix4x2fv(program, location, 1, GL_FALSE, m); break;
    case 43: glProgramUniformMatrix4x3fv(program, location, 1, GL_FALSE, m); break;
    case 44: glProgramUniformMatrix4fv(program, location, 1, GL_FALSE, m); break;
    default: break;
    }
}

void setValue(GLuint program, GLint location, const Gpu::Shader::ConstantMember& m, const std::uint8_t* p)
{
    using Gpu::Shader::BaseType;
    if (m.columns > 1) {
        // Room for 4 columns of 4 rows, so neither count may be larger. The base type is not
        // consulted for a matrix: its elements go out as floats.
        float tight[16];
        for (std::uint32_t c = 0; c < m.columns; ++c) {
            for (std::uint32_t r = 0; r < m.vectorSize; ++r) {
                // Rows or columns lie matrixStride bytes apart in the buffer, but GL takes them
                // packed. With 3 columns, 2 rows and a stride of 16, column 2 of row 1 is read at
                // 1*16 + 2*4 = 24 if row-major, at 2*16 + 1*4 = 36 if not, and lands in tight[5]
                // both times.
                const std::size_t at = m.rowMajor ? r * m.matrixStride + c * 4 : c * m.matrixStride + r * 4;
                std::memcpy(&tight[c * m.vectorSize + r], p + at, 4);
            }
        }
        setMatrix(program, location, m.columns, m.vectorSize, tight);
        return;
    }
    if (m.baseType == BaseType::Float) {
        float v[4];
        // vectorSize must be 1 to 4: more would overrun `v`, and the default case below sends four
        // elements.
        std::memcpy(v, p, m.vectorSize * 4);
        switch (m.vectorSize) {
        case 1: glProgramUniform1fv(program, location, 1, v); break;
        case 2: glProgramUniform2fv(program, location, 1, v); break;
        case 3: glProgramUniform3fv(program, location, 1, v); break;
        default: glProgramUniform4fv(program, location, 1, v); break;
        }
    } else if (m.baseType == BaseType::Uint) {
        GLuint v[4];
        std::memcpy(v, p, m.vectorSize * 4);
        switch (m.vectorSize) {
        case 1: glProgramUniform1uiv(program, location, 1, v); break;
        case 2: glProgramUniform2uiv(program, location, 1, v); break;
        case 3: glProgramUniform3uiv(program, location, 1, v); break;
        default: glProgramUniform4uiv(program, location, 1, v); break;
        }
    } else {
        // Base types other than Float and Uint are all sent as signed integers.
        GLint v[4];
        std::memcpy(v, p, m.vectorSize * 4);
        switch (m.vectorSize) {
        case 1: glProgramUniform1iv(program, location, 1, v); break;
        case 2: glProgramUniform2iv(program, location, 1, v); break;
        case 3: glProgramUniform3iv(program, location, 1, v); break;
        default: glProgramUniform4iv(program, location, 1, v); break;
        }
    }
}

}  // namespace

std::vector<std::pair<std::uint32_t, std::string>> boundImageFormats(ShaderObject& shader, const UnorderedSlots* uavs)
{
    std::vector<std::pair<std::uint32_t, std::string>> formats;
    // The list keeps the order of imageSlots, so equal bindings give equal lists and shaderProgram
    // can build its key from the formats alone.
    for (std::uint32_t slot : GlAccess::glsl(shader).imageSlots) {
        // This also stays in place when a view is bound but formatInfo does not know its texture's
        // format.
        std::string format = "rgba16f";
        if (uavs && slot < uavs->size() && (*uavs)[slot]) {
            if (const FormatInfo* info = formatInfo((*uavs)[slot]->texture()->desc().format)) {
                format = info->imageFormat;
            }
        }
        formats.emplace_back(slot, format);
    }
    return formats;
}

std::string programSource(ShaderObject& shader, const std::vector<std::pair<std::uint32_t, std::string>>& formats)
{
    const auto& glsl = GlAccess::glsl(shader);
    std::string source = formats.empty() ? glsl.source : Gpu::Shader::withImageFormats(glsl.source, formats);
    const auto& declared = GlAccess::reflection(shader);
    // The interlock wrapper needs support from the context and is only for pixel shaders that
    // declare rasterizer-ordered slots; other shaders keep their main as it is.
    if (GlAccess::core(shader)->interlock && declared.stage == Gpu::Shader::Stage::Pixel
        && !declared.rasterizerOrderedSlots.empty()) {
        source = Gpu::Shader::withInterlock(source);
    }
    return source;
}

GlAccess::Program* shaderProgram(ShaderObject& shader, const UnorderedSlots* uavs)
{
    const auto formats = boundImageFormats(shader, uavs);
    std::string key;
    for (const auto& entry : formats) {
        // Two images bound as rgba8 and r32f give "rgba8;r32f;". A shader without images has the
        // empty key and so a single program.
        key += entry.second + ";";
    }
    auto& programs = GlAccess::programs(shader);
    const auto found = programs.find(key);
    if (found != programs.end()) {
        return &found->second;
    }
    const std::string source = programSource(shader, formats);
    const auto& glsl = GlAccess::glsl(shader);
    const char* text = source.c_str();
    // Compiles and links a separable program in one call. A compile error also shows up as a
    // failed link, so the link status is the only test needed.
    const GLuint name = glCreateShaderProgramv(programStage(GlAccess::reflection(shader).stage), 1, &text);
    GLint linked = GL_FALSE;
    glGetProgramiv(name, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[2048] = {};
        glGetProgramInfoLog(name, sizeof log, nullptr, log);
        std::fprintf(stderr, "GLSL program failed: %s\n%s\n", log, source.c_str());
        // A failed program is deleted and not entered in the map, so the next call with these
        // formats tries again.
        glDeleteProgram(name);
        return nullptr;
    }
    GlAccess::Program program;
    program.name = name;
    const auto& reflection = GlAccess::reflection(shader);
    for (std::size_t c = 0; c < reflection.constantBuffers.size(); ++c) {
        std::vector<std::vector<int>> members;
        const auto& variables = reflection.constantBuffers[c].members;
        for (std::size_t v = 0; v < variables.size(); ++v) {
            const auto& m = variables[v];
            std::vector<int> locations;
            const std::uint32_t elements = m.arraySize ? m.arraySize : 1;
            for (std::uint32_t e = 0; e < elements; ++e) {
                // Rebuilds the names given by emitGlsl: variable 2 of the buffer in slot 0 is
                // "cb0.m2", and element 1 of it, if it is an array, "cb0.m2[1]". GL answers -1 for
                // a uniform it does not have, which setConstants skips.
                std::string uniform = glsl.constantBufferNames[c] + ".m" + std::to_string(v);
                if (m.arraySize) {
                    uniform += "[" + std::to_string(e) + "]";
                }
                locations.push_back(glGetUniformLocation(name, uniform.c_str()));
            }
            members.push_back(std::move(locations));
        }
        program.locations.push_back(std::move(members));
    }
    // A marker unlike the {0, 0} that setConstants uses for an empty slot, so the first call
    // uploads even when nothing is bound.
    program.uploaded.assign(reflection.constantBuffers.size(), {~0ull, ~0ull});
    // Map nodes do not move when others are added, so the returned pointer outlives later
    // insertions.
    return &programs.emplace(key, std::move(program)).first->second;
}

std::uint32_t setConstants(ShaderObject& shader, GlAccess::Program& program, const ConstantSlots& constants)
{
    std::uint32_t uploads = 0;
    const auto& reflection = GlAccess::reflection(shader);
    for (std::size_t c = 0; c < reflection.constantBuffers.size(); ++c) {
        const auto& cb = reflection.constantBuffers[c];
        // An empty slot, or one beyond the slot array, reads as zeros.
        static const std::vector<std::uint8_t> zeros(4096, 0);
        const std::vector<std::uint8_t>* bytes = &zeros;
        std::pair<std::uint64_t, std::uint64_t> source{0, 0};
        if (cb.slot < constants.size() && constants[cb.slot]) {
            bytes = &GlAccess::bytes(*constants[cb.slot]);
            // The id is compared along with the version because two buffers may have reached the
            // same version.
            source = {GlAccess::id(*constants[cb.slot]), GlAccess::version(*constants[cb.slot])};
        }
        // Uniforms stay in the program: set them only when other bytes are bound.
        if (program.uploaded[c] == source) {
            continue;
        }
        program.uploaded[c] = source;
        ++uploads;
        for (std::size_t i = 0; i < cb.members.size(); ++i) {
            const auto& m = cb.members[i];
            const auto& locations = program.locations[c][i];
            for (std::size_t e = 0; e < locations.size(); ++e) {
                const std::size_t offset = m.offset + e * m.arrayStride;
                std::size_t need = std::size_t(m.vectorSize) * 4;
                if (m.columns > 1) {
                    // The last row or column counts without its padding: 4 columns of 3 rows with
                    // a stride of 16 need 3*16 + 12 = 60 bytes, not 64, so a matrix may end flush
                    // with the buffer.
                    need = m.rowMajor ? (m.vectorSize - 1) * std::size_t(m.matrixStride) + m.columns * 4u
                                      : (m.columns - 1) * std::size_t(m.matrixStride) + m.vectorSize * 4u;
                }
                // Keeps setValue from reading past the end of the bound bytes; such an element is
                // left unset.
                if (locations[e] < 0 || offset + need > bytes->size()) {
                    continue;
                }
                setValue(program.name, locations[e], m, bytes->data() + offset);
            }
        }
    }
    return uploads;
}

}  // namespace Platform::Gpu
