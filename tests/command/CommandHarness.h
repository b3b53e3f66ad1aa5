#pragma once

// One harness for the edit commands. A row writes a small scene as text, for
// example "L0: 0-29 g1, 40-49 | L1: 0-9 sel", with the focus, cursor and
// frame range, and names the command. The harness builds the scene, runs the
// command and reads back the scene, the copy buffer, focus, selection, log
// lines, undo steps and the edit count; it then undoes and redoes the step
// and checks that each brings back the exact objects, groups and effects.
//
// Object tokens after "start-end": "gN" group N, "@F" a section point at the
// absolute frame F, "sel" selected, "focus" the focus object, "av" a media
// object (video and audio input and output), "x" an extra effect that can be
// made to fail its copy. "Ln lock:" locks the layer.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "command/EditCommand.h"
#include "core/LogCapture.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "effect/EffectEvent.h"
#include "effect/EffectService.h"
#include "effect/item/EffectItemNumber.h"
#include "project/CatalogFixture.h"
#include "project/EditFixture.h"
#include "project/Group.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Scene.h"

namespace CommandTest {

// What an input effect of the fixture heard.
struct HeardEvent {
    std::int32_t kind;
    const Edit::Object* object;
    const Effect::EffectBase* effect;
    const void* pointer;
    std::int32_t integer;
};

inline std::vector<HeardEvent>& heardEvents()
{
    static std::vector<HeardEvent> events;
    return events;
}

// An input whose one number item moves over the sections.
class PieceInput : public Effect::EffectBase {
public:
    PieceInput() : PieceInput(L"テスト位置", Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PieceInput>(); }
    bool onEffectEvent(Effect::EffectEvent& event) override
    {
        heardEvents().push_back({event.kind, event.object, event.effect.get(), event.argument.pointer,
                                 event.argument.integer});
        return true;
    }

    Effect::EffectItemNumber x;

protected:
    PieceInput(const wchar_t* name, std::uint8_t media)
        : EffectBase(name, Effect::EffectKind::Input, media), x(items, L"X", 0.0, -100000.0, 100000.0, 0.1)
    {
    }
};

// A video file with sound, as the media inputs answer for it.
class MediaInput : public PieceInput {
public:
    MediaInput() : PieceInput(L"テスト動画", Effect::EffectMedia::VideoAudio) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<MediaInput>(); }
    std::int32_t getAudioTrackInfo(std::int32_t query) override
    {
        return query == 0 ? hasAudio : query == 1 ? tracks : 0;
    }
    std::uint32_t getSourceSize() override { return mediaSize; }

    static inline std::int32_t hasAudio = 1;
    static inline std::int32_t tracks = 0;
    static inline std::uint32_t mediaSize = 0;
};

class MediaOutput : public Effect::EffectBase {
public:
    MediaOutput() : EffectBase(L"テスト映像出力", Effect::EffectKind::Output, Effect::EffectMedia::VideoAudio) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<MediaOutput>(); }
};

// A filter whose copies fail once armed, to make a model operation raise.
class FailingFilter : public Effect::EffectBase {
public:
    FailingFilter() : EffectBase(L"テスト失敗", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override
    {
        if (armed) {
            throw std::runtime_error("copy refused");
        }
        return std::make_shared<FailingFilter>();
    }
    static inline bool armed = false;
};

struct Range {
    std::int32_t start = -1;
    std::int32_t end = -1;
};

// One command run on one scene and everything it left.
struct Result {
    std::string scene;
    std::string buffer;
    std::vector<std::string> log;
    std::size_t steps = 0;
    std::uint64_t edits = 0;
    std::int32_t cursor = 0;
    Range range;
};

class CommandHarness : public Fixture::EditTest {
protected:
    CommandHarness()
    {
        auto* service = catalog.service;
        service->registerEffect<PieceInput>();
        service->registerEffect<MediaInput>();
        service->registerEffect<MediaOutput>();
        service->registerEffect<FailingFilter>();
        heardEvents().clear();
        MediaInput::hasAudio = 1;
        MediaInput::tracks = 0;
        MediaInput::mediaSize = 0;
        FailingFilter::armed = false;
    }
    ~CommandHarness() override { FailingFilter::armed = false; }

    std::shared_ptr<Effect::EffectBase> make(const wchar_t* name) { return catalog.service->createEffect(name); }

    // Builds the scene of the text on the current scene, which must be empty.
    // Each object's "X" holds start + 1000 × point index at its points.
    void build(const std::string& text)
    {
        auto& layers = scene().layers;
        auto& view = scene().view;
        std::map<int, std::shared_ptr<Edit::Group>> groups;
        std::istringstream layerStream(text);
        std::string layerText;
        while (std::getline(layerStream, layerText, '|')) {
            const auto colon = layerText.find(':');
            if (colon == std::string::npos) {
                throw std::invalid_argument("layer without ':' in " + text);
            }
            std::istringstream head(layerText.substr(0, colon));
            std::string name;
            std::string flag;
            head >> name >> flag;
            const std::int32_t layer = std::stoi(name.substr(1));
            layers.ensureLayer(layer).layer->lock = flag == "lock";
            std::istringstream objectStream(layerText.substr(colon + 1));
            std::string objectText;
            while (std::getline(objectStream, objectText, ',')) {
                std::istringstream tokens(objectText);
                std::string token;
                if (!(tokens >> token)) {
                    continue;
                }
                const auto dash = token.find('-');
                const std::int32_t start = std::stoi(token.substr(0, dash));
                const std::int32_t end = std::stoi(token.substr(dash + 1));
                const std::size_t position = layers.addObject(layer, start, end);
                auto object = layers.findEntry(layer)->objects[position];
                std::vector<std::shared_ptr<Effect::EffectBase>> extra;
                bool media = false;
                while (tokens >> token) {
                    if (token[0] == 'g') {
                        auto& group = groups[std::stoi(token.substr(1))];
                        if (!group) {
                            group = std::make_shared<Edit::Group>();
                        }
                        object->setGroup(group);
                    } else if (token[0] == '@') {
                        object->frame.sectionOffsets.push_back(std::stoi(token.substr(1)) - start);
                    } else if (token == "sel") {
                        view.selection.addObject(object, layers);
                    } else if (token == "focus") {
                        view.focusObject = object;
                    } else if (token == "av") {
                        media = true;
                    } else if (token == "x") {
                        extra.push_back(make(L"テスト失敗"));
                    } else {
                        throw std::invalid_argument("unknown token " + token + " in " + text);
                    }
                }
                auto& list = object->effects.list;
                list.push_back(make(media ? L"テスト動画" : L"テスト位置"));
                if (media) {
                    list.push_back(make(L"テスト映像出力"));
                }
                list.insert(list.end(), extra.begin(), extra.end());
                auto& x = static_cast<PieceInput&>(*list.front()).x;
                const auto points = std::int32_t(object->frame.sectionOffsets.size()) + 2;
                x.setSectionCount(points - 1);
                for (std::int32_t i = 0; i < points; ++i) {
                    x.setValueAt(start + 1000.0 * i, i);
                }
            }
        }
        layers.updateLayerObjectList();
    }

    // The scene in the text form of build, groups numbered in order of first
    // appearance, with the effect names of objects that are not plain pieces.
    std::string sceneText()
    {
        std::map<const Edit::Group*, int> numbers;
        std::string text;
        for (const auto& entry : scene().layers.entries) {
            if (entry->objects.empty()) {
                continue;
            }
            text += text.empty() ? "" : " | ";
            text += "L" + std::to_string(entry->layer->index) + (entry->layer->lock ? " lock:" : ":");
            bool first = true;
            for (const auto& object : entry->objects) {
                text += first ? " " : ", ";
                first = false;
                text += objectText(*object, numbers);
                if (object->selected) {
                    text += " sel";
                }
                if (object == scene().view.focusObject) {
                    text += " focus";
                }
            }
        }
        return text;
    }

    // The copy buffer: "L<layer> " and the object's text, in buffer order.
    std::string bufferText()
    {
        std::map<const Edit::Group*, int> numbers;
        std::string text;
        for (const auto& object : edit.copyBuffer.objects) {
            text += text.empty() ? "" : ", ";
            text += "L" + std::to_string(object->layer) + " " + objectText(*object, numbers);
        }
        return text;
    }

    static std::string objectText(const Edit::Object& object, std::map<const Edit::Group*, int>& numbers)
    {
        std::string text = std::to_string(object.frame.start) + "-" + std::to_string(object.frame.end);
        for (const auto offset : object.frame.sectionOffsets) {
            text += " @" + std::to_string(object.frame.start + offset);
        }
        if (object.group) {
            const auto found = numbers.try_emplace(object.group.get(), int(numbers.size()) + 1).first;
            text += " g" + std::to_string(found->second);
        }
        const auto& list = object.effects.list;
        if (list.size() != 1 || std::wstring(list.front()->name) != L"テスト位置") {
            text += " [";
            for (std::size_t i = 0; i < list.size(); ++i) {
                text += (i == 0 ? "" : "+") + System::wideToUtf8(list[i]->name);
            }
            text += "]";
        }
        return text;
    }

    // Everything undo must bring back, by identity, and the focus.
    std::string exactState()
    {
        const auto& focus = scene().view.focusObject;
        return describe() + "focus " + (focus ? std::to_string(focus->serial) : "none") + "\n";
    }

    // Runs the command on the built scene, then checks that undo and redo of
    // its step restore the states before and after exactly.
    Result run(const std::string& text, const std::function<void()>& command, std::int32_t cursor = 0,
               Range range = {})
    {
        build(text);
        if (prepare) {
            prepare();
        }
        scene().view.cursorFrame = cursor;
        scene().view.selectedFrameStart = range.start;
        scene().view.selectedFrameEnd = range.end;
        const std::string before = exactState();
        const std::size_t stepsBefore = history().steps.size();
        const std::uint64_t editsBefore = Edit::editCounter;
        Result result;
        {
            LogCapture log;
            command();
            for (const auto& line : log.snapshot()) {
                if (line.source.rfind("Edit::EditCommand::", 0) == 0) {
                    result.log.push_back(line.text("|"));
                }
            }
        }
        EXPECT_FALSE(undo.isGroupOpen()) << "the command closed its transaction";
        result.scene = sceneText();
        result.buffer = bufferText();
        result.steps = history().steps.size() - stepsBefore;
        result.edits = Edit::editCounter - editsBefore;
        result.cursor = scene().view.cursorFrame;
        result.range = {scene().view.selectedFrameStart, scene().view.selectedFrameEnd};
        if (result.steps == 1) {
            const std::string after = exactState();
            undo.undo();
            EXPECT_EQ(exactState(), before) << "undo of " << text;
            undo.redo();
            EXPECT_EQ(exactState(), after) << "redo of " << text;
        } else {
            EXPECT_EQ(result.steps, 0u);
        }
        return result;
    }

    // The first object of a layer that starts at the frame.
    std::shared_ptr<Edit::Object> objectAt(std::int32_t layer, std::int32_t start)
    {
        for (const auto& object : scene().layers.getEntry(layer).objects) {
            if (object->frame.start == start) {
                return object;
            }
        }
        return nullptr;
    }

    Fixture::Catalog catalog;
    // Runs between building the scene and the snapshot undo must bring back.
    std::function<void()> prepare;
};

}  // namespace CommandTest
