/*
 * Checks vertex lists from three sides: the records they hold and append, the vertex stream they
 * upload when drawn, and the shader pairs they bind. Records travel as flat runs of 32-bit words,
 * so the same helpers serve both the 28-byte and the 40-byte layouts and lists are addressed
 * through their base class. Draw tests build the stream they expect, draw through a pair of
 * capture shaders that writes the received vertices into a texture, then read that texture back
 * and compare. The Direct3D service, its counters and the shared shader set outlive a single test,
 * so counts are compared as differences and the bind cache is reset around the test that measures
 * it.
 */
#include "media/VertexList.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "ShaderTestSupport.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/VertexListQuad.h"
#include "media/VertexListQuadPosUvCommon.h"
#include "media/VertexListTriangle.h"
#include "platform/gpu/ContextScope.h"
#include "platform/gpu/shader/HlslCompiler.h"

namespace vertex_list_test {

namespace {

using namespace Media;
using Words = std::vector<float>;

// Picks the concrete list class under test. A new enumerator also needs a place in makeList and in
// the predicates below, because record size, alpha position and expected shaders are derived from
// them.
enum class Kind { QuadUv, QuadUvNorm, QuadCol, QuadColNorm, TriUv, TriUvNorm, TriCol, TriColNorm, Common };

// The switch has no default, so a compiler can warn about an enumerator left out; the null return
// is reached only by a value outside the enum.
std::shared_ptr<VertexList> makeList(Kind kind)
{
    switch (kind) {
    case Kind::QuadUv: return std::make_shared<VertexListQuadPosUv>();
    case Kind::QuadUvNorm: return std::make_shared<VertexListQuadPosUvNorm>();
    case Kind::QuadCol: return std::make_shared<VertexListQuadPosColor>();
    case Kind::QuadColNorm: return std::make_shared<VertexListQuadPosColorNorm>();
    case Kind::TriUv: return std::make_shared<VertexListTrianglePosUv>();
    case Kind::TriUvNorm: return std::make_shared<VertexListTrianglePosUvNorm>();
    case Kind::TriCol: return std::make_shared<VertexListTrianglePosColor>();
    case Kind::TriColNorm: return std::make_shared<VertexListTrianglePosColorNorm>();
    case Kind::Common: return std::make_shared<VertexListQuadPosUvCommon>();
    }
    return nullptr;
}

// Separates uv from colour records. Both have four words after the position and optional normal,
// but alpha is the third of them for uv and the fourth for colour, and the two families bind
// different shader pairs.
bool isUv(Kind k)
{
    return k == Kind::QuadUv || k == Kind::QuadUvNorm || k == Kind::TriUv || k == Kind::TriUvNorm
           || k == Kind::Common;
}

bool hasNormal(Kind k)
{
    return k == Kind::QuadUvNorm || k == Kind::QuadColNorm || k == Kind::TriUvNorm || k == Kind::TriColNorm;
}

// Gives the size of a whole primitive: four vertices for the quad classes, three for the triangle
// classes.
bool isQuad(Kind k)
{
    return k == Kind::QuadUv || k == Kind::QuadUvNorm || k == Kind::QuadCol || k == Kind::QuadColNorm
           || k == Kind::Common;
}

// Records as 32-bit words, read and written through memcpy so that every bit survives.
template <class R>
bool recordsOf(VertexList& list, std::vector<std::uint32_t>* out, const std::vector<std::uint32_t>* in)
{
    // The cast doubles as the type test: it succeeds only when the list derives from the template
    // for this record type, and a false result lets the caller try the next one.
    auto* typed = dynamic_cast<VertexListTemplate<R>*>(&list);
    if (typed == nullptr) {
        return false;
    }
    // Words per record: 7 for a 28-byte record, 10 for a 40-byte one.
    constexpr std::size_t n = sizeof(R) / 4;
    if (in != nullptr) {
        // Only whole records are pushed; with n = 7, an input of 9 words adds one vertex and drops
        // the last two words.
        for (std::size_t i = 0; i + n <= in->size(); i += n) {
            R r;
            std::memcpy(&r, in->data() + i, sizeof r);
            typed->vertices.push_back(r);
        }
    }
    // Runs after the push, so a call given both pointers would read back the new records too.
    if (out != nullptr) {
        out->resize(typed->vertices.size() * n);
        std::memcpy(out->data(), typed->vertices.data(), out->size() * 4);
    }
    return true;
}

// Finds the record type by trial. The chain stops at the first match, so one instantiation at most
// touches the list.
void access(VertexList& list, std::vector<std::uint32_t>* out, const std::vector<std::uint32_t>* in)
{
    const bool found = recordsOf<XYZ_UV>(list, out, in) || recordsOf<XYZ_UV_NORM>(list, out, in)
                       || recordsOf<XYZ_COL>(list, out, in) || recordsOf<XYZ_COL_NORM>(list, out, in);
    // A fatal assertion in a helper returns from the helper alone; the calling test goes on, with
    // an empty result in the case of bitsOf.
    ASSERT_TRUE(found);
}

std::vector<std::uint32_t> bitsOf(VertexList& list)
{
    std::vector<std::uint32_t> out;
    access(list, &out, nullptr);
    return out;
}

// Comparing words instead of floats lets a NaN equal itself and tells negative zero from zero,
// which float comparison cannot do.
std::uint32_t bits(float f)
{
    std::uint32_t b = 0;
    std::memcpy(&b, &f, 4);
    return b;
}

float fromBits(std::uint32_t b)
{
    float f = 0;
    std::memcpy(&f, &b, 4);
    return f;
}

// Appends one or more records given as floats. The word count should be a multiple of the list's
// record size, since a remainder is dropped without an error.
void push(VertexList& list, const Words& words)
{
    std::vector<std::uint32_t> in;
    for (float w : words) {
        in.push_back(bits(w));
    }
    access(list, nullptr, &in);
}

// Three position words and four trailing words, plus three for the normal where there is one: 7
// words are 28 bytes, 10 words are 40 bytes.
std::size_t wordsPerRecord(Kind k)
{
    return hasNormal(k) ? 10 : 7;
}

// ---------------------------------------------------------------------------------------------
// Unit quad, instances, emptiness

TEST(VertexListUnitQuad, RewrittenInPlaceForEachSize)
{
    // The size is the full width and height, centred on the origin, so 3 by 2 gives corners at x =
    // -1.5 and 1.5 and y = -1 and 1.
    VertexListQuadPosUvCommon* quad = VertexListQuadPosUvCommon::getQuad(3, 2);
    ASSERT_NE(quad, nullptr);
    // Columns are x, y, z, u, v, alpha and the tail word. The corner order, around the outline
    // from the lowest x and y, is the one that kFlat repeats for the drawing tests.
    const float want[4][7] = {
        {-1.5f, -1, 0, 0, 0, 1, 0},
        {1.5f, -1, 0, 1, 0, 1, 0},
        {1.5f, 1, 0, 1, 1, 1, 0},
        {-1.5f, 1, 0, 0, 1, 1, 0},
    };
    auto got = bitsOf(*quad);
    ASSERT_EQ(got.size(), 28u);
    for (std::size_t i = 0; i < 28; ++i) {
        EXPECT_EQ(got[i], bits(want[i / 7][i % 7])) << i;  // the tail is the word 0
    }
    // Another size rewrites the same list, also after a caller left more vertices on it.
    quad->vertices.push_back(quad->vertices[0]);
    EXPECT_EQ(VertexListQuadPosUvCommon::getQuad(5, 1), quad);
    ASSERT_EQ(quad->vertices.size(), 4u);
    // Corner 2 is the positive corner, so a size of 5 by 1 puts it at (2.5, 0.5).
    EXPECT_EQ(quad->vertices[2].x, 2.5f);
    EXPECT_EQ(quad->vertices[2].y, 0.5f);
    EXPECT_EQ(quad->vertices[0].x, -2.5f);
}

TEST(VertexListInstances, SameClassEmptyAndCommonMakesPlainQuads)
{
    const struct {
        Kind kind;
        // A reference, because type_info objects cannot be copied.
        const std::type_info& made;
    } cases[] = {
        {Kind::QuadUv, typeid(VertexListQuadPosUv)},
        {Kind::QuadUvNorm, typeid(VertexListQuadPosUvNorm)},
        {Kind::QuadCol, typeid(VertexListQuadPosColor)},
        {Kind::QuadColNorm, typeid(VertexListQuadPosColorNorm)},
        {Kind::TriUv, typeid(VertexListTrianglePosUv)},
        {Kind::TriUvNorm, typeid(VertexListTrianglePosUvNorm)},
        {Kind::TriCol, typeid(VertexListTrianglePosColor)},
        {Kind::TriColNorm, typeid(VertexListTrianglePosColorNorm)},
        {Kind::Common, typeid(VertexListQuadPosUv)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.made.name());
        auto list = makeList(c.kind);
        EXPECT_TRUE(list->empty());
        // One record filled with ones is enough to make the list non-empty, so the later check on
        // the new instance shows that contents are not carried over.
        push(*list, Words(wordsPerRecord(c.kind), 1.0f));
        EXPECT_FALSE(list->empty());
        auto made = list->createInstance();
        ASSERT_NE(made, nullptr);
        // typeid reports the dynamic type when given a reference to a polymorphic object; applied
        // to the pointer itself it would name the pointer type.
        const VertexList& instance = *made;
        EXPECT_EQ(typeid(instance), c.made);
        EXPECT_TRUE(made->empty());
        EXPECT_NE(made, list);
    }
    // The shared unit quad's instance is a list of its own.
    auto plain = VertexListQuadPosUvCommon::getQuad(2, 2)->createInstance();
    const VertexList& instance = *plain;
    EXPECT_EQ(typeid(instance), typeid(VertexListQuadPosUv));
}

// ---------------------------------------------------------------------------------------------
// Appending transformed

// p' = (x, y, z, 1) M / w in double precision, M[row][column].
std::array<double, 3> project(const VertexList::Matrix& m, double x, double y, double z)
{
    double r[4];
    for (int j = 0; j < 4; ++j) {
        // The matrix is stored row by row, so element [row][column] is m[4 * row + column]. The
        // vector multiplies from the left, which puts the translation in elements 12 to 14.
        r[j] = x * m[static_cast<std::size_t>(j)] + y * m[static_cast<std::size_t>(4 + j)]
               + z * m[static_cast<std::size_t>(8 + j)] + m[static_cast<std::size_t>(12 + j)];
    }
    return {r[0] / r[3], r[1] / r[3], r[2] / r[3]};
}

// Here w = 0.5 z + 2. The first source record, (0.5, -1, 1), becomes (1.75, -4.5, 4) with w = 2.5,
// which divides out to (0.7, -1.8, 1.6). A transform that skipped the division would miss this by
// far.
const VertexList::Matrix kPerspective = {
    2.0f, 0.0f, 0.0f, 0.0f,   //
    0.5f, 3.0f, 0.0f, 0.0f,   //
    0.25f, 0.5f, 1.0f, 0.5f,  // w grows with z
    1.0f, -2.0f, 3.0f, 2.0f,
};
// Stretches x alone, so a unit normal with an x part changes length and any renormalising would
// show in the result.
const VertexList::Matrix kScaleX = {
    2.0f, 0.0f, 0.0f, 0.0f,  //
    0.0f, 1.0f, 0.0f, 0.0f,  //
    0.0f, 0.0f, 1.0f, 0.0f,  //
    0.0f, 0.0f, 0.0f, 1.0f,
};
// Leaves positions as they are, so cases that use it isolate the alpha factor, the record type
// check or the growth of the list.
const VertexList::Matrix kIdentity = {
    1.0f, 0.0f, 0.0f, 0.0f,  //
    0.0f, 1.0f, 0.0f, 0.0f,  //
    0.0f, 0.0f, 1.0f, 0.0f,  //
    0.0f, 0.0f, 0.0f, 1.0f,
};

// Source records: varied positions, unit normals along x, and tail words no arithmetic may
// pass through unchanged (a signalling NaN, negative zero, a denormal).
std::vector<Words> sourceRecords(Kind kind)
{
    const std::uint32_t tails[3] = {0x7FA00001u, 0x80000000u, 0x00000001u};
    std::vector<Words> out;
    for (int i = 0; i < 3; ++i) {
        const float f = static_cast<float>(i);
        // The positions are (0.5, -1, 1), (1.5, 1, 1.25) and (2.5, 3, 1.5). Their z values keep w
        // between 2.5 and 2.75 under kPerspective, well clear of a division by zero.
        Words w = {0.5f + f, -1.0f + 2.0f * f, 0.25f * f + 1.0f};
        if (hasNormal(kind)) {
            w.insert(w.end(), {1.0f, 0.0f, 0.0f});
        }
        if (isUv(kind)) {
            // The order is u, v, alpha, tail. The tail is the word that has to come through bit
            // for bit, hence the special patterns.
            w.insert(w.end(), {0.1f * f, 0.9f - 0.1f * f, 0.6f + 0.1f * f, fromBits(tails[i])});
        } else {
            // Colour records end in alpha, running from 0.7 to 0.9, and have no spare tail word.
            w.insert(w.end(), {0.2f + 0.1f * f, 0.3f, 0.4f - 0.1f * f, 0.7f + 0.1f * f});
        }
        out.push_back(w);
    }
    return out;
}

TEST(VertexListAppend, TransformsOrLeavesAlone)
{
    // Target and source may be different classes: an append goes through when the record types
    // agree, as with uv triangles into uv quads, and is ignored when they differ, even if both are
    // uv lists.
    const struct {
        const char* name;
        Kind target;
        Kind source;
        const VertexList::Matrix* matrix;
        float factor;
        bool appends;
    } cases[] = {
        {"uv quads, perspective, half alpha", Kind::QuadUv, Kind::QuadUv, &kPerspective, 0.5f, true},
        {"uv quads take uv triangles", Kind::QuadUv, Kind::TriUv, &kPerspective, 1.0f, true},
        {"uv normals, perspective", Kind::TriUvNorm, Kind::QuadUvNorm, &kPerspective, 0.25f, true},
        {"uv normals scaled, not renormalised", Kind::QuadUvNorm, Kind::QuadUvNorm, &kScaleX, 1.0f, true},
        {"colours, perspective", Kind::QuadCol, Kind::TriCol, &kPerspective, 0.5f, true},
        {"colour normals, perspective", Kind::QuadColNorm, Kind::QuadColNorm, &kPerspective, 2.0f, true},
        {"the unit quad's class takes uv quads", Kind::Common, Kind::QuadUv, &kIdentity, 0.5f, true},
        {"uv list ignores a colour list", Kind::QuadUv, Kind::QuadCol, &kIdentity, 1.0f, false},
        {"uv list ignores 40-byte uv records", Kind::QuadUv, Kind::QuadUvNorm, &kIdentity, 1.0f, false},
        {"colour normals ignore plain colours", Kind::TriColNorm, Kind::TriCol, &kIdentity, 1.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = makeList(c.target);
        auto source = makeList(c.source);
        // A record already in the target, marked by 42 in its first word, shows that new vertices
        // go after the existing ones and do not replace them.
        Words kept(wordsPerRecord(c.target), 0.0f);
        kept[0] = 42.0f;
        push(*target, kept);
        const auto records = sourceRecords(c.source);
        for (const auto& r : records) {
            push(*source, r);
        }
        const auto sourceBits = bitsOf(*source);
        target->appendTransformed(source, *c.matrix, c.factor);
        EXPECT_EQ(bitsOf(*source), sourceBits);  // the source is not touched
        const auto got = bitsOf(*target);
        const std::size_t n = wordsPerRecord(c.target);
        // One kept record plus three appended ones, or the kept record alone when the source is
        // ignored.
        ASSERT_EQ(got.size(), n * (c.appends ? 4 : 1));
        EXPECT_EQ(got[0], bits(42.0f));
        if (!c.appends) {
            continue;
        }
        for (std::size_t v = 0; v < records.size(); ++v) {
            SCOPED_TRACE(v);
            const Words& in = records[v];
            // Skips the kept record: source vertex v lands at record v + 1.
            const std::uint32_t* out = got.data() + (v + 1) * n;
            const auto p = project(*c.matrix, in[0], in[1], in[2]);
            for (std::size_t k = 0; k < 3; ++k) {
                // The list stores floats while the expectation is computed in doubles, so the
                // tolerance has a fixed part for values near zero and a relative part for large
                // ones.
                EXPECT_NEAR(fromBits(out[k]), p[k], 1e-5 * (1.0 + std::abs(p[k])));
            }
            std::size_t rest = 3;
            if (hasNormal(c.target)) {
                // A normal is expected to become the projected tip minus the projected base. For
                // the first record under kPerspective the tip (1.5, -1, 1) projects to x = 1.5 and
                // the base to 0.7, so nx becomes 0.8. That equals 2 / 2.5, which shows that the
                // division by w reaches normals as well.
                const auto q = project(*c.matrix, in[0] + in[3], in[1] + in[4], in[2] + in[5]);
                for (std::size_t k = 0; k < 3; ++k) {
                    EXPECT_NEAR(fromBits(out[3 + k]), q[k] - p[k], 1e-5 * (1.0 + std::abs(q[k])));
                }
                rest = 6;
            }
            // The alpha word (the fourth after the rest's start for colours, the third for uv)
            // is multiplied; every other word is copied bit for bit.
            const std::size_t alpha = isUv(c.target) ? rest + 2 : rest + 3;
            // For uv records alpha is word 5, or word 8 after a normal; for colour records it is
            // word 6 or 9.
            for (std::size_t k = rest; k < n; ++k) {
                if (k == alpha) {
                    // The product is taken in float, as the exact bit comparison requires. The
                    // case with factor 2 turns an alpha of 0.7 into 1.4, so clamping to 1 would
                    // fail here.
                    EXPECT_EQ(out[k], bits(in[k] * c.factor)) << k;
                } else {
                    EXPECT_EQ(out[k], bits(in[k])) << k;
                }
            }
        }
    }
}

TEST(VertexListAppend, ScaledNormalKeepsItsLength)
{
    auto list = makeList(Kind::TriUvNorm);
    auto source = makeList(Kind::TriUvNorm);
    // The normal (0.6, 0, 0.8) has unit length and sits at the origin. Doubling x gives (1.2, 0,
    // 0.8), about 1.44 long, and that length has to survive.
    push(*source, {0, 0, 0, 0.6f, 0.0f, 0.8f, 0, 0, 1, 0});
    list->appendTransformed(source, kScaleX, 1.0f);
    const auto& v = dynamic_cast<VertexListTrianglePosUvNorm&>(*list).vertices;
    ASSERT_EQ(v.size(), 1u);
    EXPECT_FLOAT_EQ(v[0].nx, 1.2f);
    EXPECT_FLOAT_EQ(v[0].nz, 0.8f);
}

TEST(VertexListAppend, ToItselfAndExactCapacity)
{
    auto list = makeList(Kind::QuadCol);
    for (const auto& r : sourceRecords(Kind::QuadCol)) {
        push(*list, r);
    }
    // Refers to the vector member itself, so it stays valid when an append moves the elements to
    // new storage.
    auto& vertices = dynamic_cast<VertexListQuadPosColor&>(*list).vertices;
    vertices.shrink_to_fit();
    // shrink_to_fit is only a request in the standard, so the exact capacity is confirmed before
    // the test relies on it.
    ASSERT_EQ(vertices.capacity(), 3u);
    const auto before = bitsOf(*list);
    // A list appended to itself reads only the vertices it had.
    list->appendTransformed(list, kIdentity, 0.5f);
    ASSERT_EQ(vertices.size(), 6u);
    // With no spare room, the append has to grow the very vector it is reading from, and the
    // expected growth is to exactly the 3 + 3 vertices needed.
    EXPECT_EQ(vertices.capacity(), 6u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Record i starts at word 7 * i, with x as its first word and alpha as its seventh. The
        // expected values come from the copy taken before the append.
        EXPECT_EQ(vertices[i + 3].x, fromBits(before[i * 7]));
        EXPECT_EQ(vertices[i + 3].a, fromBits(before[i * 7 + 6]) * 0.5f);
    }
    // Enough room already: the capacity stays.
    vertices.reserve(20);
    // The list doubles again, from 6 to 12, which fits in the reserved 20.
    list->appendTransformed(list, kIdentity, 1.0f);
    EXPECT_EQ(vertices.size(), 12u);
    EXPECT_EQ(vertices.capacity(), 20u);
    // An empty source or none appends nothing.
    list->appendTransformed(makeList(Kind::QuadCol), kIdentity, 1.0f);
    list->appendTransformed(nullptr, kIdentity, 1.0f);
    EXPECT_EQ(vertices.size(), 12u);
}

// Room made once for a run of appends: the appends then leave the vertices where they are.
TEST(VertexListAppend, ReservedAppendsDoNotMoveTheList)
{
    auto list = makeList(Kind::QuadCol);
    auto source = makeList(Kind::QuadCol);
    for (const auto& r : sourceRecords(Kind::QuadCol)) {
        push(*list, r);
        push(*source, r);
    }
    auto& vertices = dynamic_cast<VertexListQuadPosColor&>(*list).vertices;
    // Room is counted as the current vertices plus the source's size times the number of appends:
    // 3 + 3 * 100 = 303.
    list->reserveAppends(source, 100);
    EXPECT_EQ(vertices.capacity(), 303u);
    // The address of the first vertex would change on a reallocation, so comparing it after the
    // run proves that there was none.
    const auto* data = vertices.data();
    for (int i = 0; i < 100; ++i) {
        list->appendTransformed(source, kIdentity, 1.0f);
    }
    EXPECT_EQ(vertices.size(), 303u);
    EXPECT_EQ(vertices.data(), data);
    // Another record type, an empty source or none change nothing; a count no list can hold is refused.
    list->reserveAppends(makeList(Kind::QuadUv), 1000);
    list->reserveAppends(makeList(Kind::QuadCol), 1000);
    list->reserveAppends(nullptr, 1000);
    EXPECT_EQ(vertices.capacity(), 303u);
    // Three vertices times SIZE_MAX / 2 does not even fit in a size_t, so a wrapped product must
    // not pass for a smaller request. The size check that follows confirms that the refusal leaves
    // the vertices alone.
    EXPECT_THROW(list->reserveAppends(source, SIZE_MAX / 2), std::length_error);
    EXPECT_EQ(vertices.size(), 303u);
}

// ---------------------------------------------------------------------------------------------
// Drawing: a capture pair of shaders records what the layer received. Each vertex is placed by
// its stream position (slot = position mod 3, so the three vertices of any triangle, in a
// list or a strip, take distinct corners around the one pixel) and carries its words to the
// pixel in its slot; the pixel shader divides the interpolated words by the slot's weight and
// stores them in the row of its primitive.

const char* kCaptureOutputs = R"(
struct Out {
    float4 pos : SV_Position;
    noperspective float3 weight : TEXCOORD0;
    noperspective float4 s0a : TEXCOORD1; noperspective float4 s0b : TEXCOORD2; noperspective float4 s0c : TEXCOORD3;
    noperspective float4 s1a : TEXCOORD4; noperspective float4 s1b : TEXCOORD5; noperspective float4 s1c : TEXCOORD6;
    noperspective float4 s2a : TEXCOORD7; noperspective float4 s2b : TEXCOORD8; noperspective float4 s2c : TEXCOORD9;
};
)";

// A vertex fills its own slot's outputs and leaves the others zero, so at the pixel a slot holds
// that vertex's word times its weight. The corners surround the centre evenly, giving weights of
// one third: a word of 12 arrives as 4, and dividing by the weight restores 12. The first word
// carries the stream position. Placement ignores the record's own position, so degenerate
// triangles are captured too.
const char* kCapturePlace = R"(
Out place(uint id, float4 a, float4 b, float4 c)
{
    Out o = (Out)0;
    uint slot = id % 3;
    float angle = 2.09439510 * slot;
    o.pos = float4(0.9 * cos(angle), 0.9 * sin(angle), 0.5, 1.0);
    o.weight = float3(slot == 0, slot == 1, slot == 2);
    float4 w = float4(id, a.yzw);
    if (slot == 0) { o.s0a = w; o.s0b = b; o.s0c = c; }
    else if (slot == 1) { o.s1a = w; o.s1b = b; o.s1c = c; }
    else { o.s2a = w; o.s2b = b; o.s2c = c; }
    return o;
}
)";

// The vertex position comes last so that the input layout holds only the record's inputs.
const char* kCapture28 = R"(
Out main(float3 p : POSITION, float4 c : COLOR, uint id : SV_VertexID)
{
    return place(id, float4(0, p), c, float4(0, 0, 0, 0));
}
)";

// Packs the ten record words directly after the stream position: three of position, three of
// normal, then four more across the last two vectors. The readback depends on this unbroken order.
const char* kCapture40 = R"(
Out main(float3 p : POSITION, float3 n : NORMAL, float4 c : COLOR, uint id : SV_VertexID)
{
    return place(id, float4(0, p), float4(n, c.x), float4(c.yzw, 0));
}
)";

// Row is the primitive number and column is slot * 12 + word. Primitive numbers start again at
// zero with each draw, so a later draw overwrites the rows of an earlier one. The texture sits at
// u1 because render targets and unordered access views share slots in a pixel shader, and the
// render target holds slot 0.
const char* kCapturePixel = R"(
RWTexture2D<float> capture : register(u1);
void put(uint row, uint slot, float weight, float4 a, float4 b, float4 c)
{
    float4 v[3] = { a / weight, b / weight, c / weight };
    for (uint k = 0; k < 12; ++k) {
        capture[uint2(slot * 12 + k, row)] = v[k / 4][k % 4];
    }
}
float4 main(Out i, uint primitive : SV_PrimitiveID) : SV_Target
{
    put(primitive, 0, i.weight.x, i.s0a, i.s0b, i.s0c);
    put(primitive, 1, i.weight.y, i.s1a, i.s1b, i.s1c);
    put(primitive, 2, i.weight.z, i.s2a, i.s2b, i.s2c);
    return float4(0, 0, 0, 1);
}
)";

// Limits one capture to 16 primitives; the largest draw here, two quads as a list, makes four.
constexpr std::uint32_t kCaptureRows = 16;
// Three slots of twelve words: the stream position, up to ten record words and padding.
constexpr std::uint32_t kCaptureWidth = 36;

// Compile and creation failures are recorded as non-fatal, so the function still returns, possibly
// with a null shader, and the test carries on to its own checks.
std::shared_ptr<Platform::Gpu::ShaderObject> compiled(const std::string& text, Platform::Gpu::Shader::Stage stage)
{
    std::vector<std::uint8_t> blob;
    std::string messages;
    EXPECT_TRUE(Platform::Gpu::Shader::compileHlsl("capture.hlsl", text, "main", stage, blob, messages)) << messages;
    std::shared_ptr<Platform::Gpu::ShaderObject> shader;
    auto& device = *Direct3DService::Get().device;
    const auto hr = stage == Platform::Gpu::Shader::Stage::Vertex ? device.createVertexShader(blob.data(), blob.size(), shader)
                                                                 : device.createPixelShader(blob.data(), blob.size(), shader);
    EXPECT_GE(hr, 0);
    return shader;
}

// Shader and layout are kept together because both depend on the record size.
struct CaptureShaders {
    std::shared_ptr<Platform::Gpu::ShaderObject> vertex;
    std::shared_ptr<Platform::Gpu::InputLayout> layout;
};

// Position, normal and the four words after them: every word of the record the stride spans.
const CaptureShaders& captureShaders(bool wide)
{
    // Index 0 serves 28-byte vertices and index 1 serves 40-byte ones. A pair is built on first
    // use and reused by later tests.
    static CaptureShaders shaders[2];
    CaptureShaders& s = shaders[wide ? 1 : 0];
    if (!s.vertex) {
        s.vertex = compiled(std::string(kCaptureOutputs) + kCapturePlace + (wide ? kCapture40 : kCapture28),
                            Platform::Gpu::Shader::Stage::Vertex);
        std::vector<Platform::Gpu::InputElement> elements = {{"POSITION", 0, Platform::Gpu::kFormatRgb32Float}};
        if (wide) {
            elements.push_back({"NORMAL", 0, Platform::Gpu::kFormatRgb32Float});
        }
        // The last four words are read as COLOR for uv lists too. The capture only moves words
        // around, so their meaning does not matter here.
        elements.push_back({"COLOR", 0, Platform::Gpu::kFormatRgba32Float});
        EXPECT_GE(Direct3DService::Get().device->createInputLayout(elements.data(),
                                                                   static_cast<std::uint32_t>(elements.size()), s.layout),
                  0);
    }
    return s;
}

// Three of these make a Primitive, indexed by slot, which is the stream position modulo 3, and not
// by the order of the vertices within the triangle.
struct CapturedVertex {
    int position = -1;  // in the uploaded stream
    Words words;        // the record's words as the vertex shader read them
};
using Primitive = std::array<CapturedVertex, 3>;

// Draws through `draw` with the capture shaders for 28- or 40-byte vertices; returns one entry per
// primitive the layer rasterised, in primitive order.
std::vector<Primitive> capture(bool wide, const std::function<void()>& draw)
{
    auto& resources = ShaderTest::shared();
    auto& d3d = Direct3DService::Get();
    // One pixel shader serves both vertex shaders, because they share the same output structure.
    static const auto pixel = compiled(std::string(kCaptureOutputs) + kCapturePixel, Platform::Gpu::Shader::Stage::Pixel);
    const CaptureShaders& shaders = captureShaders(wide);

    Platform::Gpu::TextureDesc desc;
    desc.width = kCaptureWidth;
    desc.height = kCaptureRows;
    desc.format = Platform::Gpu::kFormatR32Float;
    desc.bindFlags = Platform::Gpu::kBindUnorderedAccess | Platform::Gpu::kBindShaderResource;
    std::shared_ptr<Platform::Gpu::Texture> texture;
    EXPECT_GE(d3d.device->createTexture2D(desc, nullptr, texture), 0);
    std::shared_ptr<Platform::Gpu::UnorderedAccessView> view;
    EXPECT_GE(d3d.device->createUnorderedAccessView(texture, view), 0);
    // Stream positions start at zero, so a negative first texel marks a row that no primitive
    // wrote.
    const float unwritten[4] = {-1, -1, -1, -1};
    d3d.context->clearUnorderedAccessViewFloat(view, unwritten);

    RenderBuffer target(10, 1, 0);
    // With a target of a single pixel, each captured triangle runs the pixel shader for one pixel
    // and fills its row once.
    target.createTexture2D(1, 1);
    d3d.setRenderTargetAndUnorderedAccessViews(target, 1, &view);
    d3d.bindRasterizerState(resources.rasterizerStates.state(0));
    d3d.bindBlendState(resources.blendStates.state(4), nullptr);
    d3d.bindVertexShader(shaders.vertex);
    d3d.context->iaSetInputLayout(shaders.layout);
    d3d.bindPixelShader(pixel);
    // The callback has to leave the shaders and the input layout bound above in place, otherwise
    // nothing meaningful reaches the capture texture.
    draw();
    d3d.context->setRenderTarget(nullptr);

    std::vector<Primitive> primitives;
    Platform::Gpu::ContextScope scope(*d3d.device);
    std::shared_ptr<Platform::Gpu::StagingTexture> staging;
    // A staging texture may not carry bind flags, while size and format must match for the copy,
    // so the same description is reused with the flags cleared.
    desc.bindFlags = 0;
    EXPECT_GE(d3d.device->createStagingTexture(desc, staging), 0);
    EXPECT_GE(d3d.context->copyResource(staging, texture), 0);
    Platform::Gpu::MappedSubresource mapped;
    EXPECT_GE(d3d.context->map(staging, mapped), 0);
    const std::size_t words = wide ? 10 : 7;
    for (std::uint32_t row = 0; row < kCaptureRows; ++row) {
        // Rows are stepped by the mapped pitch in bytes, which may be larger than the 36 * 4 = 144
        // bytes of texels in a row.
        const auto* texels = reinterpret_cast<const float*>(static_cast<const std::uint8_t*>(mapped.data)
                                                            + static_cast<std::size_t>(row) * mapped.rowPitch);
        // Primitive numbers run upward from zero without gaps, so the first unwritten row ends the
        // list.
        if (texels[0] < 0.0f) {
            break;
        }
        Primitive p;
        for (std::size_t slot = 0; slot < 3; ++slot) {
            const float* t = texels + slot * 12;
            // The position has been through interpolation and a division, so it is rounded to the
            // nearest integer instead of truncated: 2.9999 must read as 3.
            p[slot].position = static_cast<int>(std::lround(t[0]));
            p[slot].words.assign(t + 1, t + 1 + words);
        }
        primitives.push_back(p);
    }
    d3d.context->unmap(staging);
    return primitives;
}

// Compares captured primitives with the expected stream, vertex by vertex, under the given
// topology.
void expectStream(const std::vector<Primitive>& got, bool strip, const std::vector<Words>& stream)
{
    const std::size_t n = stream.size();
    // A strip of n vertices makes n - 2 triangles and a list makes n / 3: 4 strip vertices give 2
    // triangles, 12 list vertices give 4. The guard keeps the unsigned subtraction from wrapping
    // for short streams.
    const std::size_t primitives = strip ? (n >= 3 ? n - 2 : 0) : n / 3;
    ASSERT_EQ(got.size(), primitives) << (strip ? "strip" : "list");
    for (std::size_t p = 0; p < primitives; ++p) {
        const std::size_t first = strip ? p : 3 * p;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t position = first + k;
            // Looking a vertex up by slot makes the check independent of the order within a
            // triangle. Strip triangle 1 covers positions 1, 2 and 3, found in slots 1, 2 and 0.
            const CapturedVertex& v = got[p][position % 3];
            ASSERT_EQ(v.position, static_cast<int>(position)) << "primitive " << p;
            ASSERT_EQ(v.words.size(), stream[position].size());
            for (std::size_t w = 0; w < v.words.size(); ++w) {
                const float want = stream[position][w];
                // The captured words carry rounding from the interpolation and the division by
                // weight, so an exact match cannot be asked for.
                EXPECT_NEAR(v.words[w], want, 1e-4f + 1e-5f * std::abs(want))
                    << "primitive " << p << " vertex " << position << " word " << w;
            }
        }
    }
}

struct Vec {
    double x, y, z;
};
Vec sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector stays zero; dividing by its length would give NaN, while degenerate faces are
// expected to carry a zero normal.
Vec unit(Vec v)
{
    const double l = std::sqrt(dot(v, v));
    return l == 0.0 ? Vec{0, 0, 0} : Vec{v.x / l, v.y / l, v.z / l};
}
Vec at(const Words& w) { return {w[0], w[1], w[2]}; }

// Corners of a flat quad in the unit quad's order, and of a bow-tie whose halves on the V1-V3
// diagonal face opposite ways (corner 2 pulled across that diagonal).
const Vec kFlat[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
// Triangle 0, 1, 3 has the cross product z = -1 and triangle 3, 1, 2 has z = 5, so their sum is 4
// and the normalised face normal is +z.
const Vec kBowTie[4] = {{0, 0, 0}, {1, 0, 0}, {-2, -2, 0}, {0, 1, 0}};

// FlatThenBowTie changes shape at vertex 4, so in a list of two quads the first is flat and the
// second is a bow-tie.
enum class Shape { Flat, BowTie, FlatThenBowTie };
// Says where the expected normal comes from: not uploaded, taken from the record, or computed from
// the positions of the quad or of the triangle.
enum class Normals { None, Stored, FaceOfQuad, FaceOfTriangle };

// Vertex i of a list: the shape's corners, a stored normal and four distinct words after it.
Words vertexWords(Kind kind, Shape shape, std::size_t i)
{
    const bool second = i >= 4;
    const bool bowTie = shape == Shape::BowTie || (shape == Shape::FlatThenBowTie && second);
    const Vec p = (bowTie ? kBowTie : kFlat)[i % 4];
    Words w = {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
    const float f = static_cast<float>(i);
    if (hasNormal(kind)) {
        // These values are not of unit length and their y is -0.5, so a stored normal cannot pass
        // for the computed normal of these shapes, which points along z.
        w.insert(w.end(), {0.25f * f, -0.5f, 0.75f - 0.125f * f});
    }
    // The words differ from vertex to vertex, so a swapped vertex is noticed. Vertex 4 gets 3, 1,
    // 0.625 and 14.
    w.insert(w.end(), {1.0f + 0.5f * f, 2.0f - 0.25f * f, 0.5f + 0.03125f * f, 10.0f + f});
    return w;
}

// The record's words as uploaded: without normals for 28 bytes, with the given normal for 40.
Words uploaded(Kind kind, const Words& w, bool wide, const Vec& normal)
{
    Words pos(w.begin(), w.begin() + 3);
    // Counted from the end, so the same line works with and without a normal in between.
    Words rest(w.end() - 4, w.end());
    Words out = pos;
    if (wide) {
        // A stored normal wins over the computed one; the argument matters only for records that
        // have none.
        if (hasNormal(kind)) {
            out.insert(out.end(), w.begin() + 3, w.begin() + 6);
        } else {
            out.insert(out.end(), {static_cast<float>(normal.x), static_cast<float>(normal.y),
                                   static_cast<float>(normal.z)});
        }
    }
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

TEST(VertexListDraw, EachRowOfTheDrawTable)
{
    // The usual split is along V1-V3: triangles 0, 1, 3 and 3, 1, 2 in a list, or the strip 0, 1,
    // 3, 2 for a lone quad, which covers the same two. A 28-byte bow-tie that gets a computed
    // normal is split along V0-V2 instead, as strip 1, 2, 0, 3. Records with stored normals keep
    // V1-V3. Vertices beyond the last whole primitive are left out, so 7 vertices make one quad.
    const struct {
        const char* name;
        Kind kind;
        std::size_t count;
        Shape shape;
        bool withNormal;
        bool strip;
        std::vector<std::size_t> order;  // list vertices of the uploaded stream
        Normals normals;
    } cases[] = {
        {"28-byte quad alone: strip", Kind::QuadUv, 4, Shape::Flat, false, true, {0, 1, 3, 2}, Normals::None},
        {"28-byte quads: list", Kind::QuadCol, 8, Shape::Flat, false, false,
         {0, 1, 3, 3, 1, 2, 4, 5, 7, 7, 5, 6}, Normals::None},
        {"seven vertices: one quad", Kind::QuadUv, 7, Shape::Flat, false, false, {0, 1, 3, 3, 1, 2}, Normals::None},
        {"bow-tie without normals stays on V1-V3", Kind::QuadCol, 4, Shape::BowTie, false, true, {0, 1, 3, 2},
         Normals::None},
        {"28-byte quad alone with normal", Kind::QuadUv, 4, Shape::Flat, true, true, {0, 1, 3, 2},
         Normals::FaceOfQuad},
        {"bow-tie with normal splits on V0-V2", Kind::QuadCol, 4, Shape::BowTie, true, true, {1, 2, 0, 3},
         Normals::FaceOfQuad},
        {"28-byte quads with normals: list", Kind::QuadUv, 8, Shape::FlatThenBowTie, true, false,
         {0, 1, 3, 3, 1, 2, 5, 6, 4, 4, 6, 7}, Normals::FaceOfQuad},
        {"40-byte quad alone drops normals", Kind::QuadUvNorm, 4, Shape::Flat, false, true, {0, 1, 3, 2},
         Normals::None},
        {"40-byte quads drop normals: list", Kind::QuadColNorm, 8, Shape::FlatThenBowTie, false, false,
         {0, 1, 3, 3, 1, 2, 4, 5, 7, 7, 5, 6}, Normals::None},
        {"40-byte quad alone keeps its normals and diagonal", Kind::QuadColNorm, 4, Shape::BowTie, true, true,
         {0, 1, 3, 2}, Normals::Stored},
        {"40-byte quads with normals: list", Kind::QuadUvNorm, 9, Shape::FlatThenBowTie, true, false,
         {0, 1, 3, 3, 1, 2, 4, 5, 7, 7, 5, 6}, Normals::Stored},
        {"28-byte triangles copied", Kind::TriUv, 7, Shape::FlatThenBowTie, false, false, {0, 1, 2, 3, 4, 5},
         Normals::None},
        {"28-byte triangles with face normals", Kind::TriCol, 6, Shape::FlatThenBowTie, true, false,
         {0, 1, 2, 3, 4, 5}, Normals::FaceOfTriangle},
        {"40-byte triangles drop normals", Kind::TriColNorm, 6, Shape::Flat, false, false, {0, 1, 2, 3, 4, 5},
         Normals::None},
        {"40-byte triangles as stored", Kind::TriUvNorm, 5, Shape::Flat, true, false, {0, 1, 2}, Normals::Stored},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = makeList(c.kind);
        std::vector<Words> source;
        for (std::size_t i = 0; i < c.count; ++i) {
            source.push_back(vertexWords(c.kind, c.shape, i));
            push(*list, source.back());
        }
        std::vector<Words> stream;
        for (std::size_t k = 0; k < c.order.size(); ++k) {
            const std::size_t v = c.order[k];
            Vec normal{0, 0, 0};
            if (c.normals == Normals::FaceOfQuad) {
                // Rounds down to the first vertex of the quad that holds v: vertex 6 belongs to
                // the quad starting at 4.
                const std::size_t q = v / 4 * 4;
                // The two halves are taken along V1-V3 even where the stream is split the other
                // way, so the choice of diagonal does not change the expected normal.
                const Vec n1 = cross(sub(at(source[q + 3]), at(source[q])), sub(at(source[q + 1]), at(source[q])));
                const Vec n2
                    = cross(sub(at(source[q + 2]), at(source[q + 3])), sub(at(source[q + 1]), at(source[q + 3])));
                // The halves are added before normalising. A cross product is as long as twice its
                // triangle's area, so the larger half decides the direction.
                normal = unit({n1.x + n2.x, n1.y + n2.y, n1.z + n2.z});
            } else if (c.normals == Normals::FaceOfTriangle) {
                const std::size_t t = v / 3 * 3;
                normal = unit(cross(sub(at(source[t + 2]), at(source[t])), sub(at(source[t + 1]), at(source[t]))));
            }
            stream.push_back(uploaded(c.kind, source[v], c.withNormal, normal));
        }
        // The stride follows the call and not the list: draw uploads 28-byte vertices and
        // drawWithNormal 40-byte ones, whichever record the list stores.
        const auto got = capture(c.withNormal, [&] { c.withNormal ? list->drawWithNormal() : list->draw(); });
        expectStream(got, c.strip, stream);
    }
}

// Figures worked by hand: a flat quad in the unit quad's order faces -z; the bow-tie's
// normal is normalise(N1 + N2); three equal positions give the zero normal.
TEST(VertexListDraw, NormalsOfTheEdgeCases)
{
    const struct {
        const char* name;
        Kind kind;
        std::vector<Vec> positions;
        Vec normal;
    } cases[] = {
        {"flat quad", Kind::QuadUv, {kFlat[0], kFlat[1], kFlat[2], kFlat[3]}, {0, 0, -1}},
        {"bow-tie", Kind::QuadCol, {kBowTie[0], kBowTie[1], kBowTie[2], kBowTie[3]}, {0, 0, 1}},
        {"degenerate triangle", Kind::TriUv, {{2, 3, 4}, {2, 3, 4}, {2, 3, 4}}, {0, 0, 0}},
        {"point quad", Kind::QuadUv, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = makeList(c.kind);
        for (const Vec& p : c.positions) {
            // The kinds in this table have 28-byte records, so seven words make one vertex and the
            // normal has to be computed while drawing.
            push(*list, {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), 0, 0, 1, 0});
        }
        const auto got = capture(true, [&] { list->drawWithNormal(); });
        // Without this the loops below would pass on an empty capture.
        ASSERT_FALSE(got.empty());
        for (const auto& primitive : got) {
            for (const auto& v : primitive) {
                // Words 3 to 5 of a 40-byte vertex are the normal. The float comparison treats
                // negative zero as equal to zero, so the sign of a zero component does not matter.
                EXPECT_FLOAT_EQ(v.words[3], static_cast<float>(c.normal.x));
                EXPECT_FLOAT_EQ(v.words[4], static_cast<float>(c.normal.y));
                EXPECT_FLOAT_EQ(v.words[5], static_cast<float>(c.normal.z));
            }
        }
    }
}

// Without a whole primitive nothing reaches the layer and nothing is raised.
TEST(VertexListDraw, IncompleteListsDrawNothing)
{
    ShaderTest::shared();
    for (Kind kind : {Kind::QuadUv, Kind::QuadUvNorm, Kind::QuadCol, Kind::QuadColNorm, Kind::TriUv, Kind::TriUvNorm,
                      Kind::TriCol, Kind::TriColNorm}) {
        const std::size_t whole = isQuad(kind) ? 4 : 3;
        // Covers the empty list as well as each count short of a whole primitive.
        for (std::size_t count = 0; count < whole; ++count) {
            for (bool withNormal : {false, true}) {
                SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << " " << count << " " << withNormal);
                auto list = makeList(kind);
                for (std::size_t i = 0; i < count; ++i) {
                    push(*list, vertexWords(kind, Shape::Flat, i));
                }
                // Taken by value before the capture, since the counter keeps running from earlier
                // tests.
                const auto draws = Direct3DService::Get().context->counters().draws;
                std::vector<Primitive> got;
                EXPECT_NO_THROW(got = capture(withNormal, [&] {
                                    withNormal ? list->drawWithNormal() : list->draw();
                                }));
                EXPECT_TRUE(got.empty());
                // An empty capture alone could also come from a draw that produced no pixel; the
                // unchanged counter shows that no draw was issued.
                EXPECT_EQ(Direct3DService::Get().context->counters().draws, draws);
            }
        }
    }
}

// A lone quad reuses the set's strip buffer: made on first use, then only updated in place.
TEST(VertexListDraw, LoneQuadUpdatesOnePersistentBuffer)
{
    auto& set = ShaderTest::set();
    for (bool withNormal : {false, true}) {
        SCOPED_TRACE(withNormal);
        // There is one strip buffer for each vertex size. Uv and colour lists share it, which is
        // why the two lists drawn through it are of different kinds.
        Media::VertexBufferCommon& quad = withNormal ? set.normalQuadBuffer : set.colorQuadBuffer;
        auto first = makeList(Kind::QuadUv);
        auto second = makeList(Kind::QuadCol);
        auto many = makeList(Kind::QuadUv);
        for (std::size_t i = 0; i < 4; ++i) {
            push(*first, vertexWords(Kind::QuadUv, Shape::Flat, i));
            // Indices 4 to 7 give the second quad the same corners as the first but different
            // trailing words, so the capture can tell whose data was in the buffer.
            push(*second, vertexWords(Kind::QuadCol, Shape::Flat, i + 4));
        }
        for (std::size_t i = 0; i < 8; ++i) {
            push(*many, vertexWords(Kind::QuadUv, Shape::Flat, i));
        }
        auto draw = [withNormal](VertexList& list) { withNormal ? list.drawWithNormal() : list.draw(); };
        capture(withNormal, [&] { draw(*first); });
        const auto held = quad.buffer;
        ASSERT_NE(held, nullptr);
        // A reference, so the reads inside and after the capture see the current counts.
        const auto& counters = Direct3DService::Get().context->counters();
        std::uint64_t draws = 0;
        std::uint64_t inputs = 0;
        const auto got = capture(withNormal, [&] {
            draw(*many);  // a list buffer between the two leaves the strip buffer alone
            // Both snapshots are taken inside the callback, after the capture has done its own
            // binding, so that work does not enter the differences.
            draws = counters.draws;
            draw(*second);
            inputs = counters.vertexInputs;
            draw(*second);
        });
        EXPECT_EQ(quad.buffer, held);
        EXPECT_EQ(counters.draws, draws + 2);
        // The same buffer bound again: no vertex input changed between the last two draws.
        EXPECT_EQ(counters.vertexInputs, inputs);
        // Primitive numbers restart with each draw: rows 0 and 1 hold the strip's last draw,
        // rows 2 and 3 the list's. Its first vertex is V0 of `second` (words of vertex 4),
        // the second triangle's stream position 3 is V2 (words of vertex 6).
        ASSERT_EQ(got.size(), 4u);
        // Slot 0 of the first triangle is stream position 0. The first word after the position, or
        // after the normal, is expected to be 3.
        EXPECT_FLOAT_EQ(got[0][0].words[withNormal ? 6 : 3], 1.0f + 0.5f * 4.0f);
        // Slot 0 of the second triangle is stream position 3; its last word is expected to be 16.
        EXPECT_FLOAT_EQ(got[1][0].words[withNormal ? 9 : 6], 10.0f + 6.0f);
    }
}

// Each set binds its pair through the service's cache: the right objects for the record type,
// and a bind repeated reaches nothing.
TEST(VertexListShaderSets, PairsPerRecordTypeThroughTheBindCache)
{
    auto& set = ShaderTest::set();
    auto& d3d = Direct3DService::Get();
    using Resource::ShaderSet;
    using Pairs = std::array<std::pair<VertexShader ShaderSet::*, PixelShader ShaderSet::*>, 4>;
    // Position in the array is the shader set number, so the order has to match the useShaderSet
    // methods listed below.
    const Pairs uvPairs = {{{&ShaderSet::uvPlainVertexShader, &ShaderSet::uvPlainPixelShader},
                            {&ShaderSet::uvDepthVertexShader, &ShaderSet::uvDepthPixelShader},
                            {&ShaderSet::uvNormalVertexShader, &ShaderSet::uvNormalPixelShader},
                            {&ShaderSet::uvShadowVertexShader, &ShaderSet::uvShadowPixelShader}}};
    const Pairs colorPairs = {{{&ShaderSet::colorPlainVertexShader, &ShaderSet::colorPlainPixelShader},
                               {&ShaderSet::colorDepthVertexShader, &ShaderSet::colorDepthPixelShader},
                               {&ShaderSet::colorNormalVertexShader, &ShaderSet::colorNormalPixelShader},
                               {&ShaderSet::colorShadowVertexShader, &ShaderSet::colorShadowPixelShader}}};
    const std::array<void (VertexList::*)(), 4> use = {&VertexList::useShaderSet0, &VertexList::useShaderSet1,
                                                       &VertexList::useShaderSet2, &VertexList::useShaderSet3};
    for (Kind kind : {Kind::QuadUv, Kind::QuadUvNorm, Kind::TriUv, Kind::TriUvNorm, Kind::Common, Kind::QuadCol,
                      Kind::QuadColNorm, Kind::TriCol, Kind::TriColNorm}) {
        const Pairs& pairs = isUv(kind) ? uvPairs : colorPairs;
        auto list = makeList(kind);
        // Forgets earlier bindings, so the first set of each list counts as two real binds
        // whatever was bound before.
        d3d.resetBindCache();
        for (std::size_t s = 0; s < 4; ++s) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << " set " << s);
            // Pointers to members let one loop read a different shader pair of the same shared set
            // on each pass.
            const VertexShader& vertex = set.*pairs[s].first;
            const PixelShader& pixel = set.*pairs[s].second;
            ASSERT_NE(vertex.shader, nullptr);
            ASSERT_NE(pixel.shader, nullptr);
            const auto before = d3d.contextBindCount();
            ((*list).*use[s])();
            // One bind for the vertex shader and one for the pixel shader. The count would fall
            // short if neighbouring sets shared either object.
            EXPECT_EQ(d3d.contextBindCount(), before + 2);  // both differ from the last set's
            ((*list).*use[s])();
            EXPECT_EQ(d3d.contextBindCount(), before + 2);
            // The cache now holds exactly these objects.
            d3d.bindVertexShader(vertex.shader);
            // Binding the expected objects directly adds nothing to the count, which proves that
            // the cache holds these objects and not merely some pair.
            d3d.bindPixelShader(pixel.shader);
            EXPECT_EQ(d3d.contextBindCount(), before + 2);
        }
    }
    // Leaves the cache empty, so a later test cannot have a bind skipped because of shaders bound
    // here.
    d3d.resetBindCache();
}

}  // namespace

}  // namespace vertex_list_test
