#pragma once

// The services that the timeline benchmarks run the edit panel under, its window filling the
// layout; they last as long as the object.

#include <utility>

#include "core/EventService.h"
#include "core/IniFile.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/resource/ResourceService.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"
#include "window/MouseCursor.h"
#include "window/WindowService.h"

namespace BenchTimeline {

// A base, so that the edit window's place is in the store before any other service starts.
struct EditWindowSettings {
    EditWindowSettings()
    {
        System::IniFile& store = *Setting::getUserSettingStore();
        for (const auto& [key, value] : {std::pair{"left", "0"}, {"top", "0"}, {"right", "1"}, {"bottom", "1"},
                                         {"area", "4"}, {"hide", "0"}}) {
            store.getValue("Window.edit", key).text = value;
        }
    }
    System::Singleton<Setting::SettingService> settings;
};

struct Services : EditWindowSettings {
    Edit::Scene& scene() { return *edit.getInstance()->getCurrentScene(); }

    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> edit;
    System::Singleton<Window::MouseCursor> cursor;
    System::Singleton<Resource::ResourceService> resources;
    System::Singleton<Window::WindowService> windows;
};

}  // namespace BenchTimeline
