// Saving and loading projects of 1,000 and 10,000 objects with three effects
// each (input, output, a filter with number tracks) and one section point.
// Goals, against Python's configparser reading the same file: load at most a
// fifth and save at most a tenth of configparser's read time, the peak memory
// of a child that only loads at most configparser's (above the interpreter's
// own), and times growing at most 12-fold from 1,000 to 10,000 objects.
// Objects that do not read (layer=x) are dropped one by one: counted with
// callgrind, the instructions per object of such a load at 100,000 objects stay
// within 1.2 times those at 10,000.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "FileFixture.h"
#include "bench/callgrind/Callgrind.h"
#include "core/IniFile.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"

namespace {

namespace fs = std::filesystem;

fs::path workFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    static const fs::path path = fs::path(tmp ? tmp : "/tmp") / ("qv-bench-project-" + std::to_string(getpid()));
    return path;
}

void buildProject(Edit::Project& project, int objects)
{
    auto scene = project.getOrCreateScene(0);
    for (int i = 0; i < objects; ++i) {
        const std::int32_t layer = i % 100;
        const std::int32_t start = (i / 100) * 100;
        const std::size_t position = scene->layers.createObject(L"試験入力", layer, start, start + 89);
        auto object = scene->layers.findEntry(layer)->objects[position];
        object->effects.setOutputEffect(object->effects.findDefine(L"試験出力"));
        object->addEffect(L"試験フィルタ");
        object->addSection(start + 40, {});
        auto& filter = Fixture::asTest(*object->effects.list[2]);
        filter.x->setValueAt(i * 0.5, 0);
        filter.y->setValueAt(-i * 0.25, 0);
    }
    scene->layers.updateLayerObjectList();
}

fs::path projectPath(int objects)
{
    return workFolder() / ("project" + std::to_string(objects) + ".vnp2");
}

void saveProject(benchmark::State& state)
{
    const int objects = int(state.range(0));
    Edit::Project project;
    buildProject(project, objects);
    for (auto _ : state) {
        project.saveProjectFile(projectPath(objects).wstring());
    }
}
BENCHMARK(saveProject)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void ensureProjectFile(int objects)
{
    if (!fs::exists(projectPath(objects))) {
        Edit::Project project;
        buildProject(project, objects);
        project.saveProjectFile(projectPath(objects).wstring());
    }
}

void loadProject(benchmark::State& state)
{
    const int objects = int(state.range(0));
    ensureProjectFile(objects);
    for (auto _ : state) {
        auto project = std::make_unique<Edit::Project>();
        project->loadProjectFile(projectPath(objects).wstring());
        state.PauseTiming();
        project.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(loadProject)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The ini reader's share of a load.
void readIniTable(benchmark::State& state)
{
    const int objects = int(state.range(0));
    ensureProjectFile(objects);
    for (auto _ : state) {
        System::IniFile file;
        file.loadFile(projectPath(objects).wstring());
        benchmark::DoNotOptimize(file.getSections().size());
    }
}
BENCHMARK(readIniTable)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Peak resident memory of a fresh child that only loads, above its own
// before the load (kB); the child is this program run with --load-only.
long childLoadPeak(const fs::path& path)
{
    const std::string command = "'" + fs::read_symlink("/proc/self/exe").string() + "' --load-only '" + path.string() + "'";
    std::FILE* output = popen(command.c_str(), "r");
    long grown = -1;
    if (output != nullptr) {
        if (std::fscanf(output, "%ld", &grown) != 1) {
            grown = -1;
        }
        pclose(output);
    }
    return grown;
}

int loadOnly(const char* path)
{
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    Edit::Project project;
    project.loadProjectFile(fs::path(path).wstring());
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    std::printf("%ld\n", after.ru_maxrss - before.ru_maxrss);
    return 0;
}

// configparser's read time (s) and its peak memory above the interpreter's own (kB).
void compareWithConfigparser(int objects)
{
    const fs::path path = projectPath(objects);
    const std::string script =
        "import configparser,resource,sys,time\n"
        "base=resource.getrusage(resource.RUSAGE_SELF).ru_maxrss\n"
        "p=configparser.RawConfigParser(delimiters=('=',),comment_prefixes=(';',),strict=False,interpolation=None)\n"
        "p.optionxform=str\n"
        "t=time.perf_counter()\n"
        "p.read(sys.argv[1],encoding='utf-8')\n"
        "t=time.perf_counter()-t\n"
        "print('%f %d'%(t,resource.getrusage(resource.RUSAGE_SELF).ru_maxrss-base))\n";
    const fs::path scriptPath = workFolder() / "read.py";
    std::FILE* file = std::fopen(scriptPath.c_str(), "w");
    std::fputs(script.c_str(), file);
    std::fclose(file);
    const std::string command = "python3 '" + scriptPath.string() + "' '" + path.string() + "'";
    std::FILE* output = popen(command.c_str(), "r");
    double seconds = 0.0;
    long peak = 0;
    if (output == nullptr || std::fscanf(output, "%lf %ld", &seconds, &peak) != 2) {
        std::printf("configparser comparison failed\n");
    }
    if (output != nullptr) {
        pclose(output);
    }
    std::printf("%d objects: configparser read %.1f ms, peak +%ld kB; program load peak +%ld kB; file %ld kB\n",
                objects, seconds * 1000.0, peak, childLoadPeak(path), long(fs::file_size(path) / 1024));
}


// A project of that many objects whose layer does not read.
fs::path writeBadLayerProject(int objects)
{
    const fs::path path = workFolder() / ("bad" + std::to_string(objects) + ".vnp2");
    std::string text = "[project]\r\n[scene.0]\r\nscene=0\r\nvideo.width=640\r\nvideo.height=480\r\n"
                       "video.rate=30\r\nvideo.scale=1\r\n";
    for (int i = 0; i < objects; ++i) {
        const std::string name = std::to_string(i);
        text += "[" + name + "]\r\nlayer=x\r\nframe=0,9\r\n[" + name + ".0]\r\neffect.name=試験入力\r\n";
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return path;
}

// Instructions callgrind counts inside one load by a fresh child; -1 when it cannot count.
double loadInstructions(const fs::path& path)
{
    return Bench::callgrindCount({"Edit::Project::loadProjectFile*"},
                                 {fs::read_symlink("/proc/self/exe").string(), "--load-only", path.string()});
}

// False when the growth could not be counted or misses its goal.
bool compareBadLayerGrowth()
{
    double perObject[2] = {0.0, 0.0};
    const int sizes[2] = {10000, 100000};
    for (int i = 0; i < 2; ++i) {
        const double instructions = loadInstructions(writeBadLayerProject(sizes[i]));
        if (instructions < 0.0) {
            std::printf("callgrind could not count a load of %d objects: bad-layer growth not measured\n",
                        sizes[i]);
            return false;
        }
        perObject[i] = instructions / sizes[i];
        std::printf("%d objects with layer=x: %.0f instructions per object\n", sizes[i], perObject[i]);
    }
    const double growth = perObject[1] / perObject[0];
    const bool met = growth <= 1.2;
    std::printf("bad-layer growth per object 10,000 -> 100,000: %.2fx (goal at most 1.2x)%s\n", growth,
                met ? "" : "  GOAL MISSED");
    return met;
}

}  // namespace

int main(int argc, char** argv)
{
    fs::create_directories(workFolder());
    struct Cleanup {
        ~Cleanup() { fs::remove_all(workFolder()); }
    } cleanup;
    if (std::getenv("QV_TEST_TMP") == nullptr) {
        setenv("QV_TEST_TMP", workFolder().c_str(), 1);
    }
    Fixture::FileServices services;
    if (argc == 3 && std::string(argv[1]) == "--load-only") {
        return loadOnly(argv[2]);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (int objects : {1000, 10000}) {
        ensureProjectFile(objects);
        compareWithConfigparser(objects);
    }
    const bool counted = compareBadLayerGrowth();
    benchmark::Shutdown();
    return counted ? 0 : 1;
}
