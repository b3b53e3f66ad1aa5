#pragma once

#include <map>
#include <memory>
#include <string>

namespace Media {
class ComputeShader;
class PixelShader;
class ShaderBase;
}  // namespace Media

namespace Effect {

struct ScriptResource;

// The pixel and compute shaders a script carries in "--[[pixelshader…]]" and
// "--[[computeshader…]]" blocks, by name (UTF-8).
struct ScriptShaderTable {
    std::map<std::string, std::unique_ptr<Media::ShaderBase>> shaders;
};

// Installs a new table in the record and compiles the script's blocks into it.
// A failing block is logged and ends the walk; what compiled before it stays.
void createShaderList(ScriptResource& resource);
// Builds the table on first request; none for a missing name or one of the other kind.
Media::PixelShader* findPixelShader(ScriptResource& resource, const std::string& name);
Media::ComputeShader* findComputeShader(ScriptResource& resource, const std::string& name);

}  // namespace Effect
