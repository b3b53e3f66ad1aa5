// The scene file reader, with the effects of the project file tests
// registered. Property: a loaded scene saved, reloaded and saved again gives
// the same bytes.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "FileFixture.h"
#include "FileText.h"
#include "FuzzSupport.h"
#include "project/Project.h"
#include "project/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture::FileServices* services = [] {
        Fuzz::workFolder();
        Fuzz::listenToLog();
        // Kept to the end of the process: the services are what every input loads against.
        return new Fixture::FileServices;
    }();
    const auto input = services->root / "input.scene";
    const auto output = services->root / "output.scene";
    Fuzz::writeFile(input, data, size);

    Edit::Project project;
    auto scene = project.getOrCreateScene(0);
    try {
        project.loadSceneFile(input.wstring(), *scene);
    } catch (const std::exception& e) {
        Fuzz::refused(e);
        return 0;
    }
    // Both saves go to one path, which the file names.
    project.saveSceneFile(output.wstring(), *scene);
    const std::string first = TestSupport::readText(output);
    Edit::Project other;
    auto again = other.getOrCreateScene(0);
    other.loadSceneFile(output.wstring(), *again);
    other.saveSceneFile(output.wstring(), *again);
    Fuzz::expectSame("a saved scene reloads and saves to the same bytes", first, TestSupport::readText(output));
    return 0;
}
