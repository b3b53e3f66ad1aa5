/*
 * Sets up the services, the main window and, through makePanel, the timeline panel anew for each
 * test. The holder members create the services in declaration order; the constructor then stores
 * the panel's placement and points the project hooks at the mouse cursor service. A test calls
 * buildScene, then makePanel, sends input with mouse(), its wrappers or key(), and reads the
 * result through the accessors, selected() or paintAndGrab(). The buttons held are remembered from
 * one mouse call to the next, so a press needs its release.
 */
#pragma once

// The timeline panel over the real services, docked over the whole main window (offscreen), with
// input sent through the real dispatcher and a scene built from a short text:
// "L0: 0-29 @10 | L1: 40-59" puts objects on layers with their frames and section points.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "InstallFolder.h"
#include "QtApplication.h"
#include "core/EventService.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/ScopedHooks.h"
#include "core/SettingService.h"
#include "project/ProjectHooks.h"
#include "platform/ui/KeyState.h"
#include "core/Singleton.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/ResourceService.h"
#include "panel/timeline/EditComponent.h"
#include "panel/timeline/EditLayerHeaderControl.h"
#include "panel/timeline/EditLayerObjectControl.h"
#include "panel/timeline/TimeGaugeControl.h"
#include "platform/draw/Bitmap.h"
#include "platform/draw/WindowTarget.h"
#include "platform/ui/VirtualKey.h"
#include "platform/ui/Window.h"
#include "project/EditService.h"
#include "project/Layer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"
#include "window/MouseCursor.h"
#include "window/ToolTips.h"
#include "window/WindowService.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace TimelineTest {

// "L<layer>: <start>-<end> [@<point>...] | ..." into the scene's layers; objects without effects.
inline void buildSceneText(Edit::Scene& scene, const std::string& text)
{
    std::stringstream parts(text);
    std::string part;
    // Each part between bars makes one object, so a layer may be named again: "L0: 0-9 | L0:
    // 20-29" puts two on layer 0. An empty text adds nothing.
    while (std::getline(parts, part, '|')) {
        std::stringstream words(part);
        std::string word;
        words >> word;
        // stoi stops at the colon, so "L12:" gives 12. A blank part leaves the word empty, and
        // substr(1) then throws.
        const int layer = std::stoi(word.substr(1));
        std::int32_t start = 0;
        std::int32_t end = 0;
        std::vector<std::int32_t> points;
        while (words >> word) {
            if (word[0] == '@') {
                // Points are written as scene frames but kept relative to the object's start, so
                // the range has to come before them: "40-59 @45" stores 5.
                points.push_back(std::stoi(word.substr(1)) - start);
            } else {
                const auto dash = word.find('-');
                start = std::stoi(word.substr(0, dash));
                end = std::stoi(word.substr(dash + 1));
            }
        }
        auto& layers = scene.layers;
        layers.ensureLayer(layer);
        const std::size_t at = layers.addObject(layer, start, end);
        layers.entries[std::size_t(layer)]->objects[at]->frame.sectionOffsets = points;
    }
    scene.layers.updateLayerObjectList();
}

class TimelineFixture : public testing::Test {
public:
    // Qt needs its application object before a widget is made. This runs ahead of the first
    // fixture, whose members create the window service.
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    static constexpr int kWidth = 800;
    static constexpr int kHeight = 400;

    // The service holders are already built when this body runs, the panel is not. Both sections
    // are cleared so that settings stored by an earlier test do not carry over, and the placement
    // is in the store before makePanel creates the panel.
    TimelineFixture()
    {
        System::IniFile& store = *Setting::getUserSettingStore();
        store.getSectionMap("Window.edit").clear();
        store.getSectionMap("Edit").clear();
        for (const auto& [key, value] : {std::pair{"left", "0"}, {"top", "0"}, {"right", "1"}, {"bottom", "1"},
                                         {"area", "4"}, {"hide", "0"}}) {
            store.getValue("Window.edit", key).text = value;
        }
        Platform::Ui::noteKeyModifiers(false, false, false);
        // The dispatcher's input state, as the program wires it.
        // Offscreen no keyboard exists: Ctrl is what the last event said.
        hooks->isCtrlDown = [] { return Platform::Ui::isKeyDown(17); };
        hooks->dragStarted = [this] { return cursor().hasDragMoved(); };
        hooks->wasDoubleClick = [this] { return cursor().isDoubleClick(); };
        hooks->hasKeyboardFocus = [this] { return cursor().getFocus() != nullptr; };
        // No value means that no control holds a key; otherwise the code is the one stored through
        // setReleaseTarget below.
        hooks->releaseTargetCode = [this]() -> std::optional<std::int32_t> {
            if (cursor().getHoldKeyTarget() == nullptr) {
                return std::nullopt;
            }
            return cursor().getHoldKey();
        };
        hooks->setReleaseTarget = [this](void* control, std::int32_t code) {
            // The cast holds only if the pointer was a WindowMouse pointer when it became void*;
            // from a pointer to another class of the same object, no base offset would be applied.
            cursor().setHoldKey(static_cast<Window::WindowMouse*>(control), code);
        };
    }
    ~TimelineFixture() override
    {
        Platform::Ui::noteKeyModifiers(false, false, false);
        Window::ToolTips::reset();
    }

    // Builds the panel after the scene is in place and lays it out over the main window.
    Component::EditComponent& makePanel(int width = kWidth, int height = kHeight)
    {
        timeline = std::make_unique<System::Singleton<Component::EditComponent>>();
        Window::WindowService& windows = *System::Singleton<Window::WindowService>::getInstance();
        windows.layoutWidth = width + Window::WindowService::separatorSize() - 2;
        windows.layoutHeight = height + Window::WindowService::separatorSize();
        // The window is laid out before the panel updates its rectangles. stripX, rowY and rulerY
        // read those, so they need makePanel first.
        windows.relayout(true);
        panel().updateRect(true);
        return panel();
    }

    // Usable only after makePanel, and so are strip(), header() and ruler(), which go through it.
    // The services below exist from construction on.
    Component::EditComponent& panel() { return *System::Singleton<Component::EditComponent>::getInstance(); }
    Component::EditLayerObjectControl& strip() { return *panel().getStrip(); }
    Component::EditLayerHeaderControl& header() { return *panel().getHeader(); }
    Component::TimeGaugeControl& ruler() { return *panel().getRuler(); }
    Edit::EditService& edit() { return *System::Singleton<Edit::EditService>::getInstance(); }
    Edit::Scene& scene() { return *edit().getCurrentScene(); }
    Event::EventService& events() { return *System::Singleton<Event::EventService>::getInstance(); }
    Window::MouseCursor& cursor() { return *System::Singleton<Window::MouseCursor>::getInstance(); }
    Undo::UndoService& undo() { return *System::Singleton<Undo::UndoService>::getInstance(); }

    // "L<layer>: <start>-<end> [@<point>...] | ..."; objects without effects.
    void buildScene(const std::string& text) { buildSceneText(scene(), text); }
    std::shared_ptr<Edit::Object> objectAt(std::int32_t layer, std::int32_t frame)
    {
        return scene().layers.getEntry(layer).getObjectAt(frame);
    }

    // Input at client pixels of inputWindow, else of the main window.
    void mouse(QEvent::Type type, int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        Platform::Ui::Window& window = inputWindow != nullptr
                                           ? *inputWindow
                                           : *System::Singleton<Window::WindowService>::getInstance()->getMainWindow();
        QWidget* widget = window.widget();
        // The client area is taken to end at the widget's bottom, so the height above it is added:
        // in a widget 430 high with a client height of 400, y 10 becomes 40.
        const QPointF local(x, y + widget->height() - window.clientHeight());
        const Qt::MouseButton pressed = type == QEvent::MouseMove ? Qt::NoButton : button;
        // A press adds its button to those held, a move reports them unchanged and a release
        // reports none. With left and right both down, a single release clears both.
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress || type == QEvent::MouseMove
                                          ? Qt::MouseButtons(heldButtons | (type == QEvent::MouseButtonPress ? button : Qt::NoButton))
                                          : Qt::MouseButtons(Qt::NoButton);
        if (type == QEvent::MouseButtonPress) {
            heldButtons = held;
        } else if (type == QEvent::MouseButtonRelease) {
            heldButtons = Qt::NoButton;
        }
        QMouseEvent event(type, local, widget->mapToGlobal(local), pressed,
                          type == QEvent::MouseMove ? heldButtons : held, modifiers);
        QApplication::sendEvent(widget, &event);
    }
    void move(int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseMove, x, y, modifiers);
    }
    // Moves there first, so the dispatcher has seen the pointer at this place before the button
    // goes down. release() sends no move, so a drag needs its own move() in between.
    void press(int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        move(x, y, modifiers);
        mouse(QEvent::MouseButtonPress, x, y, modifiers);
    }
    void release(int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonRelease, x, y, modifiers);
    }
    void click(int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(x, y, modifiers);
        release(x, y, modifiers);
    }
    void doubleClick(int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The dispatcher counts a second press at the same place in time as the double click.
        click(x, y, modifiers);
        mouse(QEvent::MouseButtonPress, x, y, modifiers);
        release(x, y, modifiers);
    }
    void key(QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers)
    {
        QWidget* widget = System::Singleton<Window::WindowService>::getInstance()->getMainWindow()->widget();
        QKeyEvent event(type, qtKey, modifiers);
        QApplication::sendEvent(widget, &event);
    }
    // The event carries no modifiers, so Ctrl counts as up afterwards.
    void releaseControl() { key(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier); }
    // The objects selected, as "layer:start" words.
    std::vector<std::string> selected()
    {
        std::vector<std::string> words;
        for (const auto& object : scene().view.selection.objects) {
            words.push_back(std::to_string(object->layer) + ":" + std::to_string(object->frame.start));
        }
        // Sorted as text, so "10:0" comes before "2:0"; expected lists have to follow that order.
        std::sort(words.begin(), words.end());
        return words;
    }
    // Window pixels of a frame's x in the strip or ruler and of a row's middle.
    int stripX(std::int32_t frame) { return strip().fullRect.x + panel().frameToX(frame); }
    // With layer 0 at the top and a layer height of 20, row 2 lies 2 * 20 + 10 = 50 pixels below
    // the strip's top. A row scrolled out at the top gives a place above the strip.
    int rowY(std::int32_t layer)
    {
        return strip().fullRect.y + (layer - panel().getFirstLayer()) * panel().getLayerHeight() +
               panel().getLayerHeight() / 2;
    }
    int rulerY() { return ruler().fullRect.y + ruler().fullRect.height / 2; }

    // Paints the panel in one draw of the main window and takes its picture.
    std::unique_ptr<Platform::Draw::Bitmap> paintAndGrab()
    {
        Media::RenderTargetWindow& host = *panel().getHostTarget();
        {
            // The inner block ends the draw before pending events are processed and the picture is
            // taken.
            const Media::RenderTarget::DrawScope draw(host);
            panel().procPaint();
        }
        QApplication::processEvents();
        return host.getWindowTarget()->grabWidget();
    }
    static std::uint32_t rgb(std::uint32_t pixel) { return pixel & 0xffffffu; }
    // Red, green and blue from the high byte down, to compare with rgb(), which drops the pixel's
    // top byte. Components run from 0 to 1 and are rounded: 0.5 gives 127.5 + 0.5 = 128.
    std::uint32_t colorOf(Resource::StyleBrushSet::Solid& brush)
    {
        const auto color = brush.createResource()->getColor();
        const auto byte = [](float v) { return std::uint32_t(v * 255.0f + 0.5f); };
        return byte(color.r) << 16 | byte(color.g) << 8 | byte(color.b);
    }
    Resource::StyleBrushSet& brushes() { return panel().getHostTarget()->brushes; }

    // Has to stay the first member: the folder is then made before the settings service is
    // created, and the variable list is reset after the last service is gone.
    struct Installed {
        Installed() { TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"}); }
        ~Installed() { System::FileName::resetVariableList(); }
    } installed;
    System::Singleton<Setting::SettingService> settingsHolder;
    System::Singleton<Event::EventService> eventHolder;
    System::Singleton<Undo::UndoService> undoHolder;
    System::Singleton<Edit::EditService> editHolder;
    System::Singleton<Window::MouseCursor> cursorHolder;
    System::Singleton<Resource::ResourceService> resourceHolder;
    System::Singleton<Window::WindowService> windowHolder;
    // Empty until makePanel. Declared after the service holders, so the panel is destroyed before
    // them.
    std::unique_ptr<System::Singleton<Component::EditComponent>> timeline;
    Qt::MouseButtons heldButtons = Qt::NoButton;
    // Not owned. When set, it must outlive the mouse calls, whose coordinates then count from this
    // window; key() still goes to the main window.
    Platform::Ui::Window* inputWindow = nullptr;
    System::ScopedHooks<Edit::ProjectHooks> hooks{Edit::projectHooks()};
};

}  // namespace TimelineTest
