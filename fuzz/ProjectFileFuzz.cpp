// The project file reader, with the effects of the project file tests
// registered. Property: a loaded project saved, reloaded and saved again gives
// the same bytes.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "FileFixture.h"
#include "FileText.h"
#include "FuzzSupport.h"
#include "project/Project.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture::FileServices* services = [] {
        Fuzz::workFolder();
        Fuzz::listenToLog();
        // Kept to the end of the process: the services are what every input loads against.
        return new Fixture::FileServices;
    }();
    const auto input = services->root / "input.vnp2";
    const auto output = services->root / "output.vnp2";
    Fuzz::writeFile(input, data, size);

    Edit::Project project;
    try {
        project.loadProjectFile(input.wstring());
    } catch (const std::exception& e) {
        Fuzz::refused(e);
        return 0;
    }
    // Both saves go to one path, which the file names.
    project.saveProjectFile(output.wstring());
    const std::string first = TestSupport::readText(output);
    Edit::Project reloaded;
    reloaded.loadProjectFile(output.wstring());
    reloaded.saveProjectFile(output.wstring());
    Fuzz::expectSame("a saved project reloads and saves to the same bytes", first, TestSupport::readText(output));
    return 0;
}
