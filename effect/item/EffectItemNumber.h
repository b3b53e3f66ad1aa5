#pragma once

#include "effect/item/EffectItem.h"

#include <functional>

namespace Edit {
class Object;
}
namespace Render {
class RenderVideoTargetObject;
struct SectionTime;
}  // namespace Render

namespace Effect {

class EffectItemNumberGroup;
class MovementBase;
class MovementDefine;

// A number that moves over the life of an object: one value per point (the
// start, each section point, the end) in fixed-point units of the item's step,
// and a movement mode that interpolates between them.
class EffectItemNumber : public EffectItem {
public:
    // Section index that addresses every point.
    static constexpr std::int32_t allSectionsIndex = 100000000;

    // moveFlags bits.
    static constexpr std::uint32_t accelerate = 1;
    static constexpr std::uint32_t decelerate = 2;
    static constexpr std::uint32_t ignoreMiddlePoints = 4;

    EffectItemNumber(std::vector<EffectItem*>& owner, const std::wstring& name, double defaultValue,
                     double minimum, double maximum, double step,
                     std::uint8_t typeCode = EffectItemType::Number);
    ~EffectItemNumber() override;

    // Nearest integer, halves away from zero; 0 for a result outside 32 bits or a non-finite value.
    static std::int32_t roundToUnit(double value);

    void initMovement(MovementBase* value);
    std::int32_t setValueCount(std::int32_t count);
    void setMovement(MovementBase* value, const Edit::Object& object);
    void applyMovementDefaults(const Edit::Object& object);
    std::vector<double>& getMovementParams();
    // The item's parameters, or the mode's defaults while the lengths differ; changes nothing.
    const std::vector<double>& readMovementParams() const;
    const EffectItemNumber& getGroupPartner(std::int32_t k) const;
    // Whether the item belongs to a linked group of count members.
    bool isLinkedGroupOf(std::size_t count) const;

    // Inline with the two reads below: movement modes read several points at every value.
    std::int32_t clampValueIndex(std::int32_t index) const
    {
        const std::int32_t count = static_cast<std::int32_t>(points.size());
        if (count == 0) {
            throwNoPoints();
        }
        return index <= 0 ? 0 : index >= count ? count - 1 : index;
    }
    float getPointValue(std::int32_t index) const
    {
        return static_cast<float>(points[clampValueIndex(index)]) / static_cast<float>(scale);
    }
    // Point value in double precision (index clamped), as movement modes read it.
    double getPointValueDouble(std::int32_t index) const
    {
        return static_cast<double>(points[clampValueIndex(index)]) / scale;
    }
    void setValueAt(double value, std::int32_t index);
    bool addValueAt(double delta, std::int32_t index);
    void setValueAtSection(const Edit::Object& object, std::int32_t section, double value);
    bool addValueAtSection(const Edit::Object& object, std::int32_t section, double delta);
    bool addValueToAll(double delta);
    void setValueAtSectionIndex(const std::vector<std::int32_t>& sectionOffsets, std::int32_t index, double value);
    // Point of a section index for a list of section points, -1 for none.
    std::int32_t sectionPoint(const std::vector<std::int32_t>& sectionOffsets, std::int32_t section) const;

    // The section time the movement reads at a position: the whole object as
    // one section while the middle points are ignored, else the position's section.
    Render::SectionTime getSectionTime(const Edit::Object& object, double position) const;
    // Edits read values outside any render, so the object alone gives the place.
    double getValueFor(const Edit::Object& object, const Render::SectionTime& time) const;
    double getValue(const Render::RenderVideoTargetObject& view) const;
    double getValueAtFrame(const Render::RenderVideoTargetObject& view, std::int32_t frame) const;
    double getValueAtPosition(const Render::RenderVideoTargetObject& view, double position) const;
    double getSectionProgress(const Render::RenderVideoTargetObject& view, double position) const;
    double applyTimeCurve(double progress) const;
    std::uint32_t getRandomSeed() const;

    void assign(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    void fromString(const std::string& text) override;
    // Whether a text fromString takes holds a number that is not finite ("nan",
    // "inf") among its values, movement parameters or time curve; a file keeps
    // such a text readable, a plug-in's write is refused for it.
    static bool holdsNonFiniteNumber(const std::string& text);
    // One field read as a number that is not finite; false for no number at all.
    static bool isNonFiniteNumber(const std::string& field);
    void loadVnjValue(const std::string& text, const std::wstring& key, const wchar_t* effectName,
                      bool isNumber) override;
    void insertSection(std::int32_t index, const SectionValueMap& values) override;
    void removeSection(std::int32_t index) override;
    void updateSection(std::int32_t index, const SectionValueMap& values, std::int32_t source) override;
    void setSectionCount(std::int32_t count) override;
    std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting* block,
                                                                    Window::WindowControlList& rows,
                                                                    const std::shared_ptr<EffectBase>& effect) override;

    std::vector<std::int32_t> points;
    std::int32_t defaultValue = 0;
    std::int32_t minValue = 0;
    std::int32_t maxValue = 0;
    std::int32_t scale = 1;
    MovementBase* movement = nullptr;
    std::vector<double> timeCurve;
    std::vector<double> movementParams;
    std::uint32_t moveFlags = 0;
    EffectItemNumberGroup* group = nullptr;
    std::function<void(std::vector<MovementDefine*>&)> movementListHook;
    std::wstring unitText;
    double sliderRate = 1.0;
    std::uint8_t createsRow = 1;

protected:
    // Snapshot: every field copied, the group shared, in no owner list.
    explicit EffectItemNumber(const EffectItemNumber& source);

private:
    [[noreturn]] static void throwNoPoints();
    // Fixed point count of the mode, 2 while middle points are ignored, else -1.
    std::int32_t fixedPointCount() const;
    std::string pointText(std::int32_t value) const;
};

}  // namespace Effect
