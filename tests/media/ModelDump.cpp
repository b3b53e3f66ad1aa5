// Prints the meshes the model loader makes of an OBJ file, for the outside
// reader's comparison (model_oracle.py): per mesh a line "mesh r g b opacity
// count", then one line "x y z u v nx ny nz" per vertex.
#include <cstdio>
#include <string>

#include "core/Text.h"
#include "media/ModelBuffer.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qv-model-dump FILE.obj\n");
        return 2;
    }
    const auto model = Media::loadModelFile(System::utf8ToWide(argv[1]), false);
    if (!model) {
        std::fprintf(stderr, "not loaded: %s\n", argv[1]);
        return 1;
    }
    for (const auto& mesh : model->meshes) {
        std::printf("mesh %.9g %.9g %.9g %.9g %zu\n", mesh.red, mesh.green, mesh.blue, mesh.opacity,
                    mesh.vertices.size());
        for (const auto& v : mesh.vertices) {
            std::printf("%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", v.x, v.y, v.z, v.u, v.v, v.nx, v.ny, v.nz);
        }
    }
    return 0;
}
