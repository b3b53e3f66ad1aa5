/*
 * Checks how the effects of a text part are run over its image. Fixture builds an object with two
 * filters on a scene and a context for it; the tests hand applyTextPartEffects that context, a
 * list of PartEffects and an image. The fakes write to one SlotLog, so its render lines show the
 * whole order: the object's filters, then for a part its section count and its own filter. The
 * last test takes the same path through the media hook.
 */
#include "render/TextPartEffects.h"

#include "VideoSectionFakes.h"
#include "media/ShaderTestSupport.h"
#include "media/MediaHooks.h"
#include "media/TextDraw.h"

#include <gtest/gtest.h>

namespace {

using SectionTest::SlotLog;

// Tells the section count it is given.
class RecordingItem : public Effect::EffectItem {
public:
    RecordingItem(std::vector<Effect::EffectItem*>& owner, SlotLog& log) : EffectItem(owner, 0, L"記録"), log(log) {}
    void assign(const EffectItem&) override {}
    bool equals(const EffectItem&) const override { return true; }
    std::unique_ptr<EffectItem> clone() const override { return nullptr; }
    std::string toString() const override { return {}; }
    void fromString(const std::string&) override {}
    void setSectionCount(std::int32_t count) override { log.add("sections " + std::to_string(count)); }
    SlotLog& log;
};

// An effect of a text preset's per-character list.
class PartEffect : public Effect::EffectBase {
public:
    PartEffect(SlotLog& log, const char* name)
        : EffectBase(L"文字毎", Effect::EffectKind::Filter, Effect::EffectMedia::Video), log(log), name(name)
    {
    }
    std::shared_ptr<EffectBase> create() override { return nullptr; }
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject&,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override
    {
        log.add(std::string("part ") + name);
        // The null result is what tells of the drop; the caller's pointer has not been moved from
        // in that case.
        return dropsImage ? nullptr : std::move(image);
    }
    SlotLog& log;
    const char* name;
    // Built from items of the base class and from log, so log has to stay declared above it.
    RecordingItem item{items, log};
    bool dropsImage = false;
};

struct Fixture {
    Fixture()
    {
        // Images need the Direct3D service even when empty.
        ShaderTest::shared();
        // Layer 2 with two filters, hence the two "filter 2" lines at the head of the expected
        // logs.
        object = builder.input(2, 2);
        // One section point: two sections.
        object->frame.sectionOffsets.push_back(40);
        context.scene = builder.scene.get();
        context.object = object;
        context.chain = std::make_shared<Render::RenderVideoTargetObject::Chain>(1, object);
        context.frame = 10;
    }
    SlotLog log;
    SectionTest::SceneBuilder builder{log};
    std::shared_ptr<Edit::Object> object;
    Render::RenderVideoTargetObject context;
};

TEST(TextPartEffects, ObjectFiltersFirstThenThePartsListSizedToTheSections)
{
    Fixture f;
    const Media::TextDraw::EffectList list{std::make_shared<PartEffect>(f.log, "A"),
                                           std::make_shared<PartEffect>(f.log, "B")};
    auto image = Render::applyTextPartEffects(f.context, list, std::make_unique<Media::ResourceBuffer>(0, 0, 10),
                                              nullptr);
    EXPECT_TRUE(image);
    // The count reaches a part right before it runs, and is the object's 2 sections, not its
    // single point.
    EXPECT_EQ(f.log.render,
              (SectionTest::Lines{"filter 2", "filter 2", "sections 2", "part A", "sections 2", "part B"}));
}

TEST(TextPartEffects, AnImageDroppedOnTheWayEndsTheList)
{
    Fixture f;
    auto first = std::make_shared<PartEffect>(f.log, "A");
    first->dropsImage = true;
    const Media::TextDraw::EffectList list{first, std::make_shared<PartEffect>(f.log, "B")};
    auto image = Render::applyTextPartEffects(f.context, list, std::make_unique<Media::ResourceBuffer>(0, 0, 10),
                                              nullptr);
    EXPECT_FALSE(image);
    // B is missing with its sections line as well: after A returns null, it is not even prepared.
    EXPECT_EQ(f.log.render, (SectionTest::Lines{"filter 2", "filter 2", "sections 2", "part A"}));
}

TEST(TextPartEffects, APartReachesThemThroughTheMediaHook)
{
    Fixture f;
    Media::TextDraw::PartsObject part;
    part.effects = std::make_shared<const Media::TextDraw::EffectList>(
        Media::TextDraw::EffectList{std::make_shared<PartEffect>(f.log, "A")});
    // A reference, so the assignment below changes the hook the media code calls; it is put back
    // ahead of the checks because it is shared by the whole process.
    auto& hook = Media::mediaHooks().applyTextPartEffects;
    const auto saved = hook;
    hook = &Render::applyTextPartEffects;
    auto image = part.applyEffects(f.context, std::make_unique<Media::ResourceBuffer>(0, 0, 10), nullptr);
    hook = saved;
    EXPECT_TRUE(image);
    EXPECT_EQ(f.log.render, (SectionTest::Lines{"filter 2", "filter 2", "sections 2", "part A"}));
}

}  // namespace
