#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "media/ModelBuffer.h"

namespace Media {

// Reader of one Wavefront OBJ file with its MTL libraries: the subset that
// model objects draw. Working state lives for one load.
class ModelLoaderObj {
public:
    struct FaceIndex {
        std::int32_t position;
        // -1 when absent.
        std::int32_t texture;
        std::int32_t normal;
    };

    struct Group {
        // Empty for none.
        std::string material;
        std::vector<FaceIndex> corners;
    };

    struct Material {
        std::string texture;
        float red = 0.5f;
        float green = 0.5f;
        float blue = 0.5f;
        float opacity = 1.0f;
    };

    ModelLoaderObj();
    // Raises on failure; the conversion flag mirrors z, the face winding and v.
    std::shared_ptr<ModelBuffer> loadFromFile(const std::wstring& path, bool convertCoordinates);

    // Reads a whole file, false when it cannot; tests count the reads through it.
    std::function<bool(const std::wstring& path, std::string& bytes)> readSource;

private:
    struct Float3 {
        float x, y, z;
    };
    struct Float2 {
        float u, v;
    };

    void parseLine(std::string_view line);
    void parseFace(std::string_view rest);
    void parseMaterial(std::string_view name);
    void parseMaterialLine(std::string_view line);
    void parseMaterialNew(std::string_view rest);
    void parseMaterialK(std::string_view rest);
    void parseMaterialMap(std::string_view rest);
    std::string_view parseMaterialMapOption(std::string_view rest);
    Material& getCurrentMaterial();
    Group& newGroup();
    // A library or texture name, read from the file, as a path in the model's folder.
    std::wstring resolveName(std::string_view name) const;
    void buildMesh(ModelBuffer& model, const Group& group) const;

    std::wstring folder_;
    std::vector<Float3> positions_;
    std::vector<Float2> textures_;
    std::vector<Float3> normals_;
    std::vector<Group> groups_;
    std::unordered_map<std::string, Material> materials_;
    // The libraries read in this load, by path.
    std::unordered_set<std::wstring> libraries_;
    // Index into groups_, -1 for none.
    std::ptrdiff_t currentGroup_ = -1;
    Material* currentMaterial_ = nullptr;
    bool convert_ = false;
};

}  // namespace Media
