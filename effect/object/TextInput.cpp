#include "effect/object/TextInput.h"

#include <algorithm>

#include "core/FileName.h"
#include "effect/LayerDropFileRegistration.h"
#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"inputVideo", false}, {"getDisplayName", true}, {"onEffectEvent", true}, {"acceptsFileExtension", true},
    {"updateItemVisibility", true}
};
constexpr OperationTable kOperations{"Effect::TextInput", kRows};

}  // namespace

TextInput::TextInput() : ScriptEffect(L"テキスト", EffectKind::Input, EffectMedia::Video, L"")
{
    declareOperations(kOperations);
    speed.notifyChange = true;
    text.notifyChange = true;
    separateObjects.notifyChange = true;
    fitLength.notifyChange = true;
}

TextInput::~TextInput() = default;

const System::SelectList& TextInput::getDecorationList()
{
    static const System::SelectList list{{0, L"標準文字"},       {1, L"影付き文字"},     {2, L"影付き文字(薄)"},
                                         {3, L"縁取り文字"},     {4, L"縁取り文字(細)"}, {5, L"縁取り文字(太)"},
                                         {6, L"縁取り文字(角)"}};
    return list;
}

const System::SelectList& TextInput::getAlignmentList()
{
    static const System::SelectList list{
        {0, L"左寄せ[上]"},     {1, L"中央揃え[上]"},   {2, L"右寄せ[上]"},     {3, L"左寄せ[中]"},
        {4, L"中央揃え[中]"},   {5, L"右寄せ[中]"},     {6, L"左寄せ[下]"},     {7, L"中央揃え[下]"},
        {8, L"右寄せ[下]"},     {9, L"縦書 上寄[右]"},  {10, L"縦書 中央[右]"}, {11, L"縦書 下寄[右]"},
        {12, L"縦書 上寄[中]"}, {13, L"縦書 中央[中]"}, {14, L"縦書 下寄[中]"}, {15, L"縦書 上寄[左]"},
        {16, L"縦書 中央[左]"}, {17, L"縦書 下寄[左]"}};
    return list;
}

std::wstring TextInput::shortenText(const std::wstring& text)
{
    constexpr std::size_t kLimit = 100;
    const auto isControl = [](wchar_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); };
    if (text.size() <= kLimit && std::none_of(text.begin(), text.end(), isControl)) {
        return text;
    }
    std::wstring shown = text.substr(0, kLimit);
    for (wchar_t& c : shown) {
        if (c == L'\n') {
            c = 0x23CE;
        } else if (isControl(c)) {
            c = L' ';
        }
    }
    if (text.size() > kLimit) {
        shown += L"...";
    }
    return shown;
}

std::wstring TextInput::getDisplayName()
{
    // Undo and redo put other values in place without an event.
    if (changed) {
        changed = false;
        displayNameValid_ = false;
    }
    if (text.text.empty()) {
        return EffectBase::getDisplayName();
    }
    if (!displayNameValid_) {
        displayName_ = shortenText(text.text);
        displayNameValid_ = true;
    }
    return displayName_;
}

bool TextInput::onEffectEvent(EffectEvent&)
{
    displayNameValid_ = false;
    return true;
}

bool TextInput::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>& paths)
{
    return !paths.empty() && System::FileName::getExtension(paths.front()) == L"txt";
}

void TextInput::updateItemVisibility()
{
    onMovementPath.hasRow = separateObjects.value;
    autoScroll.hasRow = !separateObjects.value;
}

std::shared_ptr<EffectBase> TextInput::create()
{
    return std::make_shared<TextInput>();
}

void TextInput::createResource()
{
    registerLayerDropFile(L"テキストオブジェクト", *this, L"TxtFile (*.txt)\0*.txt\0");
}

}  // namespace Effect
