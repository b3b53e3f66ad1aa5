/*
 * Fills a Reflection from SPIR-V through the SPIRV-Cross C interface, and converts a Reflection
 * with its SPIR-V to and from one block of bytes. packBlob writes through Writer and unpackBlob
 * reads the same fields in the same order through Reader, so the two must change together. The
 * layout is a magic number, version and stage, then inputs, constant buffers, bindings, thread
 * group, ordered slots and the SPIR-V words. Lists carry their count in front. Numbers are in the
 * machine's own byte order, so a blob suits machines of the same order.
 */
#include "platform/gpu/shader/Reflection.h"

#include <spirv_cross/spirv_cross_c.h>

#include <cstring>

namespace Platform::Gpu::Shader {

namespace {

constexpr std::uint32_t kMagic = 0x42535651;  // "QVSB"
// unpackBlob accepts exactly this number, so raising it with a change of layout turns older blobs
// away instead of misreading them.
constexpr std::uint32_t kVersion = 1;

// Appends fields without padding. A string of 2 characters takes 4 + 2 bytes, so later numbers may
// sit at unaligned positions.
class Writer {
public:
    void u32(std::uint32_t v)
    {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        out.insert(out.end(), p, p + 4);
    }
    // The length goes first and no terminator is written, so a string may hold zero bytes.
    void str(const std::string& s)
    {
        u32(static_cast<std::uint32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    std::vector<std::uint8_t> out;
};

// Walks over the caller's bytes without owning them, so they must outlive the reader. Each read
// checks what is left before it moves p_, and a failed read returns false.
class Reader {
public:
    Reader(const std::uint8_t* p, std::size_t n) : p_(p), end_(p + n) {}
    bool u32(std::uint32_t& v)
    {
        if (end_ - p_ < 4) {
            return false;
        }
        // memcpy, because the position need not be aligned for a 32-bit load.
        std::memcpy(&v, p_, 4);
        p_ += 4;
        return true;
    }
    // Reads an enum stored as its 32-bit number. On failure `v` is still written, as 0, so the
    // result has to be checked.
    template <class E>
    bool e32(E& v)
    {
        std::uint32_t x = 0;
        const bool ok = u32(x);
        v = static_cast<E>(x);
        return ok;
    }
    bool str(std::string& s)
    {
        std::uint32_t n = 0;
        // Compares the length with the bytes left instead of forming p_ + n, which could point
        // past the block.
        if (!u32(n) || static_cast<std::size_t>(end_ - p_) < n) {
            return false;
        }
        s.assign(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return true;
    }
    bool words(std::vector<std::uint32_t>& w, std::uint32_t count)
    {
        // Dividing the bytes left, rather than multiplying the count, keeps the comparison from
        // wrapping: with 10 bytes left at most 2 words fit.
        if (static_cast<std::size_t>(end_ - p_) / 4 < count) {
            return false;
        }
        w.resize(count);
        std::memcpy(w.data(), p_, count * 4u);
        p_ += count * 4u;
        return true;
    }

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

// Types outside the three named ones, such as half, double or a nested struct, are reported as
// Float.
BaseType baseTypeOf(spvc_basetype t)
{
    switch (t) {
    case SPVC_BASETYPE_INT32: return BaseType::Int;
    case SPVC_BASETYPE_UINT32: return BaseType::Uint;
    case SPVC_BASETYPE_BOOLEAN: return BaseType::Bool;
    default: return BaseType::Float;
    }
}

}  // namespace

std::vector<std::uint8_t> packBlob(const Reflection& r, const std::vector<std::uint32_t>& spirv)
{
    Writer w;
    w.u32(kMagic);
    w.u32(kVersion);
    // Enums are stored by their numeric value, so renumbering one changes the meaning of existing
    // blobs.
    w.u32(static_cast<std::uint32_t>(r.stage));
    w.u32(static_cast<std::uint32_t>(r.inputs.size()));
    for (const auto& in : r.inputs) {
        w.str(in.semanticName);
        w.u32(in.semanticIndex);
        w.u32(in.mask);
        w.u32(static_cast<std::uint32_t>(in.componentType));
        w.u32(in.registerIndex);
    }
    w.u32(static_cast<std::uint32_t>(r.constantBuffers.size()));
    for (const auto& cb : r.constantBuffers) {
        w.str(cb.name);
        w.u32(cb.slot);
        w.u32(cb.size);
        w.u32(static_cast<std::uint32_t>(cb.members.size()));
        for (const auto& m : cb.members) {
            w.str(m.name);
            w.u32(m.offset);
            w.u32(static_cast<std::uint32_t>(m.baseType));
            w.u32(m.vectorSize);
            w.u32(m.columns);
            w.u32(m.arraySize);
            w.u32(m.arrayStride);
            w.u32(m.matrixStride);
            // A flag takes a full word, as the other numbers do; the reader turns any nonzero
            // value into true.
            w.u32(m.rowMajor ? 1 : 0);
        }
    }
    w.u32(static_cast<std::uint32_t>(r.bindings.size()));
    for (const auto& b : r.bindings) {
        w.str(b.name);
        w.u32(static_cast<std::uint32_t>(b.kind));
        w.u32(b.slot);
    }
    // Exactly three words with no count, since the array size is fixed.
    for (auto g : r.threadGroup) {
        w.u32(g);
    }
    w.u32(static_cast<std::uint32_t>(r.rasterizerOrderedSlots.size()));
    for (auto s : r.rasterizerOrderedSlots) {
        w.u32(s);
    }
    w.u32(static_cast<std::uint32_t>(spirv.size()));
    for (auto word : spirv) {
        w.u32(word);
    }
    // `out` is a member of a local, which a return does not move by itself; std::move spares
    // copying the whole block.
    return std::move(w.out);
}

// The && and || chains run left to right, which is what keeps the reads in the order of packBlob.
// A wrong magic or version leaves `r` as it was, while a failure further on leaves it partly
// filled, so the outputs count only when the result is true.
bool unpackBlob(const void* data, std::size_t size, Reflection& r, std::vector<std::uint32_t>& spirv)
{
    if (data == nullptr) {
        return false;
    }
    Reader in(static_cast<const std::uint8_t*>(data), size);
    std::uint32_t magic = 0, version = 0, n = 0;
    if (!in.u32(magic) || magic != kMagic || !in.u32(version) || version != kVersion) {
        return false;
    }
    // Starts from defaults so that nothing from an earlier use of `r` survives.
    r = Reflection{};
    if (!in.e32(r.stage) || !in.u32(n)) {
        return false;
    }
    r.inputs.resize(n);
    for (auto& p : r.inputs) {
        if (!in.str(p.semanticName) || !in.u32(p.semanticIndex) || !in.u32(p.mask) || !in.e32(p.componentType)
            || !in.u32(p.registerIndex)) {
            return false;
        }
    }
    if (!in.u32(n)) {
        return false;
    }
    r.constantBuffers.resize(n);
    for (auto& cb : r.constantBuffers) {
        std::uint32_t members = 0;
        if (!in.str(cb.name) || !in.u32(cb.slot) || !in.u32(cb.size) || !in.u32(members)) {
            return false;
        }
        cb.members.resize(members);
        for (auto& m : cb.members) {
            std::uint32_t rowMajor = 0;
            if (!in.str(m.name) || !in.u32(m.offset) || !in.e32(m.baseType) || !in.u32(m.vectorSize)
                || !in.u32(m.columns) || !in.u32(m.arraySize) || !in.u32(m.arrayStride) || !in.u32(m.matrixStride)
                || !in.u32(rowMajor)) {
                return false;
            }
            m.rowMajor = rowMajor != 0;
        }
    }
    if (!in.u32(n)) {
        return false;
    }
    r.bindings.resize(n);
    for (auto& b : r.bindings) {
        if (!in.str(b.name) || !in.e32(b.kind) || !in.u32(b.slot)) {
            return false;
        }
    }
    for (auto& g : r.threadGroup) {
        if (!in.u32(g)) {
            return false;
        }
    }
    if (!in.u32(n)) {
        return false;
    }
    r.rasterizerOrderedSlots.resize(n);
    for (auto& s : r.rasterizerOrderedSlots) {
        if (!in.u32(s)) {
            return false;
        }
    }
    // The count is read before the words it governs, and a blob without any SPIR-V is refused.
    return in.u32(n) && in.words(spirv, n) && n > 0;
}

// Expects r.stage to be set by the caller. The context owns the parsed module, compiler, resource
// lists and their strings, so a single destroy at the end releases them all and everything kept
// must be copied before that.
bool reflectSpirv(const std::vector<std::uint32_t>& spirv, Reflection& r, std::string& error)
{
    spvc_context context = nullptr;
    if (spvc_context_create(&context) != SPVC_SUCCESS) {
        error = "spvc_context_create failed";
        return false;
    }
    bool ok = false;
    // A loop that runs once, so that break leads from a failure to the shared cleanup.
    do {
        spvc_parsed_ir ir = nullptr;
        spvc_compiler compiler = nullptr;
        spvc_resources resources = nullptr;
        // The steps depend on each other and the chain stops at the first that fails. The backend
        // is NONE because nothing is translated here, only reflected.
        if (spvc_context_parse_spirv(context, spirv.data(), spirv.size(), &ir) != SPVC_SUCCESS
            || spvc_context_create_compiler(context, SPVC_BACKEND_NONE, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &compiler)
                   != SPVC_SUCCESS
            || spvc_compiler_create_shader_resources(compiler, &resources) != SPVC_SUCCESS) {
            // The message belongs to the context, so it is copied into `error` before the context
            // goes.
            error = spvc_context_get_last_error_string(context);
            break;
        }
        const spvc_reflected_resource* list = nullptr;
        size_t count = 0;

        r.constantBuffers.clear();
        spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, &list, &count);
        for (size_t i = 0; i < count; ++i) {
            ConstantBuffer cb;
            cb.name = list[i].name;
            cb.slot = spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding);
            // The base type is the struct itself without pointer or array around it; the member
            // names and decorations are attached to that id.
            spvc_type type = spvc_compiler_get_type_handle(compiler, list[i].base_type_id);
            size_t size = 0;
            // The size reaches to the end of the last member and is not rounded up to 16: a float4
            // followed by a float gives 20.
            spvc_compiler_get_declared_struct_size(compiler, type, &size);
            cb.size = static_cast<std::uint32_t>(size);
            const unsigned members = spvc_type_get_num_member_types(type);
            for (unsigned m = 0; m < members; ++m) {
                ConstantMember member;
                member.name = spvc_compiler_get_member_name(compiler, list[i].base_type_id, m);
                unsigned offset = 0;
                spvc_compiler_type_struct_member_offset(compiler, type, m, &offset);
                member.offset = offset;
                spvc_type mt = spvc_compiler_get_type_handle(compiler, spvc_type_get_member_type(type, m));
                member.baseType = baseTypeOf(spvc_type_get_basetype(mt));
                member.vectorSize = spvc_type_get_vector_size(mt);
                member.columns = spvc_type_get_columns(mt);
                // Stride is asked for only where it exists, so arraySize and arrayStride stay 0
                // for plain members. With HLSL packing, float a[3] gives arraySize 3 and
                // arrayStride 16.
                if (spvc_type_get_num_array_dimensions(mt) > 0) {
                    member.arraySize = spvc_type_get_array_dimension(mt, 0);
                    unsigned stride = 0;
                    spvc_compiler_type_struct_member_array_stride(compiler, type, m, &stride);
                    member.arrayStride = stride;
                }
                // Matrix stride and row order are decorations of the struct member, not of the
                // matrix type, hence the lookup by member index.
                if (member.columns > 1) {
                    unsigned stride = 0;
                    spvc_compiler_type_struct_member_matrix_stride(compiler, type, m, &stride);
                    member.matrixStride = stride;
                    member.rowMajor = spvc_compiler_has_member_decoration(compiler, list[i].base_type_id, m,
                                                                          SpvDecorationRowMajor);
                }
                cb.members.push_back(member);
            }
            r.constantBuffers.push_back(cb);
        }

        r.bindings.clear();
        // HLSL declares textures and samplers apart, so they appear as separate images and
        // separate samplers. The bindings end up grouped in this order, and a slot number
        // identifies one only together with its kind.
        const std::pair<spvc_resource_type, BindingKind> kinds[] = {
            {SPVC_RESOURCE_TYPE_SEPARATE_IMAGE, BindingKind::Texture},
            {SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS, BindingKind::Sampler},
            {SPVC_RESOURCE_TYPE_STORAGE_IMAGE, BindingKind::UnorderedAccess},
        };
        for (const auto& [resourceType, kind] : kinds) {
            spvc_resources_get_resource_list_for_type(resources, resourceType, &list, &count);
            for (size_t i = 0; i < count; ++i) {
                ResourceBinding b;
                b.name = list[i].name;
                b.kind = kind;
                b.slot = spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding);
                r.bindings.push_back(b);
            }
        }
        // The three arguments of LocalSize are the x, y and z of numthreads. Other stages have
        // none and keep what threadGroup held.
        if (r.stage == Stage::Compute) {
            for (unsigned axis = 0; axis < 3; ++axis) {
                r.threadGroup[axis]
                    = spvc_compiler_get_execution_mode_argument_by_index(compiler, SpvExecutionModeLocalSize, axis);
            }
        }
        ok = true;
    } while (false);
    spvc_context_destroy(context);
    return ok;
}

}  // namespace Platform::Gpu::Shader
