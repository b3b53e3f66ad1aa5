/*
 * Keeps an animated number as 32-bit counts of its step, with one entry per point, and leaves
 * interpolation to a movement object that copies of the item share. Setters multiply by scale,
 * round and clamp; reads turn a position into a section time and hand it with the item to the
 * movement. The number of points follows from the movement, the flags and the object's section
 * offsets, so movement and flags must be in place before setValueCount runs. Saved text carries
 * the points, then the movement name, flags, parameters and time curve when the item moves.
 */
#include "effect/item/EffectItemNumber.h"

#include "core/Exception.h"
#include "core/FormatDouble.h"
#include "core/Log.h"
#include "core/MathCurve.h"
#include "core/StandardConversion.h"
#include "core/Text.h"
#include "effect/item/EffectItemControlHook.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/movement/MovementBase.h"
#include "effect/movement/MovementLookup.h"
#include "project/Object.h"
#include "project/ProjectConvert.h"
#include "render/RenderVideoTargetObject.h"
#include "render/SectionTime.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Effect {

namespace {

// Held as doubles so that a value can be compared with them before it is cast; casting a double
// outside the 32-bit range is undefined.
constexpr double int32Min = -2147483648.0;
constexpr double int32Max = 2147483647.0;

// Takes 64 bits so that a caller can pass a sum that no longer fits in 32. With minimum 10 and
// maximum 5, a value of 7 becomes 5 and then 10.
std::int32_t clampStored(std::int64_t value, std::int32_t minimum, std::int32_t maximum)
{
    // A range read from an odd script header may be inverted; the minimum wins then.
    return static_cast<std::int32_t>(std::max<std::int64_t>(std::min<std::int64_t>(value, maximum), minimum));
}

// Empty fields are kept, so "1,,2" gives three parts, and text without the separator comes back as
// one part. There is therefore at least one part, which lets callers read parts[0] untested.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find(separator, begin);
        if (end == std::string::npos) {
            parts.push_back(text.substr(begin));
            return parts;
        }
        parts.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

std::vector<double> readDoubles(const std::string& text)
{
    std::vector<double> values;
    for (const std::string& field : split(text, ',')) {
        values.push_back(System::stod(field));
    }
    return values;
}

// Writes the leading bar even for an empty list, so callers test for emptiness first.
void appendDoubles(std::string& text, const std::vector<double>& values)
{
    text += '|';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        text += System::wideToUtf8(System::formatDouble(values[i]));
    }
}

// Cubic Bezier in one coordinate: t = 0 gives p0, t = 1 gives p3, and p1 and p2 are the handles.
double cubic(double p0, double p1, double p2, double p3, double t)
{
    const double u = 1.0 - t;
    return p0 * u * u * u + 3.0 * p1 * t * u * u + 3.0 * p2 * t * t * u + p3 * t * t * t;
}

}  // namespace

// Coarsens the step tenfold until its inverse rounds to at least 1 and both limits fit in 32 bits.
// A step of 0.001 with a maximum of 10000000 would need 10^10 units, so it becomes 0.01, which
// needs 10^9 and gives a scale of 100.
EffectItemNumber::EffectItemNumber(std::vector<EffectItem*>& owner, const std::wstring& name, double defaultValue,
                                   double minimum, double maximum, double step, std::uint8_t typeCode)
    : EffectItem(owner, typeCode, name)
{
    double d = defaultValue;
    double lo = minimum;
    double hi = maximum;
    double s = step;
    for (;;) {
        const std::int32_t k = roundToUnit(1.0 / s);
        if (k >= 1 && lo / s >= int32Min && hi / s <= int32Max) {
            break;
        }
        // Above 1 a further increase can only push the inverse towards 0, which is no usable
        // scale, so the item falls back to whole units and pulls its numbers into the 32-bit
        // range.
        if (s > 1.0) {
            System::Log::warnW("Effect::EffectItemNumber::EffectItemNumber", L"invalid number item minimum unit [%s]",
                               this->name.c_str());
            d = std::clamp(d, int32Min, int32Max);
            lo = std::clamp(lo, int32Min, int32Max);
            hi = std::clamp(hi, int32Min, int32Max);
            s = 1.0;
            break;
        }
        s *= 10.0;
        // Multiplying never makes a zero, negative or NaN step positive, so the search restarts
        // from a tiny step and climbs from there.
        if (!(s > 0.0)) {
            s = 1e-9;
        }
    }
    this->defaultValue = roundToUnit(d / s);
    minValue = roundToUnit(lo / s);
    maxValue = roundToUnit(hi / s);
    scale = roundToUnit(1.0 / s);
    // Later methods use movement without a null test and read point 0, so both have to exist from
    // construction on.
    movement = MovementLookup::getNoMove();
    points.assign(1, this->defaultValue);
}

// The group pointer is copied but the group's member list is not extended, so getGroupPartner does
// not find the copy there and returns the copy itself.
EffectItemNumber::EffectItemNumber(const EffectItemNumber& source)
    : EffectItem(source, source.typeCode), points(source.points), defaultValue(source.defaultValue),
      minValue(source.minValue), maxValue(source.maxValue), scale(source.scale), movement(source.movement),
      timeCurve(source.timeCurve), movementParams(source.movementParams), moveFlags(source.moveFlags),
      group(source.group), movementListHook(source.movementListHook), unitText(source.unitText),
      sliderRate(source.sliderRate), createsRow(source.createsRow)
{
}

EffectItemNumber::~EffectItemNumber() = default;

std::int32_t EffectItemNumber::roundToUnit(double value)
{
    const double rounded = std::round(value);
    // Tested after rounding and before the cast: 2147483647.4 still rounds to the largest value,
    // while 2147483647.5 rounds past it and gives 0.
    if (!std::isfinite(rounded) || rounded < int32Min || rounded > int32Max) {
        return 0;
    }
    return static_cast<std::int32_t>(rounded);
}

std::int32_t EffectItemNumber::fixedPointCount() const
{
    // A count of the mode's own takes precedence over the flag. It may be 0, which setValueCount
    // raises to 1.
    if (movement->pointCount >= 0) {
        return movement->pointCount;
    }
    if ((moveFlags & ignoreMiddlePoints) != 0) {
        return 2;
    }
    return -1;
}

// Needs no object, so the points change only for a mode with a count of its own. Added points take
// the default value here, whereas setValueCount repeats the last point.
void EffectItemNumber::initMovement(MovementBase* value)
{
    movement = value;
    if (movement->pointCount >= 0) {
        points.resize(static_cast<std::size_t>(std::max(movement->pointCount, 1)), defaultValue);
    }
}

// Applies count only when neither the mode nor the flags dictate one, and returns the number of
// points really held.
std::int32_t EffectItemNumber::setValueCount(std::int32_t count)
{
    const std::int32_t fixed = fixedPointCount();
    // Never empty: every reader takes at least point 0.
    const std::size_t wanted = static_cast<std::size_t>(std::max(fixed >= 0 ? fixed : count, 1));
    if (points.empty()) {
        points.assign(wanted, defaultValue);
    } else if (wanted < points.size()) {
        // The last point is the end value and survives shrinking: 10, 20, 30 cut to two points
        // becomes 10, 30. It has to be read before resize drops it.
        const std::int32_t last = points.back();
        points.resize(wanted);
        points.back() = last;
    } else if (wanted > points.size()) {
        // New points repeat the end value, so 10, 30 grown to four points becomes 10, 30, 30, 30.
        const std::int32_t last = points.back();
        points.resize(wanted, last);
    }
    return static_cast<std::int32_t>(points.size());
}

void EffectItemNumber::setMovement(MovementBase* value, const Edit::Object& object)
{
    // One point for the start, one per section offset and one for the end: three offsets make five
    // points.
    const std::int32_t count = static_cast<std::int32_t>(object.frame.sectionOffsets.size()) + 2;
    // In a linked group the change goes to the members through the group's list, so that they keep
    // the same movement and getGroupPartner can pair them.
    if (isLinkedGroupOf(0)) {
        for (EffectItemNumber* member : group->members) {
            member->movement = value;
            member->setValueCount(count);
        }
        return;
    }
    movement = value;
    setValueCount(count);
}

// Takes flags, curve and parameters from the current movement, so the movement has to be set
// before this is called.
void EffectItemNumber::applyMovementDefaults(const Edit::Object& object)
{
    const std::int32_t count = static_cast<std::int32_t>(object.frame.sectionOffsets.size()) + 2;
    const auto bring = [&](std::uint32_t bit, bool on) {
        if (((moveFlags & bit) != 0) == on) {
            return;
        }
        moveFlags = on ? (moveFlags | bit) : (moveFlags & ~bit);
        // The count is worked out again because ignoreMiddlePoints changes fixedPointCount.
        // Setting that flag can cut five points to two; clearing it later regrows them from the
        // end value, not from the old middle values.
        setValueCount(count);
    };
    bring(accelerate, movement->accelerateOption == 1);
    bring(decelerate, movement->decelerateOption == 1);
    bring(ignoreMiddlePoints, movement->wholeObjectOption >= 1);
    timeCurve = movement->defaultCurve;
    movementParams = movement->defaultParams;
}

std::vector<double>& EffectItemNumber::getMovementParams()
{
    // A differing length means the stored list does not fit the current movement, so the defaults
    // replace it. The caller gets the item's own list, and edits through the reference change the
    // item.
    if (movementParams.size() != movement->defaultParams.size()) {
        movementParams = movement->defaultParams;
    }
    return movementParams;
}

const std::vector<double>& EffectItemNumber::readMovementParams() const
{
    if (movementParams.size() != movement->defaultParams.size()) {
        return movement->defaultParams;
    }
    return movementParams;
}

bool EffectItemNumber::isLinkedGroupOf(std::size_t count) const
{
    if (group == nullptr || !group->linked) {
        return false;
    }
    // A count of 0 accepts a linked group of whatever size.
    return count == 0 || group->members.size() == count;
}

// Walks k places round the linked group from this item, and returns this item whenever there is no
// suitable partner.
const EffectItemNumber& EffectItemNumber::getGroupPartner(std::int32_t k) const
{
    if (!isLinkedGroupOf(0) || group->members.empty()) {
        return *this;
    }
    const std::vector<EffectItemNumber*>& members = group->members;
    const auto it = std::find(members.begin(), members.end(), this);
    if (it == members.end()) {
        return *this;
    }
    const std::size_t size = members.size();
    const std::size_t place = static_cast<std::size_t>(it - members.begin());
    // Wraps negative steps too: with three members and k = -1 the step is 2, so the first member
    // gets the third.
    const std::size_t step = static_cast<std::size_t>(((k % static_cast<std::int64_t>(size)) + size) % size);
    const EffectItemNumber* partner = members[(place + step) % size];
    // A partner with another movement or other flags is not used, so callers can read its points
    // under the same mode as their own.
    if (partner->movement == movement && partner->moveFlags == moveFlags) {
        return *partner;
    }
    return *this;
}

void EffectItemNumber::throwNoPoints()
{
    throw System::makeException("Effect::EffectItemNumber::clampValueIndex", "item value index out of range.");
}

// An index outside the points is ignored, which fromString relies on when a text holds more values
// than the mode keeps. With a scale of 100, 1.234 is stored as 123.
void EffectItemNumber::setValueAt(double value, std::int32_t index)
{
    if (index < 0 || index >= static_cast<std::int32_t>(points.size())) {
        return;
    }
    // Clamped before rounding: a value past the 32-bit range stores the range's end, not 0.
    // NaN passes both comparisons and still rounds to 0.
    double scaled = scale * value;
    if (scaled > maxValue) {
        scaled = maxValue;
    }
    if (scaled < minValue) {
        scaled = minValue;
    }
    // The second clamp matters for NaN: its 0 may lie outside the item's range, so with a minimum
    // of 5 units it is stored as 5.
    points[index] = clampStored(roundToUnit(scaled), minValue, maxValue);
}

// Reports whether the stored units really changed. At a limit, or with a delta below half a unit
// such as 0.004 at scale 100, nothing changes and the result is false.
bool EffectItemNumber::addValueAt(double delta, std::int32_t index)
{
    if (index < 0 || index >= static_cast<std::int32_t>(points.size())) {
        return false;
    }
    const std::int32_t old = points[index];
    // Added in 64 bits, so a large delta ends at the limit instead of overflowing.
    const std::int32_t next =
        clampStored(static_cast<std::int64_t>(old) + roundToUnit(scale * delta), minValue, maxValue);
    if (next == old) {
        return false;
    }
    points[index] = next;
    return true;
}

// With three section offsets and five points, sections 1 to 3 have their own points and section 4
// or above gives the last, 4. With only two points, sections 1 to 3 give -1 because no point lies
// there. Section 0, negative sections and a single point give 0.
std::int32_t EffectItemNumber::sectionPoint(const std::vector<std::int32_t>& sectionOffsets,
                                            std::int32_t section) const
{
    const std::int32_t count = static_cast<std::int32_t>(points.size());
    const std::int32_t n = static_cast<std::int32_t>(sectionOffsets.size());
    if (count > 1 && section > 0) {
        if (section <= n) {
            return count == n + 2 ? section : -1;
        }
        return count - 1;
    }
    return 0;
}

void EffectItemNumber::setValueAtSection(const Edit::Object& object, std::int32_t section, double value)
{
    // Has to be caught before sectionPoint, which would take this large index for a section past
    // the end and pick only the last point.
    if (section == allSectionsIndex) {
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(points.size()); ++i) {
            if (movement->isPointUsed(*this, i)) {
                setValueAt(value, i);
            }
        }
        return;
    }
    setValueAtSectionIndex(object.frame.sectionOffsets, section, value);
}

bool EffectItemNumber::addValueAtSection(const Edit::Object& object, std::int32_t section, double delta)
{
    if (section == allSectionsIndex) {
        return addValueToAll(delta);
    }
    const std::int32_t point = sectionPoint(object.frame.sectionOffsets, section);
    // The -1 test comes first so that the movement is not asked about a point that does not exist.
    if (point < 0 || !movement->isPointUsed(*this, point)) {
        return false;
    }
    return addValueAt(delta, point);
}

bool EffectItemNumber::addValueToAll(double delta)
{
    bool changed = false;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(points.size()); ++i) {
        if (movement->isPointUsed(*this, i)) {
            // addValueAt stands on the left of the "or" so that it runs for each used point, even
            // after an earlier one has changed.
            changed = addValueAt(delta, i) || changed;
        }
    }
    return changed;
}

void EffectItemNumber::setValueAtSectionIndex(const std::vector<std::int32_t>& sectionOffsets, std::int32_t index,
                                              double value)
{
    const std::int32_t point = sectionPoint(sectionOffsets, index);
    if (point >= 0 && movement->isPointUsed(*this, point)) {
        setValueAt(value, point);
    }
}

// The whole frame selects the section while the exact position goes along: 12.75 looks up the
// section of frame 12 but keeps its fraction. Floor also sends -0.5 to frame -1 instead of 0.
Render::SectionTime EffectItemNumber::getSectionTime(const Edit::Object& object, double position) const
{
    if ((moveFlags & ignoreMiddlePoints) != 0) {
        return object.frame.getWholeTime(position);
    }
    const double frame = std::floor(position);
    return object.frame.getSectionTime(static_cast<std::int32_t>(std::clamp(frame, int32Min, int32Max)), position);
}

double EffectItemNumber::getValueFor(const Edit::Object& object, const Render::SectionTime& time) const
{
    return movement->getValueAt(*this, time, MovementPlace::of(object));
}

// Uses the section time already in the view, except when middle points are ignored; then the time
// over the whole object is needed, which requires an object.
double EffectItemNumber::getValue(const Render::RenderVideoTargetObject& view) const
{
    if ((moveFlags & ignoreMiddlePoints) != 0 && view.object) {
        return movement->getValue(*this, view.object->frame.getWholeTime(view.time), view);
    }
    return movement->getValue(*this, view.sectionTime, view);
}

// The view must hold an object, as it is dereferenced untested; the same goes for
// getValueAtPosition and getSectionProgress.
double EffectItemNumber::getValueAtFrame(const Render::RenderVideoTargetObject& view, std::int32_t frame) const
{
    return movement->getValue(*this, getSectionTime(*view.object, frame), view);
}

double EffectItemNumber::getValueAtPosition(const Render::RenderVideoTargetObject& view, double position) const
{
    return movement->getValue(*this, getSectionTime(*view.object, position), view);
}

double EffectItemNumber::getSectionProgress(const Render::RenderVideoTargetObject& view, double position) const
{
    const Render::SectionTime record = getSectionTime(*view.object, position);
    if ((moveFlags & ignoreMiddlePoints) != 0) {
        return record.progress;
    }
    // Section index plus the fraction travelled: 15 of 60 in section 2 gives 2.25.
    return record.index + record.time / record.length;
}

// Maps progress through the time curve. Progress passes unchanged if the movement has no use for a
// curve or the list is not made of groups of four.
double EffectItemNumber::applyTimeCurve(double x) const
{
    const std::size_t size = timeCurve.size();
    if (movement->usesTimeCurve == 0 || size < 4 || size % 4 != 0) {
        return x;
    }
    const std::vector<double>& c = timeCurve;
    if (size == 4) {
        // One group is a single segment from (0, 0) to (1, 1), with the second handle measured
        // back from the end. The parameter t is solved from the x coordinate first, then y is
        // evaluated at it; the y term of the start is 0 and left out.
        const double t = System::Math::findBezierT(0.0, c[0], 1.0 - c[2], 1.0, x, 1e-6);
        const double u = 1.0 - t;
        return 3.0 * t * u * u * c[1] + 3.0 * t * t * u * (1.0 - c[3]) + t * t * t;
    }
    // Longer lists hold x, y and a handle offset per anchor. The offset is added on the way out of
    // an anchor and subtracted on the way in, so both handles mirror each other.
    const std::size_t anchors = size / 4;
    for (std::size_t next = 1; next < anchors; ++next) {
        const std::size_t a = (next - 1) * 4;
        const std::size_t b = next * 4;
        // The first anchor at or beyond x closes the segment, which relies on anchors being in
        // ascending x order.
        if (c[b] >= x) {
            const double t = System::Math::findBezierT(c[a], c[a] + c[a + 2], c[b] - c[b + 2], c[b], x, 1e-6);
            return cubic(c[a + 1], c[a + 1] + c[a + 3], c[b + 1] - c[b + 3], c[b + 1], t);
        }
    }
    // Past the last anchor the curve holds that anchor's y: with twelve numbers this is c[9].
    return c[size - 3];
}

// Built from the name, scale and limits alone, so the seed survives edits to points or movement.
// Changing one of its inputs or the mixing order can change the random sequence.
std::uint32_t EffectItemNumber::getRandomSeed() const
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    const auto addUnit = [&h](std::uint32_t unit) {
        h = (h ^ (unit & 0xFFu)) * 0x100000001b3ULL;
        h = (h ^ ((unit >> 8) & 0xFFu)) * 0x100000001b3ULL;
    };
    for (const wchar_t ch : name) {
        const std::uint32_t code = static_cast<std::uint32_t>(ch);
        // Splits a wide character into its surrogate pair, so the hash is the same with 16-bit and
        // 32-bit wchar_t. U+1F600 is fed in as D83D and DE00.
        if (code >= 0x10000u) {
            const std::uint32_t rest = code - 0x10000u;
            addUnit(0xD800u + (rest >> 10));
            addUnit(0xDC00u + (rest & 0x3FFu));
        } else {
            addUnit(code);
        }
    }
    const std::uint32_t high = static_cast<std::uint32_t>(h >> 32);
    const std::uint32_t low = static_cast<std::uint32_t>(h);
    const std::uint32_t s = static_cast<std::uint32_t>(scale);
    return (((s << 8) ^ static_cast<std::uint32_t>(maxValue)) << 8) ^ high ^ static_cast<std::uint32_t>(minValue) ^
           low;
}

// Copies the value state only. Name, group, hook, unit text, slider rate and createsRow stay those
// of the target, unlike in the copy constructor.
void EffectItemNumber::assign(const EffectItem& other)
{
    const EffectItemNumber& source = to<EffectItemNumber>(other);
    points = source.points;
    defaultValue = source.defaultValue;
    minValue = source.minValue;
    maxValue = source.maxValue;
    scale = source.scale;
    movement = source.movement;
    timeCurve = source.timeCurve;
    movementParams = source.movementParams;
    moveFlags = source.moveFlags;
}

// Compares the same fields that assign copies, so a new value field belongs in both. Movements are
// compared by address.
bool EffectItemNumber::equals(const EffectItem& other) const
{
    const EffectItemNumber& source = to<EffectItemNumber>(other);
    return points == source.points && timeCurve == source.timeCurve && movementParams == source.movementParams &&
           defaultValue == source.defaultValue && minValue == source.minValue && maxValue == source.maxValue &&
           scale == source.scale && movement == source.movement && moveFlags == source.moveFlags;
}

std::unique_ptr<EffectItem> EffectItemNumber::clone() const
{
    // The copy constructor is protected, so std::make_unique cannot call it.
    return std::unique_ptr<EffectItem>(new EffectItemNumber(*this));
}

// Prints with integer digits when scale is a power of ten: -5 at scale 100 is padded to 005,
// becomes 0.05 and gets its sign back.
std::string EffectItemNumber::pointText(std::int32_t value) const
{
    std::int32_t decimals = 0;
    std::int64_t power = 1;
    while (power * 10 <= scale) {
        power *= 10;
        ++decimals;
    }
    if (power != scale) {
        // Other steps need one decimal more than the power of ten below the
        // scale to read back exactly.
        char buffer[64];
        // At scale 8 the value 3 is 0.375 and prints as 0.4, which times 8 is 3.2 and rounds back
        // to 3.
        const std::to_chars_result result =
            std::to_chars(buffer, buffer + sizeof(buffer), static_cast<double>(value) / scale,
                          std::chars_format::fixed, decimals + 1);
        std::string text(buffer, result.ptr);
        // At least one decimal is printed, so the dot stops this loop and 20.0 loses only the zero
        // behind it.
        while (text.back() == '0') {
            text.pop_back();
        }
        if (text.back() == '.') {
            text.pop_back();
        }
        return text;
    }
    // Widened before negating, because the smallest 32-bit value has no positive counterpart in 32
    // bits.
    const std::int64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
    std::string digits = std::to_string(magnitude);
    if (decimals > 0) {
        if (digits.size() < static_cast<std::size_t>(decimals) + 1) {
            digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
        }
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
    }
    return value < 0 ? "-" + digits : digits;
}

std::string EffectItemNumber::toString() const
{
    // An unmoving item writes point 0 alone, and fromString recognises it by the single field.
    if (movement == MovementLookup::getNoMove()) {
        return pointText(points[clampValueIndex(0)]);
    }
    std::string text;
    for (const std::int32_t value : points) {
        text += pointText(value);
        text += ',';
    }
    text += System::wideToUtf8(movement->name);
    text += ',';
    text += std::to_string(moveFlags);
    // Both lists start with the same bar and carry no mark of their own, so parameters must come
    // before the curve for fromString to tell them apart.
    if (!movementParams.empty()) {
        appendDoubles(text, movementParams);
    }
    if (!timeCurve.empty()) {
        appendDoubles(text, timeCurve);
    }
    return text;
}

void EffectItemNumber::fromString(const std::string& text)
{
    // Everything is read before anything changes, so a bad text leaves the item as it was.
    const std::vector<std::string> parts = split(text, '|');
    const std::vector<std::string> fields = split(parts[0], ',');
    if (fields.size() == 1) {
        const double value = System::stod(fields[0]);
        movement = MovementLookup::getNoMove();
        timeCurve.clear();
        moveFlags = 0;
        // The count depends on movement and flags, so both are reset before it.
        setValueCount(1);
        setValueAt(value, 0);
        return;
    }
    // The last two fields are movement name and flags: five fields mean three values, and two
    // fields mean none, which is refused.
    const std::int32_t m = static_cast<std::int32_t>(fields.size()) - 2;
    if (m <= 0) {
        throw System::makeException("Effect::EffectItemNumber::fromString", "invalid effect parameter.");
    }
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(m));
    for (std::int32_t i = 0; i < m; ++i) {
        values.push_back(System::stod(fields[i]));
    }
    MovementBase* found = MovementLookup::find(System::utf8ToWide(fields[m]));
    const std::uint32_t flags = static_cast<std::uint32_t>(System::stoi(fields[m + 1]));
    std::vector<double> params;
    std::vector<double> curve;
    std::size_t next = 1;
    // A movement without default parameters has its curve in the second part; with them, the
    // second part is parameters and the third the curve.
    if (parts.size() >= 2) {
        if (!found->defaultParams.empty()) {
            params = readDoubles(parts[1]);
            next = 2;
        }
        if (found->usesTimeCurve != 0 && next < parts.size()) {
            curve = readDoubles(parts[next]);
        }
    }

    movement = found;
    timeCurve = std::move(curve);
    movementParams = std::move(params);
    moveFlags = flags;
    // Has to follow movement and flags, which may fix another count than m. It also has to precede
    // the values, since setValueAt writes only to existing points.
    setValueCount(m);
    for (std::int32_t i = 0; i < m; ++i) {
        setValueAt(values[i], i);
    }
}

bool EffectItemNumber::isNonFiniteNumber(const std::string& field)
{
    try {
        return !std::isfinite(System::stod(field));
    } catch (const std::exception&) {
        return false;  // no number, or one fromString refuses itself
    }
}

bool EffectItemNumber::holdsNonFiniteNumber(const std::string& text)
{
    const auto nonFinite = &EffectItemNumber::isNonFiniteNumber;
    // The layout fromString reads: values, then a moving track's movement name and
    // flags; after "|" the movement's parameters and its time curve.
    const std::vector<std::string> parts = split(text, '|');
    const std::vector<std::string> fields = split(parts[0], ',');
    // Leaves out the movement name and flags, so a name that happens to read as a number is not
    // tested. Two fields hold no values at all.
    const std::size_t values = fields.size() == 1 ? 1 : fields.size() > 2 ? fields.size() - 2 : 0;
    if (std::any_of(fields.begin(), fields.begin() + static_cast<std::ptrdiff_t>(values), nonFinite)) {
        return true;
    }
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::vector<std::string> numbers = split(parts[i], ',');
        if (std::any_of(numbers.begin(), numbers.end(), nonFinite)) {
            return true;
        }
    }
    return false;
}

void EffectItemNumber::loadVnjValue(const std::string& text, const std::wstring&, const wchar_t*, bool isNumber)
{
    // A script passing a number gives the value itself, not an older track text.
    fromString(isNumber ? text : Edit::ProjectConvert::convertTrackValue(text));
}

void EffectItemNumber::insertSection(std::int32_t index, const SectionValueMap& values)
{
    if (fixedPointCount() >= 0) {
        return;
    }
    std::int32_t value = defaultValue;
    // Point 0 is the start, so section index 1 goes in at position 2: 10, 20, 30 becomes 10, 20,
    // new, 30. Clamping to the last existing point keeps the end value last.
    std::int32_t position = clampValueIndex(index + 1);
    const auto it = values.find(this);
    if (it != values.end()) {
        value = roundToUnit(scale * it->second.value);
        // An index of -1 in the map supplies a value but keeps the position worked out above.
        if (it->second.index != -1) {
            position = clampValueIndex(it->second.index + 1);
        }
    }
    points.insert(points.begin() + position, value);
}

void EffectItemNumber::removeSection(std::int32_t index)
{
    // The last point stays: every reader takes at least point 0.
    if (fixedPointCount() >= 0 || points.size() <= 1) {
        return;
    }
    // The index names the point itself here, without the +1 of insertSection.
    points.erase(points.begin() + clampValueIndex(index));
}

void EffectItemNumber::updateSection(std::int32_t index, const SectionValueMap& values, std::int32_t source)
{
    // Comes before the fixed count test, so a speed item copies its source point even under a mode
    // with a fixed count.
    if (typeCode == EffectItemType::SpeedNumber && source != -1) {
        points[clampValueIndex(index)] = points[clampValueIndex(source)];
        return;
    }
    if (fixedPointCount() >= 0) {
        return;
    }
    const auto it = values.find(this);
    points[clampValueIndex(index)] = it != values.end() ? roundToUnit(scale * it->second.value) : defaultValue;
}

void EffectItemNumber::setSectionCount(std::int32_t count)
{
    // Sections have one more boundary than their number: three sections need four points.
    setValueCount(count + 1);
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemNumber::createControl(
    Component::EffectSetting* block, Window::WindowControlList& rows, const std::shared_ptr<EffectBase>& effect)
{
    // Without a row the result is an empty pointer, which the caller has to expect.
    if (createsRow != 1) {
        return {};
    }
    return EffectItemControlHook::make(ItemControlKind::Number, block, rows, effect, *this);
}

}  // namespace Effect
