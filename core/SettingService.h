#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/IniFile.h"
#include "core/Log.h"

namespace Setting {

class SettingService;

// The user settings store (quelmo2.ini): every configuration section loads from
// and saves into it. Null while no settings service exists.
System::IniFile* getUserSettingStore();

// Style metrics: device pixels of the style settings' "Layout" section and the
// default font family; 0 (empty) until the settings service has loaded the style.
namespace Metric {
extern int windowSeparatorSize;
extern int footerHeight;
extern int scrollBarSize;
extern int settingItemHeight;
extern int settingRowHeight;
extern int titleHeaderHeight;
extern int explorerHeaderHeight;
extern int listItemHeight;
extern std::wstring defaultFamily;
}  // namespace Metric

// Adds a metric to the style reload list, which runs once the style is loaded
// (at once when a settings service already exists). The int form sets the
// target to 0 now.
void registerStyleMetric(int& target, std::function<int(SettingService&)> getter);
void registerStyleMetric(std::wstring& target, std::function<std::wstring(SettingService&)> getter);
// The number of registered metrics (the nine built-in ones included).
std::size_t styleMetricCount();

// Owner of the system, style and effect settings, the facts of the machine and
// the desktop, the "Edit" section and the user settings store. Created first
// at start-up and released last, when the store is written back.
class SettingService {
public:
    // A section of one settings table, read by key.
    struct SectionHandle {
        const char* name = nullptr;
        ::System::IniFile* file = nullptr;
        // Creates an empty value when the key is missing (the tables are never written).
        ::System::IniFile::VALUE& getValue(const std::string& key) const;
    };

    // A settings table: the user's file in the data folder, completed by the
    // installed one; never written.
    class SettingsFile : public ::System::IniFile {
    public:
        explicit SettingsFile(const wchar_t* name);
    };

    // The system settings with the facts of the machine and the desktop.
    struct System : SettingsFile {
        System();
        ~System();
        System(const System&) = delete;
        System& operator=(const System&) = delete;

        SectionHandle config;
        SectionHandle frameRate;
        SectionHandle keyCode;
        SectionHandle presetExclude;
        std::int64_t startCounter = 0;
        std::int64_t counterFrequency = 0;
        int keyboardDelay = 500;
        int keyboardRepeat = 100;
        int caretBlinkTime = 500;
        int dragWidth = 6;
        int dragHeight = 6;
        int doubleClickTime = 500;
        int screenWidth = 1920;
        int screenHeight = 1080;
        int memoryMB = 0;
        float dpiScale = 1.0f;
        int systemDpi = 96;
        std::wstring cpuName;
        static constexpr std::uintmax_t kUserStoreByteLimit = 64u << 20;
        // The store's path when it existed but could not be read (or was over the
        // limit above); it is then left as it is.
        std::wstring keptStorePath;
        // The warnings of the store's read, which comes before the logger: it logs them once it is up.
        struct HeldLine {
            const ::System::Log::Type* type;
            std::string source;
            std::string message;
        };
        std::vector<HeldLine> heldLines;

    private:
        // Holds one count of the user settings store for as long as this part lives.
        struct StoreReference {
            StoreReference();
            ~StoreReference();
            StoreReference(const StoreReference&) = delete;
            StoreReference& operator=(const StoreReference&) = delete;
        };
        StoreReference storeReference;
    };

    SettingService();
    // Writes the user settings store now, logging a failure as an error; the
    // store is not written again when the service ends.
    void saveUserStore();
    ~SettingService();
    SettingService(const SettingService&) = delete;
    SettingService& operator=(const SettingService&) = delete;

    System system;
    SettingsFile style;
    SectionHandle color;
    SectionHandle layout;
    SectionHandle font;
    SectionHandle format;
    SettingsFile effect;

    // Section "Edit" of the user settings store.
    ::System::Config::Section editSection{"Edit"};
    std::int32_t projectWidth = 0;
    ::System::Config::Int projectWidthParameter{editSection, "ProjectWidth", projectWidth, 1920};
    std::int32_t projectHeight = 0;
    ::System::Config::Int projectHeightParameter{editSection, "ProjectHeight", projectHeight, 1080};
    std::int32_t projectVideoRate = 0;
    ::System::Config::Int projectVideoRateParameter{editSection, "ProjectVideoRate", projectVideoRate, 30};
    std::int32_t projectVideoScale = 0;
    ::System::Config::Int projectVideoScaleParameter{editSection, "ProjectVideoScale", projectVideoScale, 1};
    std::int32_t projectAudioRate = 0;
    ::System::Config::Int projectAudioRateParameter{editSection, "ProjectAudioRate", projectAudioRate, 44100};
    float tempoBeatPerMinute = 0.0f;
    ::System::Config::Float tempoBeatPerMinuteParameter{editSection, "TempoBeatPerMinute", tempoBeatPerMinute,
                                                        120.0f};
    std::int32_t tempoBeatTime = 0;
    ::System::Config::Int tempoBeatTimeParameter{editSection, "TempoBeatTime", tempoBeatTime, 4};
    float tempoOffsetTime = 0.0f;
    ::System::Config::Float tempoOffsetTimeParameter{editSection, "TempoOffsetTime", tempoOffsetTime, 0.0f};
    std::int32_t gridWidth = 0;
    ::System::Config::Int gridWidthParameter{editSection, "GridWidth", gridWidth, 200};
    std::int32_t gridHeight = 0;
    ::System::Config::Int gridHeightParameter{editSection, "GridHeight", gridHeight, 200};
    std::wstring gridX;
    ::System::Config::String gridXParameter{editSection, "GridX", gridX, L"16,-16"};
    std::wstring gridY;
    ::System::Config::String gridYParameter{editSection, "GridY", gridY, L"16,-16"};
    float gridStep = 0.0f;
    ::System::Config::Float gridStepParameter{editSection, "GridStep", gridStep, 200.0f};
    float gridRange = 0.0f;
    ::System::Config::Float gridRangeParameter{editSection, "GridRange", gridRange, 10000.0f};
    std::int32_t enableEnterSubmit = 0;
    ::System::Config::Int enableEnterSubmitParameter{editSection, "EnableEnterSubmit", enableEnterSubmit, 0};
    std::int32_t dragAutoScrollRatio = 0;
    ::System::Config::Int dragAutoScrollRatioParameter{editSection, "DragAutoScrollRatio", dragAutoScrollRatio, 50};
    std::int32_t inputAssistKey = 0;
    ::System::Config::Int inputAssistKeyParameter{editSection, "InputAssistKey", inputAssistKey, 0};
    ::System::Config::SectionStorage editStorage{editSection, getUserSettingStore()};

private:
    void scaleStyleForHighDpi();
};

}  // namespace Setting
