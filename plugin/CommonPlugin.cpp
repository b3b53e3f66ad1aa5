/*
 * Loads one plug-in module and settles the texts it is listed under: first from the file name,
 * then, if the module exports the optional table function, from that table. The table texts are
 * copied inside the guarded call, and the members change only once the whole table has been read.
 */
#include "plugin/CommonPlugin.h"

#include "core/Exception.h"
#include "core/GuardedCall.h"
#include "core/Text.h"
#include "plugin/PluginHandleList.h"
#include "plugin/PluginLibrary.h"
#include "quelmo2_plugin.h"

namespace Plugin {

namespace {

constexpr const char* kPlace = "Plugin::CommonPlugin::CommonPlugin";

}  // namespace

CommonPlugin::CommonPlugin(const std::wstring& path)
    : library_(std::make_unique<PluginLibrary>(path, nullptr, kPlace, "Plugin::CommonPlugin::~CommonPlugin"))
{
    // For "Plugin\Sample.v2.vnx2" information becomes "Sample.v2.vnx2", and baseName and name
    // become "Sample.v2", since only the last dot counts.
    const std::size_t separator = path.find_last_of(L"/\\");
    information = separator == std::wstring::npos ? path : path.substr(separator + 1);
    const std::size_t dot = information.find_last_of(L'.');
    baseName = dot == std::wstring::npos ? information : information.substr(0, dot);
    name = baseName;
    auto* proc = reinterpret_cast<COMMON_PLUGIN_TABLE* (*)()>(symbol("GetCommonPluginTable"));
    if (proc == nullptr) {
        return;
    }
    // The table and its texts lie in the module's memory.
    std::wstring tableName;
    std::wstring tableInformation;
    const bool complete = System::guardedCall(
        [&] {
            const COMMON_PLUGIN_TABLE* table = proc();
            if (table == nullptr || table->name == nullptr || table->information == nullptr) {
                return false;
            }
            tableName = utf16ToWide(table->name);
            tableInformation = utf16ToWide(table->information);
            return true;
        },
        "(COMMON_PLUGIN_TABLE*(*)())proc", kPlace, path.c_str());
    // Only a missing export falls back to the file name; a null table or a null text in it refuses
    // the module.
    if (!complete) {
        throw System::makeException(kPlace, "invalid common plugin table");
    }
    name = tableName;
    information = tableInformation;
}

CommonPlugin::~CommonPlugin()
{
    // The listeners go before the code they call.
    if (auto* events = getEventService()) {
        // library_ is destroyed after this body, so the module is still loaded here.
        events->removeListeners(getEventOwner());
    }
}

void* CommonPlugin::symbol(const char* symbolName) const
{
    return library_->symbol(symbolName);
}

void* CommonPlugin::moduleHandle() const
{
    return library_->handle();
}

const std::wstring& CommonPlugin::path() const
{
    return library_->path();
}

}  // namespace Plugin
