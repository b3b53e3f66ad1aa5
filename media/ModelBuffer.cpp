/*
 * Draws a loaded model mesh by mesh through a ModelDrawTarget and reports its size for the cache.
 * For each mesh a fresh vertex list is built, textured or coloured, then handed to the target with
 * sampler and placement before the output call.
 */
#include "media/ModelBuffer.h"

#include "media/ModelDrawTarget.h"
#include "media/ResourceBuffer.h"
#include "media/VertexListTriangle.h"

namespace Media {

namespace {

std::shared_ptr<VertexList> texturedList(const ModelBuffer::Mesh& mesh)
{
    auto list = std::make_shared<VertexListTrianglePosUvNorm>();
    list->vertices.reserve(mesh.vertices.size());
    for (const ModelVertex& v : mesh.vertices) {
        list->vertices.push_back({v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v, 1.0f, 0.0f});
    }
    return list;
}

// The opacity stays out of the vertices: the coloured shader multiplies the
// vertex alpha by the placement alpha, which already carries it.
std::shared_ptr<VertexList> colouredList(const ModelBuffer::Mesh& mesh)
{
    auto list = std::make_shared<VertexListTrianglePosColorNorm>();
    list->vertices.reserve(mesh.vertices.size());
    for (const ModelVertex& v : mesh.vertices) {
        list->vertices.push_back({v.x, v.y, v.z, v.nx, v.ny, v.nz, mesh.red, mesh.green, mesh.blue, 1.0f});
    }
    return list;
}

// Releases what the draw put into the target also when a draw raises.
class DrawScope {
public:
    // The target is held by reference and must outlive the scope.
    explicit DrawScope(ModelDrawTarget& target) : target_(target) {}
    ~DrawScope() { target_.releaseDrawResources(); }
    DrawScope(const DrawScope&) = delete;
    DrawScope& operator=(const DrawScope&) = delete;

private:
    ModelDrawTarget& target_;
};

}  // namespace

std::uint64_t ModelBuffer::getByteSize() const
{
    std::uint64_t total = 0;
    for (const Mesh& mesh : meshes) {
        // A vertex is eight floats, 32 bytes, so one triangle counts 96.
        total += (mesh.vertices.size() * sizeof(ModelVertex)) & ~std::uint64_t(31);
    }
    return total;
}

void ModelBuffer::draw(ModelDrawTarget& target) const
{
    DrawScope scope(target);
    // Each mesh starts from this copy, so scales do not pile up: an object scale of 0.5 gives 50
    // for every mesh of scale 100.
    const ModelDrawTarget::Placement saved = target.getPlacement();
    for (const Mesh& mesh : meshes) {
        std::shared_ptr<ResourceBuffer> texture;
        // A mesh without a path, or whose image yields no texture, falls back to its plain colour.
        if (!mesh.texturePath.empty()) {
            texture = target.getImageResource(mesh.texturePath);
        }
        target.setVertexList(nullptr);
        std::shared_ptr<VertexList> list = texture ? texturedList(mesh) : colouredList(mesh);
        const bool empty = list->empty();
        target.setVertexList(std::move(list));
        // A mesh without vertices still replaces the list but draws nothing.
        if (!empty) {
            target.setSampler(mesh.sampler);
            ModelDrawTarget::Placement placement = saved;
            placement.scale[0] *= mesh.scaleX;
            placement.scale[1] *= mesh.scaleY;
            placement.scale[2] *= mesh.scaleZ;
            placement.alpha *= mesh.opacity;
            target.setPlacement(placement);
            target.outputVideo(texture);
        }
    }
    // List and sampler are cleared and the caller's placement put back, so the last mesh's
    // settings do not reach later drawing.
    target.setVertexList(nullptr);
    target.setSampler(nullptr);
    target.setPlacement(saved);
}

}  // namespace Media
