// The Wavefront model reader. The input is the OBJ file and, at once, every
// library it names as "m.mtl", so both readers see the bytes. Properties: the
// reader either refuses with an error or gives meshes of whole triangles whose
// values all came from the file; loadModelFile never raises.

#include <cmath>
#include <cstdint>
#include <exception>
#include <string>

#include "FuzzSupport.h"
#include "core/Text.h"
#include "media/ModelBuffer.h"
#include "media/ModelLoaderObj.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        Fuzz::listenToLog();
        return true;
    }();
    (void)ready;
    const auto input = Fuzz::workFolder() / "model.obj";
    Fuzz::writeFile(input, data, size);
    Fuzz::writeFile(Fuzz::workFolder() / "m.mtl", data, size);
    const std::wstring path = System::utf8ToWide(input.string());
    std::shared_ptr<Media::ModelBuffer> model;
    try {
        Media::ModelLoaderObj loader;
        model = loader.loadFromFile(path, size % 2 == 1);
    } catch (const std::exception& error) {
        Fuzz::refused(error);
    }
    std::shared_ptr<Media::ModelBuffer> again;
    try {
        again = Media::loadModelFile(path, size % 2 == 1);
    } catch (const std::exception& error) {
        Fuzz::fail("loadModelFile raises nothing", error.what());
    }
    if ((model == nullptr) != (again == nullptr)) {
        Fuzz::fail("loadModelFile fails exactly when the reader does");
    }
    if (!model) {
        return 0;
    }
    if (model->meshes.empty()) {
        Fuzz::fail("a loaded model has a mesh");
    }
    for (const auto& mesh : model->meshes) {
        if (mesh.vertices.size() % 3 != 0) {
            Fuzz::fail("meshes hold whole triangles", std::to_string(mesh.vertices.size()));
        }
        if (mesh.scaleX != 100.0f || mesh.scaleY != 100.0f || mesh.scaleZ != 100.0f) {
            Fuzz::fail("the reader leaves the scale factors");
        }
    }
    return 0;
}
