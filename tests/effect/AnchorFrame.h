#pragma once

// What the anchor-pass tests share: an edit-preview frame's context of a focused object, and
// the handles of one kind.
#include <memory>
#include <vector>

#include "effect/EffectBase.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/AnchorList.h"
#include "render/RenderVideoTargetObject.h"

namespace TestSupport {

// Stands in for the object's input and output: the output view is the context's placement.
class PlainEffect final : public Effect::EffectBase {
public:
    explicit PlainEffect(std::uint8_t kind) : EffectBase(L"plain", kind, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PlainEffect>(kind); }
    Render::RenderVideoTargetObjectView getOutputView(Render::RenderVideoTargetObject& context) override
    {
        return context.view;
    }
};

// The object holds the effects from frame 0 to last and is the scene's focused object.
struct AnchorFrame {
    explicit AnchorFrame(std::vector<std::shared_ptr<Effect::EffectBase>> effects, std::int32_t last = 90)
        : object(std::make_shared<Edit::Object>(0, 0, last))
    {
        object->effects.list = std::move(effects);
        scene.view.focusObject = object;
        context.scene = &scene;
        context.object = object;
        context.anchors = &anchors;
    }

    Edit::Scene scene{1, 1};
    std::shared_ptr<Edit::Object> object;
    Anchor::AnchorList anchors;
    Render::RenderVideoTargetObject context;
};

inline std::vector<const Anchor::AnchorItem*> anchorsOfKind(const Anchor::AnchorList& list, std::int32_t kind)
{
    std::vector<const Anchor::AnchorItem*> found;
    for (const Anchor::AnchorItem& item : list.getItems()) {
        if (item.kind == kind) {
            found.push_back(&item);
        }
    }
    return found;
}

}  // namespace TestSupport
