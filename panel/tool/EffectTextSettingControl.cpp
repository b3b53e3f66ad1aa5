/*
 * Edits the text of one bound text item and writes each change back to the project as an undoable
 * update. Typing reaches applyText through changeCallback, while tag keys, menu choices and
 * dropped files take a copy with getState, change it, put it back with setState and finish in
 * commitInsertion, which calls applyText itself. target decides whether there is anything to edit:
 * with no item in it the control is disabled, and keys, drops and writes are turned away.
 * refreshText runs the other way, from the item into the editor.
 */
#include "panel/tool/EffectTextSettingControl.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "command/PopupMenuBuilder.h"
#include "core/File.h"
#include "core/FileName.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "effect/EffectPresetManager.h"
#include "effect/PresetColorDefine.h"
#include "effect/item/EffectItemText.h"
#include "media/FontDefine.h"
#include "panel/property/EffectItemTextControl.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/ProjectHooks.h"
#include "project/undo/UndoService.h"
#include "platform/ui/VirtualKey.h"
#include "window/PopupMenu.h"
#include "window/Shortcut.h"
#include "window/ToolTips.h"

namespace Component {

namespace {

// Virtual key codes as the platform reports them. The add and subtract codes belong to the numeric
// keypad, so the plus and minus keys of the main block do not match them.
constexpr std::int32_t kKeySpace = 0x20;
constexpr std::int32_t kKeyLeft = 0x25;
constexpr std::int32_t kKeyUp = 0x26;
constexpr std::int32_t kKeyRight = 0x27;
constexpr std::int32_t kKeyDown = 0x28;
constexpr std::int32_t kKeyAdd = 0x6B;
constexpr std::int32_t kKeySubtract = 0x6D;
constexpr std::int32_t kKeyControl = 0x11;
constexpr std::int32_t kKeyAlt = 0x12;

}  // namespace

EffectTextSettingControl::EffectTextSettingControl(Window::WindowControl* parent, std::int32_t width)
    : EditControl(parent, 0, width)
{
    filter = EffectItemTextControl::kTextCharacters;
    // Stays disabled until bindObject finds a text item; clearTarget disables it again.
    enabled = 0;
    acceptDrop = 1;
    keyHook = [this](std::int32_t key) { return onAssistKey(key); };
    changeCallback = [this](Control::EditControl&) { applyText(); };
}

EffectTextSettingControl::~EffectTextSettingControl()
{
    // Both callbacks capture this. They are emptied here so that the base class destructor cannot
    // call into members that are already gone.
    keyHook = nullptr;
    changeCallback = nullptr;
}

EffectTextEditState EffectTextSettingControl::getState() const
{
    return EffectTextEditState{text, caret, anchor, selectBegin, selectEnd};
}

// The caret and selection are assigned before the text, since setTextKeepingSelection works with
// the selection it finds. Nothing is written to the project here: a caller that changed the text
// must follow with commitInsertion, while selectTagField, which moves just the selection, only
// repaints.
void EffectTextSettingControl::setState(const EffectTextEditState& state)
{
    caret = state.caret;
    anchor = state.anchor;
    selectBegin = state.selectBegin;
    selectEnd = state.selectEnd;
    setTextKeepingSelection(state.text);
}

bool EffectTextSettingControl::bindObject(const std::shared_ptr<Edit::Object>& object)
{
    const Edit::TextObjectItem found = Edit::getTextObjectItem(object);
    if (found.item == nullptr) {
        return false;
    }
    // Binding the same object, effect and item again leaves text, caret and scroll position alone,
    // so a repeated focus event does not disturb typing. The result is still true, because the
    // object does have a text.
    if (found.object != target.object || found.effect != target.effect || found.item != target.item) {
        target.object = found.object;
        target.effect = found.effect;
        target.item = found.item;
        setText(toLineFeeds(static_cast<Effect::EffectItemText*>(found.item)->text));
        setSelection(0, 0);
        updateScroll();
        enabled = 1;
        procPaint();
    }
    return true;
}

bool EffectTextSettingControl::clearTarget()
{
    if (target.item == nullptr) {
        return false;
    }
    // The target goes before the text is emptied. applyText returns early without an item, so the
    // empty string cannot be written into the object that was bound.
    target.clear();
    setText(std::wstring());
    setSelection(0, 0);
    updateScroll();
    enabled = 0;
    procPaint();
    return true;
}

void EffectTextSettingControl::applyText()
{
    auto* item = dynamic_cast<Effect::EffectItemText*>(target.item);
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    auto* undo = System::Singleton<Undo::UndoService>::getInstance();
    if (item == nullptr || edit == nullptr) {
        return;
    }
    Edit::beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.objectChanged = true;
    section.eventObject = target.object;
    section.timePanelChanged = true;
    // The property panel's text row shows the text from the close on.
    section.itemValuesChanged = true;
    // Joins a group that is already open, and begins one of its own otherwise.
    if (undo != nullptr && !undo->isGroupOpen()) {
        section.beginUndoGroup();
    }
    if (undo != nullptr) {
        // Must come before the assignment below: the undo entry has to hold the effect with its
        // old text.
        undo->pushEffectUpdate(target.effect);
    }
    item->text = text;
    target.effect->notifyItemChange(&section, target.object.get(), target.effect, *item);
}

void EffectTextSettingControl::refreshText()
{
    auto* item = dynamic_cast<Effect::EffectItemText*>(target.item);
    if (item == nullptr) {
        return;
    }
    const auto& effects = target.object->effects.list;
    // A layer of -1 marks an object that is out of the scene. The target still holds the object
    // and effect at this point, so the check is made on the project's state and not on null
    // pointers.
    if (target.object->layer == -1 || std::find(effects.begin(), effects.end(), target.effect) == effects.end()) {
        clearTarget();
        return;
    }
    // The item's text may have been changed elsewhere, for example by undo. The caret and
    // selection are kept, because this also runs after the user's own typing.
    setTextKeepingSelection(toLineFeeds(item->text));
    procPaint();
}

bool EffectTextSettingControl::isAssistModifierDown() const
{
    const auto* settings = System::Singleton<Setting::SettingService>::getInstance();
    // A setting of 1 selects Alt. Any other value, or a missing setting service, gives Ctrl.
    const bool alt = settings != nullptr && settings->inputAssistKey == 1;
    return Platform::Ui::isKeyDown(alt ? kKeyAlt : kKeyControl);
}

// True means the key is used up. The assist keys are tried first, then the undo and redo codes,
// which count as handled even when no undo service exists. Without a bound item the method leaves
// all keys to the caller.
bool EffectTextSettingControl::onAssistKey(std::int32_t key)
{
    if (target.item == nullptr) {
        return false;
    }
    if (isAssistModifierDown() && runAssistKey(key)) {
        return true;
    }
    const std::int32_t code = Window::Shortcut::getDefaultCode(key);
    if (code != EffectItemTextControl::kUndoCode && code != EffectItemTextControl::kRedoCode) {
        return false;
    }
    if (auto* undo = System::Singleton<Undo::UndoService>::getInstance()) {
        if (code == EffectItemTextControl::kUndoCode) {
            undo->undoText(*target.item);
        } else {
            undo->redoText(*target.item);
        }
    }
    return true;
}

// The tag helpers work on a copy of the editor's state, which is put back and committed just when
// they report a change. An arrow that finds no tag to adjust still returns true, so it does not
// also move the caret. Up passes a vertical step of -1, Down a step of 1.
bool EffectTextSettingControl::runAssistKey(std::int32_t key)
{
    EffectTextEditState state = getState();
    bool changed = false;
    switch (key) {
    case kKeySpace: assistSpace(); return true;
    case kKeyLeft: changed = EffectTextAssist::adjustPositionTag(state, -1, 0); break;
    case kKeyUp: changed = EffectTextAssist::adjustPositionTag(state, 0, -1); break;
    case kKeyRight: changed = EffectTextAssist::adjustPositionTag(state, 1, 0); break;
    case kKeyDown: changed = EffectTextAssist::adjustPositionTag(state, 0, 1); break;
    case kKeyAdd: changed = EffectTextAssist::adjustSizeTag(state, 1); break;
    case kKeySubtract: changed = EffectTextAssist::adjustSizeTag(state, -1); break;
    default: return false;
    }
    if (changed) {
        setState(state);
        commitInsertion();
    }
    return true;
}

bool EffectTextSettingControl::selectTagField()
{
    EffectTextEditState state = getState();
    if (!EffectTextAssist::selectTagField(state)) {
        return false;
    }
    setState(state);
    procPaint();
    return true;
}

void EffectTextSettingControl::assistSpace()
{
    // Drops the character messages still waiting, so the space that asks for the menu does not end
    // up in the text.
    Window::Shortcut::discardCharMessages();
    // At the end of the text, or right before an opening bracket, the caret is not inside a tag,
    // so the lookup is skipped and the word menu is shown.
    const auto tag = caret < length && text[caret] != L'<' ? EffectTextAssist::findTag(text, caret) : std::nullopt;
    if (tag && selectTagField()) {
        switch (tag->letter) {
        case L'#': showMenu(&EffectTextSettingControl::buildPresetColorMenu); return;
        case L'@':
        case L's': showMenu(&EffectTextSettingControl::buildFontMenu); return;
        case L'$': showMenu(&EffectTextSettingControl::buildTextPresetMenu); return;
        // A tag with another letter leaves its field selected and goes on to the word menu.
        default: break;
        }
    }
    showMenu(&EffectTextSettingControl::buildWordMenu);
}

void EffectTextSettingControl::showMenu(void (EffectTextSettingControl::*build)(Window::BaseMenu&))
{
    Window::PopupMenu menu;
    (this->*build)(menu);
    menu.show();
}

// The selection is cut out, the caret is set to the gap, and the value goes in there. In
// "<#ff0000>" with 2 to 8 selected, the cut leaves "<#>" with the caret at 2, and the value
// "00ff00" gives "<#00ff00>". Without a selection nothing happens.
void EffectTextSettingControl::replaceSelection(const std::wstring& value)
{
    EffectTextEditState state = getState();
    if (!state.hasSelection()) {
        return;
    }
    state.text.erase(static_cast<std::size_t>(state.selectBegin), static_cast<std::size_t>(state.selectEnd - state.selectBegin));
    state.caret = state.anchor = state.selectEnd = state.selectBegin;
    EffectTextAssist::insertTag(state, value, std::wstring());
    setState(state);
    commitInsertion();
}

void EffectTextSettingControl::buildPresetColorMenu(Window::BaseMenu& menu)
{
    Menu::insertPresetColorMenu(menu, [this](Effect::PresetColorDefine& preset) {
        const Media::RGB8 bytes = Media::convertColorToRGB8(preset.namedColor.color);
        // Six digits and the terminator need seven places. Red 255, green 128, blue 0 gives
        // "ff8000".
        wchar_t hex[8];
        std::swprintf(hex, std::size(hex), L"%02x%02x%02x", bytes.r, bytes.g, bytes.b);
        replaceSelection(hex);
    });
}

void EffectTextSettingControl::buildFontMenu(Window::BaseMenu& menu)
{
    Menu::insertFontMenu(menu, [this](Media::FontDefine& font) { replaceSelection(font.name); }, std::wstring());
}

void EffectTextSettingControl::buildTextPresetMenu(Window::BaseMenu& menu)
{
    // Shared by the whole loop, so presets with the same label land in one sub menu.
    Menu::SubMenuCache cache;
    for (const auto& preset : Effect::EffectPresetManager::getPresetList(L"テキスト")) {
        // Copied, because the menu entry's callback keeps the name beyond this turn of the loop.
        const std::wstring name = preset.name;
        Menu::getSubMenuByPath(preset.label, menu, cache).insertItem(name, [this, name] { replaceSelection(name); });
    }
}

void EffectTextSettingControl::loadWordList()
{
    // A list that was read stays for the life of the control, so later changes to the file are not
    // picked up. An empty list is tried again whenever the word menu is built.
    if (!words.empty()) {
        return;
    }
    std::wstring path = System::FileName::expandedPath(L"%Default%\\default.word");
    // The user's file wins; the installed one is the fallback when it does not exist.
    if (!System::File::exists(path)) {
        path = System::FileName::expandedPath(L"%AppInstall%\\default.word");
    }
    try {
        System::File file;
        file.open(path, System::File::READ);
        const std::uint64_t size = file.getSize();
        // A snippet file is a few lines of text; anything near the 32-bit limit is no such file.
        if (size >= (1u << 30)) {
            return;
        }
        std::string bytes(static_cast<std::size_t>(size), '\0');
        // Cut to the number of bytes actually read, so a short read leaves no zero bytes for the
        // parser.
        bytes.resize(file.read(bytes.data(), static_cast<std::uint32_t>(size)));
        words = EffectTextAssist::parseWordList(bytes);
    } catch (const std::exception&) {
        // A missing or unreadable file is no error for the user: the menu simply has no words.
        words.clear();
    }
}

void EffectTextSettingControl::buildWordMenu(Window::BaseMenu& menu)
{
    loadWordList();
    for (const EffectTextWordEntry& entry : words) {
        menu.insertItem(Window::translateMenuCaption(entry.label) + L"\t" + entry.text,
                        [this, entry] { insertWord(entry); });
    }
}

void EffectTextSettingControl::insertWord(const EffectTextWordEntry& entry)
{
    EffectTextEditState state = getState();
    // With a selection, an entry that has an opening part uses before and after as a pair. In the
    // other cases its text takes the place of before.
    if (state.hasSelection() && !entry.before.empty()) {
        EffectTextAssist::insertTag(state, entry.before, entry.after);
    } else {
        EffectTextAssist::insertTag(state, entry.text, entry.after);
    }
    setState(state);
    commitInsertion();
}

// Expects setState to have run. The layout is renewed first, because caret, scroll position and
// input method window are placed from it; the project is written last, after the editor shows the
// new text.
void EffectTextSettingControl::commitInsertion()
{
    updateTextLayout();
    drawCursor(true);
    updateScroll();
    updateImePosition();
    procPaint();
    applyText();
}

bool EffectTextSettingControl::insertFile(const std::wstring& path)
{
    std::wstring read;
    if (!System::File::readTextFile(path, read)) {
        Edit::postStatusMessage(L"ファイルの読み込みに失敗しました");
        return false;
    }
    EffectTextEditState state = getState();
    const std::wstring inserted = toLineFeeds(read);
    // Goes in at the caret and leaves selected text in place; the selection is merely dropped. The
    // caret moves by the converted length, not the file's: from 5, three inserted characters take
    // it to 8.
    state.text.insert(static_cast<std::size_t>(state.caret), inserted);
    state.caret += static_cast<std::int32_t>(inserted.size());
    state.anchor = state.selectBegin = state.selectEnd = state.caret;
    setState(state);
    commitInsertion();
    return true;
}

bool EffectTextSettingControl::onDragOver(std::int32_t, std::int32_t, Platform::Ui::DropData& drop)
{
    // The first file alone decides, and the others are ignored. The tool tip is hidden on refusal,
    // so one from an earlier position does not stay.
    if (target.item == nullptr || drop.files.empty() || System::FileName::getExtension(drop.files.front()) != L"txt") {
        Window::ToolTips::hide();
        return false;
    }
    Window::ToolTips::showAtCursor(Window::translateMenuCaption(L"テキストを追加"), 0);
    return true;
}

bool EffectTextSettingControl::onDrop(std::int32_t, std::int32_t, Platform::Ui::DropData& drop)
{
    Window::ToolTips::hide();
    // Tested again instead of relying on the answer given while dragging, since insertFile itself
    // does not check for a bound item.
    if (target.item == nullptr || drop.files.empty() || System::FileName::getExtension(drop.files.front()) != L"txt") {
        return false;
    }
    return insertFile(drop.files.front());
}

void EffectTextSettingControl::onDragLeave()
{
    Window::ToolTips::hide();
}

}  // namespace Component
