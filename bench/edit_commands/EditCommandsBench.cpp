// Delete, copy, paste, split at the cursor, the range cut that closes its gap
// and even spacing, each on N = 1,000 and 10,000 selected objects spread over
// 100 layers. Goal: counted with callgrind, the instructions per object of
// every command at 10,000 objects stay within 1.3 times those at 1,000.
// Each count is one run of the command in a fresh child under callgrind,
// collecting only inside the command; building the scene is not counted.
// Run without arguments; "--run <command> <objects>" is the child.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/callgrind/Callgrind.h"
#include "command/EditCommand.h"
#include "core/EventService.h"
#include "core/Singleton.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"

namespace {

constexpr std::int32_t LayerCount = 100;
// Each object is 100 frames long with 100 free frames after it.
constexpr std::int32_t Pitch = 200;
constexpr std::int32_t Length = 100;

const char* const Commands[] = {"delete", "copy", "paste", "split", "cut-range-close-gap", "space-evenly"};

struct Services {
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> edit;
};

// Objects column by column, layer by layer, all selected.
void fillScene(Edit::Scene& scene, std::int32_t count)
{
    auto& layers = scene.layers;
    std::vector<std::shared_ptr<Edit::Object>> objects;
    objects.reserve(std::size_t(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t layer = i % LayerCount;
        const std::int32_t start = i / LayerCount * Pitch;
        const std::size_t position = layers.addObject(layer, start, start + Length - 1);
        objects.push_back(layers.entries[std::size_t(layer)]->objects[position]);
    }
    layers.updateLayerObjectList();
    for (const auto& object : objects) {
        scene.view.selection.addObject(object, layers);
    }
}

std::size_t countObjects(const Edit::Scene& scene)
{
    std::size_t total = 0;
    for (const auto& entry : scene.layers.entries) {
        total += entry->objects.size();
    }
    return total;
}

// The one call callgrind counts; its name is the collection toggle.
__attribute__((noinline)) void measuredCommand(const std::string& command, std::int32_t cursor)
{
    if (command == "delete") {
        Edit::EditCommand::deleteObject();
    } else if (command == "copy") {
        Edit::EditCommand::copyObject();
    } else if (command == "paste") {
        Edit::EditCommand::pasteObject();
    } else if (command == "split") {
        Edit::EditCommand::splitObject(cursor);
    } else if (command == "cut-range-close-gap") {
        Edit::EditCommand::cutObjectInRange(true);
    } else if (command == "space-evenly") {
        Edit::EditCommand::changeObjectSpaceEvenly();
    }
}

// The child: builds the scene, runs the command once and checks that it did its work.
int runOne(const std::string& command, std::int32_t count)
{
    Services services;
    auto& edit = *services.edit.getInstance();
    auto& scene = *edit.getCurrentScene();
    fillScene(scene, count);
    const std::int32_t perLayer = count / LayerCount;
    // The middle column, inside its objects: one object per layer is split.
    const std::int32_t cursor = perLayer / 2 * Pitch + Length / 2;
    if (command == "paste") {
        Edit::EditCommand::copyObject();
        scene.view.cursorLayer = 0;
        scene.view.cursorFrame = 0;
    } else if (command == "cut-range-close-gap") {
        // From inside the object a quarter along to inside the one three quarters along.
        scene.view.selectedFrameStart = perLayer / 4 * Pitch + Length / 2;
        scene.view.selectedFrameEnd = perLayer * 3 / 4 * Pitch + Length / 2 - 1;
        scene.view.cursorFrame = scene.layers.lastFrame;
    }
    measuredCommand(command, cursor);

    const std::size_t objects = countObjects(scene);
    const std::size_t all = std::size_t(count);
    bool done = false;
    if (command == "delete") {
        done = objects == 0;
    } else if (command == "copy") {
        done = edit.copyBuffer.objects.size() == all;
    } else if (command == "paste") {
        done = objects == 2 * all;
    } else if (command == "split") {
        done = objects == all + LayerCount;
    } else if (command == "cut-range-close-gap") {
        done = objects < all && scene.layers.lastFrame < (perLayer - 1) * Pitch + Length - 1;
    } else if (command == "space-evenly") {
        const auto& first = scene.layers.getEntry(0).objects;
        done = first.size() == std::size_t(perLayer) && first.back()->frame.end == (perLayer - 1) * Pitch + Length - 1
               && first.front()->frame.getSpan() > Length - 1;
    }
    if (!done) {
        std::fprintf(stderr, "%s on %d objects did not do its work\n", command.c_str(), count);
        return 1;
    }
    return 0;
}

// Instructions callgrind counts inside the command; -1 when the child cannot run, fails or is not counted.
double countInstructions(const std::string& command, std::int32_t count)
{
    return Bench::callgrindCount({"*measuredCommand*"}, {std::filesystem::read_symlink("/proc/self/exe").string(),
                                                        "--run", command, std::to_string(count)});
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--run") == 0) {
        return runOne(argv[2], std::atoi(argv[3]));
    }
    const std::int32_t sizes[2] = {1000, 10000};
    bool allMet = true;
    std::printf("%-22s %16s %16s %8s\n", "command", "instr/obj 1000", "instr/obj 10000", "growth");
    for (const char* command : Commands) {
        double perObject[2] = {0.0, 0.0};
        for (int i = 0; i < 2; ++i) {
            const double instructions = countInstructions(command, sizes[i]);
            if (instructions < 0.0) {
                std::printf("%s on %d objects: callgrind did not run or the command failed\n", command, sizes[i]);
                return 1;
            }
            perObject[i] = instructions / sizes[i];
        }
        const double growth = perObject[1] / perObject[0];
        const bool met = growth <= 1.3;
        allMet = allMet && met;
        std::printf("%-22s %16.0f %16.0f %7.2fx%s\n", command, perObject[0], perObject[1], growth,
                    met ? "" : "  (goal at most 1.3x missed)");
    }
    return allMet ? 0 : 2;
}
