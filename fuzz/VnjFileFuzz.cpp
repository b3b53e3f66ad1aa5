// The import of the older object export (CP932 text), with the effects of the
// project file tests registered under older names. Properties: every imported
// object stands on the layer entry it is filed in, inside the model's bounds;
// the scene saved, reloaded and saved again gives the same bytes.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "FileFixture.h"
#include "FileText.h"
#include "FuzzSupport.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/ProjectConvert.h"
#include "project/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture::FileServices* services = [] {
        Fuzz::workFolder();
        Fuzz::listenToLog();
        return new Fixture::FileServices(
            "[OldScript]\r\n旧入力=試験入力\r\n旧フィルタ=試験フィルタ\r\n"
            "[OldScript.trackmode]\r\n0=移動無し\r\n1=直線移動\r\n2=補間移動\r\nSingleSection=2\r\n"
            "[OldScript.カスタムオブジェクト]\r\n3=試験入力\r\n[OldScript.試験入力]\r\nx=X\r\ny=Y\r\n");
    }();
    const auto input = services->root / "input.vnj";
    const auto output = services->root / "output.scene";
    Fuzz::writeFile(input, data, size);

    Edit::Project project;
    auto scene = project.getOrCreateScene(0);
    try {
        Edit::ProjectConvert::loadSceneFromVnj(*scene, input.wstring());
    } catch (const std::exception& e) {
        Fuzz::refused(e);
        return 0;
    }
    const auto& entries = scene->layers.entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        for (const auto& object : entries[i]->objects) {
            if (object->layer != std::int32_t(i) || object->frame.start < 0
                || object->frame.end > Edit::LayerObjectManager::MaxFrame || object->frame.end < object->frame.start) {
                Fuzz::fail("an imported object stands on its own entry inside the bounds",
                           std::to_string(object->layer) + " " + std::to_string(object->frame.start) + "-" +
                               std::to_string(object->frame.end),
                           std::to_string(i));
            }
        }
    }
    project.saveSceneFile(output.wstring(), *scene);
    const std::string first = TestSupport::readText(output);
    Edit::Project other;
    auto again = other.getOrCreateScene(0);
    other.loadSceneFile(output.wstring(), *again);
    other.saveSceneFile(output.wstring(), *again);
    Fuzz::expectSame("an imported scene saves, reloads and saves to the same bytes", first,
                     TestSupport::readText(output));
    return 0;
}
