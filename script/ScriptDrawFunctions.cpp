/*
 * Draws a script object's image, or polygons the script supplies, into the draw target when one is
 * set and into the frame otherwise. For the draw target, both entry points build a fresh view from
 * the script's values; for the frame, they change a private copy of the render target and pass it
 * to drawToFrame. Polygon tables become vertex lists through buildVertexList, where the number of
 * values per entry picks the vertex class.
 */
#include "script/ScriptDrawFunctions.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "media/ResourceBuffer.h"
#include "media/VertexListQuad.h"
#include "media/VertexListQuadPosUvCommon.h"
#include "media/VertexListTriangle.h"
#include "render/RenderVideoTargetObject.h"
#include "script/LuaCurrent.h"
#include "script/LuaFunctions.h"
#include "script/LuaInstance.h"
#include "script/ScriptObjFunctions.h"
#include "script/ScriptRunContext.h"

namespace Script::DrawFunctions {

namespace {

// A null image and one with a zero side both count as none, so drawPoly can dereference the image
// and divide by its sides afterwards.
bool hasImage()
{
    const std::unique_ptr<Media::ResourceBuffer>& image = runImage();
    return image && image->width != 0 && image->height != 0;
}

// A placement of its own for drawing into the draw target: only the blend and
// the sampler come from the object.
Render::RenderVideoTargetObjectView drawTargetView(const Render::RenderVideoTargetObject& target)
{
    Render::RenderVideoTargetObjectView view;
    view.blend = target.view.blend;
    view.sampler = target.view.sampler;
    view.hideBackFaces = false;
    view.billboard = 0;
    return view;
}

// Reads one entry (the table on top of the stack) into values; false when it has another count.
bool readEntry(Lua::lua_State* state, std::vector<float>& values, int expected)
{
    const Plugin::LuaModule& l = lua();
    values.clear();
    l.lua_pushnil(state);
    // lua_next takes the key and pushes the next key with its value, so just the value is popped
    // here. Named fields count too: five numbers plus one extra numeric field give 6 and fail an
    // expected 5.
    while (l.lua_next(state, -2) != 0) {
        values.push_back(static_cast<float>(checkNumber(state, -1)));
        l.pop(state);
    }
    return static_cast<int>(values.size()) == expected;
}

// Makes perEntry vertices from each entry of the table at argument 1 and leaves the field order to
// fill. One bad entry drops the whole list; both null returns pop the entry first to keep the Lua
// stack level.
template <class List, class Fill>
std::shared_ptr<Media::VertexList> build(Lua::lua_State* state, int count, int values, int perEntry, Fill fill)
{
    const Plugin::LuaModule& l = lua();
    auto list = std::make_shared<List>();
    list->vertices.reserve(std::size_t(count) * std::size_t(perEntry));
    std::vector<float> entry;
    entry.reserve(std::size_t(values));
    for (int i = 1; i <= count; ++i) {
        l.lua_rawgeti(state, 1, i);
        if (l.lua_type(state, -1) != LUA_TTABLE) {
            l.pop(state);
            return nullptr;
        }
        const bool whole = readEntry(state, entry, values);
        l.pop(state);
        if (!whole) {
            return nullptr;
        }
        fill(*list, entry);
    }
    return list;
}

// Sizes 5, 7, 8 and 10 are one vertex per entry, and polygon decides between quad and triangle.
// Sizes 20, 28, 32 and 40 hold four vertices, are always quads and ignore polygon. The width and
// height scale the texture coordinates of sizes 20 and 32 alone.
std::shared_ptr<Media::VertexList> buildTyped(Lua::lua_State* state, int count, int values, int polygon, float width,
                                              float height)
{
    const auto uvVertex = [](auto& list, const std::vector<float>& v) {
        list.vertices.push_back({v[0], v[1], v[2], v[3], v[4], 1.0f, 0.0f});
    };
    const auto colorVertex = [](auto& list, const std::vector<float>& v) {
        list.vertices.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
    };
    // Vertex fields are filled by position, and their order differs from the script's: the last
    // three numbers, v[5] to v[7], go ahead of the texture pair v[3], v[4].
    const auto uvNormVertex = [](auto& list, const std::vector<float>& v) {
        list.vertices.push_back({v[0], v[1], v[2], v[5], v[6], v[7], v[3], v[4], 1.0f, 0.0f});
    };
    const auto colorNormVertex = [](auto& list, const std::vector<float>& v) {
        list.vertices.push_back({v[0], v[1], v[2], v[7], v[8], v[9], v[3], v[4], v[5], v[6]});
    };
    const bool quad = polygon == 4;
    switch (values) {
    case 5:
        return quad ? build<Media::VertexListQuadPosUv>(state, count, 5, 1, uvVertex)
                    : build<Media::VertexListTrianglePosUv>(state, count, 5, 1, uvVertex);
    case 7:
        return quad ? build<Media::VertexListQuadPosColor>(state, count, 7, 1, colorVertex)
                    : build<Media::VertexListTrianglePosColor>(state, count, 7, 1, colorVertex);
    case 8:
        return quad ? build<Media::VertexListQuadPosUvNorm>(state, count, 8, 1, uvNormVertex)
                    : build<Media::VertexListTrianglePosUvNorm>(state, count, 8, 1, uvNormVertex);
    case 10:
        return quad ? build<Media::VertexListQuadPosColorNorm>(state, count, 10, 1, colorNormVertex)
                    : build<Media::VertexListTrianglePosColorNorm>(state, count, 10, 1, colorNormVertex);
    // Twelve coordinates come first, then four texture pairs in pixels. For k = 1 the position is
    // v[3] to v[5] and the pair v[14], v[15]; with a width of 200, v[14] = 50 becomes 0.25. Size 5
    // entries are passed on undivided.
    case 20:
        return build<Media::VertexListQuadPosUv>(state, count, 20, 4, [&](auto& list, const std::vector<float>& v) {
            for (std::size_t k = 0; k < 4; ++k) {
                list.vertices.push_back({v[3 * k], v[3 * k + 1], v[3 * k + 2], v[12 + 2 * k] / width,
                                         v[13 + 2 * k] / height, 1.0f, 0.0f});
            }
        });
    case 28:
        return build<Media::VertexListQuadPosColor>(state, count, 28, 4, [](auto& list, const std::vector<float>& v) {
            for (std::size_t k = 0; k < 4; ++k) {
                list.vertices.push_back({v[3 * k], v[3 * k + 1], v[3 * k + 2], v[12 + 4 * k], v[13 + 4 * k],
                                         v[14 + 4 * k], v[15 + 4 * k]});
            }
        });
    case 32:
        return build<Media::VertexListQuadPosUvNorm>(state, count, 32, 4, [&](auto& list, const std::vector<float>& v) {
            for (std::size_t k = 0; k < 4; ++k) {
                list.vertices.push_back({v[3 * k], v[3 * k + 1], v[3 * k + 2], v[20 + 3 * k], v[21 + 3 * k],
                                         v[22 + 3 * k], v[12 + 2 * k] / width, v[13 + 2 * k] / height, 1.0f, 0.0f});
            }
        });
    // For k = 3 the position is v[9] to v[11], the colour v[24] to v[27] and the last triple v[37]
    // to v[39], which uses up all 40 values.
    case 40:
        return build<Media::VertexListQuadPosColorNorm>(
            state, count, 40, 4, [](auto& list, const std::vector<float>& v) {
                for (std::size_t k = 0; k < 4; ++k) {
                    list.vertices.push_back({v[3 * k], v[3 * k + 1], v[3 * k + 2], v[28 + 3 * k], v[29 + 3 * k],
                                             v[30 + 3 * k], v[12 + 4 * k], v[13 + 4 * k], v[14 + 4 * k],
                                             v[15 + 4 * k]});
                }
            });
    default: return nullptr;
    }
}

// Draws through the object's output stage on a private copy of the target,
// holding the list in its vertex-list slot for the draw.
void drawToFrame(Render::RenderVideoTargetObject& copy, const std::shared_ptr<Media::VertexList>& list)
{
    std::unique_ptr<Media::ResourceBuffer>& image = runImage();
    // draw passes null, which also clears any list the copy took over from the object's target.
    copy.vertexList = list;
    ObjFunctions::drawPiece(copy, image);
    copy.vertexList.reset();
    setDrawn();
}

}  // namespace

std::shared_ptr<Media::VertexList> buildVertexList(Lua::lua_State* state, int count, int values, int polygon)
{
    const std::unique_ptr<Media::ResourceBuffer>& image = runImage();
    // Without an image the divisor is 1, so texture coordinates pass through as given.
    const float width = image ? static_cast<float>(image->width) : 1.0f;
    const float height = image ? static_cast<float>(image->height) : 1.0f;
    return buildTyped(state, count, values, polygon, width, height);
}

int draw(Lua::lua_State* state)
{
    if (!hasImage()) {
        return 0;
    }
    const double x = optNumber(state, 1, 0.0);
    const double y = optNumber(state, 2, 0.0);
    const double z = optNumber(state, 3, 0.0);
    const double zoom = optNumber(state, 4, 1.0);
    const double alpha = optNumber(state, 5, 1.0);
    const double rx = optNumber(state, 6, 0.0);
    const double ry = optNumber(state, 7, 0.0);
    const double rz = optNumber(state, 8, 0.0);
    Plugin::LuaInstance& instance = currentInstance();
    // Here the script's values are the whole placement: zoom 2 gives scale 2 on each axis,
    // whatever the object's own scale is.
    if (instance.drawTarget) {
        Render::RenderVideoTargetObjectView view = drawTargetView(renderTarget());
        const float position[3] = {float(x), float(y), float(z)};
        const float rotation[3] = {float(rx), float(ry), float(rz)};
        for (int k = 0; k < 3; ++k) {
            view.position[k] = position[k];
            view.rotation[k] = rotation[k];
            view.scale[k] = static_cast<float>(zoom);
        }
        view.alpha = static_cast<float>(alpha);
        instance.outputToResource(view, *instance.drawTarget, *instance.image, nullptr);
        return 0;
    }
    storeObjectVariables();
    // Copied after storeObjectVariables, so that anything that call writes to the target is
    // included. Offsets and turns add to the object's values, while zoom and alpha multiply them:
    // a scale of 1.5 drawn with zoom 2 becomes 3.
    Render::RenderVideoTargetObject copy = renderTarget();
    const double offsets[3] = {x, y, z};
    const double turns[3] = {rx, ry, rz};
    for (int k = 0; k < 3; ++k) {
        copy.view.position[k] += static_cast<float>(offsets[k]);
        copy.view.rotation[k] += static_cast<float>(turns[k]);
        copy.view.scale[k] *= static_cast<float>(zoom);
    }
    copy.view.alpha *= static_cast<float>(alpha);
    drawToFrame(copy, nullptr);
    return 0;
}

int drawPoly(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    storeObjectVariables();
    Render::RenderVideoTargetObject copy = renderTarget();
    const int arguments = l.lua_gettop(state);
    std::shared_ptr<Media::VertexList> list;
    float alpha = 1.0f;

    // Without a table the arguments are loose numbers: 1 to 12 are four corners as x, y, z, 13 to
    // 20 their texture pairs in pixels, and 21 the alpha, which is read just when the pairs are
    // given.
    if (l.lua_type(state, 1) != LUA_TTABLE) {
        if (!hasImage()) {
            return 0;
        }
        double coordinates[12];
        for (int k = 0; k < 12; ++k) {
            coordinates[k] = checkNumber(state, k + 1);
        }
        double uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        const bool mapped = arguments >= 13;
        if (mapped) {
            for (int k = 0; k < 8; ++k) {
                uv[k] = checkNumber(state, 13 + k);
            }
            alpha = arguments >= 21 ? static_cast<float>(checkNumber(state, 21)) : 1.0f;
        }
        const Media::ResourceBuffer& image = *runImage();
        Media::VertexListQuadPosUvCommon* quad = Media::VertexListQuadPosUvCommon::getQuad(image.width, image.height);
        for (std::size_t k = 0; k < 4; ++k) {
            Media::XYZ_UV& vertex = quad->vertices[k];
            vertex.x = static_cast<float>(coordinates[3 * k]);
            vertex.y = static_cast<float>(coordinates[3 * k + 1]);
            vertex.z = static_cast<float>(coordinates[3 * k + 2]);
            vertex.alpha = 1.0f;
            // Pixel coordinates are divided by the image side and held to 0..1: with a width of
            // 200, 50 gives 0.25 and 300 gives 1. The preset pairs already span 0..1 and must not
            // be divided.
            vertex.u = static_cast<float>(mapped ? std::clamp(uv[2 * k] / image.width, 0.0, 1.0) : uv[2 * k]);
            vertex.v =
                static_cast<float>(mapped ? std::clamp(uv[2 * k + 1] / image.height, 0.0, 1.0) : uv[2 * k + 1]);
        }
        // The shared quad outlives the call: the slot only borrows it.
        list = std::shared_ptr<Media::VertexList>(std::shared_ptr<Media::VertexList>(), quad);
    } else {
        const int count = static_cast<int>(l.lua_objlen(state, 1));
        l.lua_rawgeti(state, 1, 1);
        const bool firstIsTable = l.lua_type(state, -1) == LUA_TTABLE;
        // The first entry sets the size for all, and buildVertexList gives none if a later one
        // differs. An empty table has nil at index 1 and ends in the error below.
        const int values = firstIsTable ? static_cast<int>(l.lua_objlen(state, -1)) : 0;
        l.pop(state);
        if (!firstIsTable) {
            throw std::runtime_error("argument not table");
        }
        int polygon = 4;
        // Entries of 20 or more values describe a whole quad, so no polygon size is read and alpha
        // moves up to argument 2.
        if (values > 19) {
            alpha = arguments >= 2 ? static_cast<float>(checkNumber(state, 2)) : 1.0f;
        } else {
            polygon = arguments >= 2 ? static_cast<int>(checkInteger(state, 2)) : 4;
            alpha = arguments >= 3 ? static_cast<float>(checkNumber(state, 3)) : 1.0f;
            // The size test comes first, so a polygon of 0 never reaches the remainder. Ten
            // entries with polygon 4 leave 2 over and raise "invalid vertex num (10/4)".
            if ((polygon != 3 && polygon != 4) || count % polygon != 0) {
                char text[64];
                std::snprintf(text, sizeof text, "invalid vertex num (%d/%d)", count, polygon);
                throw std::runtime_error(text);
            }
        }
        const bool needsImage = values == 5 || values == 8 || values == 20 || values == 32;
        if (needsImage && !hasImage()) {
            return 0;
        }
        list = buildVertexList(state, count, values, polygon);
        if (!list) {
            throw std::runtime_error("invalid number of argument");
        }
    }

    Plugin::LuaInstance& instance = currentInstance();
    if (instance.drawTarget) {
        Render::RenderVideoTargetObjectView view = drawTargetView(copy);
        view.alpha = alpha;
        // Coloured polygons can get here without an image, so a 0 by 0 buffer fills the source
        // reference.
        Media::ResourceBuffer empty(0, 0);
        Media::ResourceBuffer& source = instance.image ? *instance.image : empty;
        instance.outputToResource(view, *instance.drawTarget, source, list.get());
        return 0;
    }
    copy.view.alpha *= alpha;
    drawToFrame(copy, list);
    return 0;
}

}  // namespace Script::DrawFunctions
