#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Component {
class EffectItemBaseControl;
class EffectSetting;
}  // namespace Component
namespace Window {
class WindowControlList;
}

namespace Effect {

class EffectBase;
class EffectItem;

// Value of a number item at a cut frame and the point index it belongs to,
// keyed by the item (filled by the section edits of an object).
struct SectionValue {
    double value = 0.0;
    std::int32_t index = -1;
};
using SectionValueMap = std::unordered_map<const EffectItem*, SectionValue>;

// Kinds of item (values of typeCode); 1 to 4 are number tracks.
namespace EffectItemType {
constexpr std::uint8_t Integer = 0;
constexpr std::uint8_t Number = 1;
constexpr std::uint8_t TimeRangeNumber = 2;
constexpr std::uint8_t FrameNumber = 3;
constexpr std::uint8_t SpeedNumber = 4;
constexpr std::uint8_t Check = 5;
constexpr std::uint8_t CheckButton = 6;
constexpr std::uint8_t Text = 7;
constexpr std::uint8_t String = 8;
constexpr std::uint8_t File = 9;
constexpr std::uint8_t Color = 10;
constexpr std::uint8_t Select = 11;
constexpr std::uint8_t SelectButton = 12;
constexpr std::uint8_t Scene = 13;
constexpr std::uint8_t LayerRange = 14;
constexpr std::uint8_t FigureSelect = 15;
constexpr std::uint8_t ColorOptional = 16;
constexpr std::uint8_t MaskSelect = 17;
constexpr std::uint8_t FontSelect = 18;
constexpr std::uint8_t ScriptFigureSelect = 19;
constexpr std::uint8_t YUV = 20;
constexpr std::uint8_t Data = 21;
constexpr std::uint8_t MediaFile = 22;
constexpr std::uint8_t Folder = 23;
constexpr std::uint8_t CheckSection = 24;
constexpr std::uint8_t ScriptCode = 100;
constexpr std::uint8_t ScriptString = 101;
constexpr std::uint8_t ScriptTable = 102;
constexpr std::uint8_t CheckInteger = 103;
constexpr std::uint8_t HiddenInteger = 200;
constexpr std::uint8_t NumberGroup = 201;
constexpr std::uint8_t Button = 202;
constexpr std::uint8_t GroupLabel = 203;
constexpr std::uint8_t Separator = 204;
}  // namespace EffectItemType

// One parameter of an effect. Its name is the key in effect sections and the
// label of its row; the value has a UTF-8 text form.
class EffectItem {
public:
    // Appends itself to the owner's list, which does not own it.
    EffectItem(std::vector<EffectItem*>& owner, std::uint8_t typeCode, const std::wstring& name);
    virtual ~EffectItem();
    EffectItem(const EffectItem&) = delete;
    EffectItem& operator=(const EffectItem&) = delete;

    // assign and equals take an item of the same class.
    virtual void assign(const EffectItem& other) = 0;
    virtual bool equals(const EffectItem& other) const = 0;
    // A value snapshot that belongs to no owner list.
    virtual std::unique_ptr<EffectItem> clone() const = 0;
    virtual std::string toString() const = 0;
    virtual void fromString(const std::string& text) = 0;
    virtual void fromStringAlt(const std::string& text);
    virtual void loadVnjValue(const std::string& text, const std::wstring& key, const wchar_t* effectName,
                              bool isNumber);
    virtual void insertSection(std::int32_t index, const SectionValueMap& values);
    virtual void removeSection(std::int32_t index);
    virtual void updateSection(std::int32_t index, const SectionValueMap& values, std::int32_t source);
    virtual void setSectionCount(std::int32_t count);
    // The row of the item in the block's row list; none for items without a row.
    virtual std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting* block,
                                                                            Window::WindowControlList& rows,
                                                                            const std::shared_ptr<EffectBase>& effect);
    virtual const std::wstring* getFilePath() const;
    virtual void setFilePath(const std::wstring& path);

    // Checked conversion to an item class.
    template <class T>
    static T& to(EffectItem& item)
    {
        T* converted = dynamic_cast<T*>(&item);
        if (converted == nullptr) {
            throwInvalidType();
        }
        return *converted;
    }
    template <class T>
    static const T& to(const EffectItem& item)
    {
        const T* converted = dynamic_cast<const T*>(&item);
        if (converted == nullptr) {
            throwInvalidType();
        }
        return *converted;
    }

    // The name after its first "::", as rows and menus show it, translated in
    // the owner effect's section while a language is active.
    std::wstring getDisplayLabel(const wchar_t* effectName) const;

    std::uint8_t typeCode;
    std::wstring name;
    bool notifyChange = false;
    bool noValue = false;
    bool hidden = false;

protected:
    // For snapshots: type code, name and the three flags of another item.
    explicit EffectItem(const EffectItem& source, std::uint8_t typeCode);

private:
    [[noreturn]] static void throwInvalidType();
};

}  // namespace Effect
