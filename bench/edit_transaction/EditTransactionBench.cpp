// One transaction with an undo group that records and moves every object of a
// scene (100 frames later, one layer down), then its undo and its redo.
// Goals on a 2-core machine: at 10,000 objects each phase under 20 ms and at
// most 256 bytes of history per moved object; from 10,000 to 100,000 objects
// each phase grows at most 12-fold and the bytes per object by at most 10 %.
// The counters give each phase's mean time in milliseconds (the transaction
// split into its pushes, the moves and the close that files and commits) and
// the heap bytes the history holds per object after the commit; read_ms is a
// plain read of every moved object, the floor under each phase.
#include "core/EventService.h"
#include "core/Singleton.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/undo/UndoHistory.h"
#include "project/undo/UndoService.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr std::int32_t LayerCount = 100;

std::size_t heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double elapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// N objects spread over the layers, each 100 frames long with 100 free frames after it, all selected.
std::vector<std::shared_ptr<Edit::Object>> fillScene(Edit::Scene& scene, std::int64_t count)
{
    auto& layers = scene.layers;
    std::vector<std::shared_ptr<Edit::Object>> objects;
    objects.reserve(std::size_t(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const auto layer = std::int32_t(i % LayerCount);
        const auto start = std::int32_t(i / LayerCount) * 200;
        const std::size_t position = layers.addObject(layer, start, start + 99);
        objects.push_back(layers.entries[std::size_t(layer)]->objects[position]);
    }
    layers.updateLayerObjectList();
    for (const auto& object : objects) {
        scene.view.selection.addObject(object, layers);
    }
    return objects;
}

void EditTransaction(benchmark::State& state)
{
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undoHolder;
    System::Singleton<Edit::EditService> editHolder;
    auto& undo = *undoHolder.getInstance();
    auto& edit = *editHolder.getInstance();
    const std::int64_t count = state.range(0);
    double commitMs = 0.0;
    double undoMs = 0.0;
    double redoMs = 0.0;
    double historyBytes = 0.0;
    double pushMs = 0.0;
    double moveMs = 0.0;
    double readMs = 0.0;
    std::int32_t sceneId = 1;
    for (auto _ : state) {
        edit.setCurrentScene(sceneId);
        auto& scene = *edit.getCurrentScene();
        fillScene(scene, count);
        const auto& selected = scene.view.selection.objects;

        auto start = std::chrono::steady_clock::now();
        {
            auto section = edit.beginUpdateSection();
            section.beginUndoGroup();
            for (const auto& object : selected) {
                undo.pushObjectUpdate(object);
            }
            pushMs += elapsedMs(start);
            auto moveStart = std::chrono::steady_clock::now();
            for (const auto& object : selected) {
                scene.layers.updateObjectFrameSection(*object, object->frame.start + 100, object->frame.end + 100);
                scene.layers.setObjectLayer(object, object->layer + 1);
            }
            section.objectsChanged = true;
            moveMs += elapsedMs(moveStart);
        }
        const double commit = elapsedMs(start);

        start = std::chrono::steady_clock::now();
        undo.undo();
        const double undone = elapsedMs(start);
        start = std::chrono::steady_clock::now();
        undo.redo();
        const double redone = elapsedMs(start);
        // The least any phase does: one read of every moved object. How this
        // grows is the machine's part of each phase's growth: a scene that
        // stays in the processor's caches against one that does not.
        start = std::chrono::steady_clock::now();
        std::int64_t sum = 0;
        for (const auto& object : selected) {
            sum += object->frame.start + object->layer;
        }
        benchmark::DoNotOptimize(sum);
        readMs += elapsedMs(start);
        state.SetIterationTime((commit + undone + redone) / 1000.0);
        commitMs += commit;
        undoMs += undone;
        redoMs += redone;

        // What the history holds is what freeing it gives back.
        const std::size_t held = heapBytes();
        scene.undoHistory.steps.clear();
        scene.undoHistory.position = 0;
        historyBytes += double(held - heapBytes());

        edit.setCurrentScene(0);
        edit.project.deleteScene(sceneId);
        ++sceneId;
    }
    const double iterations = double(state.iterations());
    state.counters["transaction_ms"] = commitMs / iterations;
    state.counters["close_ms"] = (commitMs - pushMs - moveMs) / iterations;
    state.counters["undo_ms"] = undoMs / iterations;
    state.counters["push_ms"] = pushMs / iterations;
    state.counters["move_ms"] = moveMs / iterations;
    state.counters["redo_ms"] = redoMs / iterations;
    state.counters["read_ms"] = readMs / iterations;
    state.counters["history_bytes_per_object"] = historyBytes / iterations / double(count);
}

BENCHMARK(EditTransaction)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
