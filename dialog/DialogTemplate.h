#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "dialog/DialogItem.h"

class QWidget;

namespace Platform::Ui {
class Window;
}

namespace Dialog {

class DialogItemText;
class DialogItemMoveFrameText;
class DialogItemNameComboBox;
class DialogItemNameFolderComboBox;
class DialogItemInteger;
class DialogItemNumber;
class DialogItemListBox;
class DialogItemStatic;
class DialogItemMargin;
class DialogItemSeparator;
class DialogItemConfirmButton;
class DialogItemImageSize;

// A modal dialog built from a list of items laid out in one column, with an
// optional button row. Make one on the stack, add items, call create and
// read the items' values when it returned true.
class DialogTemplate {
public:
    // An extra button, or a command reached only by its id when it has no text.
    struct Command {
        const wchar_t* text = nullptr;
        std::function<void()> action;
        // 0: four row heights.
        std::int32_t width = 0;
        std::int32_t id = 0;
    };

    DialogTemplate() = default;
    virtual ~DialogTemplate();
    DialogTemplate(const DialogTemplate&) = delete;
    DialogTemplate& operator=(const DialogTemplate&) = delete;

    // Every message the dialog does not consume itself.
    virtual bool onMessage(QWidget* window, const Platform::Ui::DialogMessage& message);
    // After the layout made every control.
    virtual void onInitDialog(QWidget* window);

    // Runs the dialog over the owner, or over the main window for null; true when accepted.
    // Throws when no dialog can be shown.
    bool create(std::int32_t width, Platform::Ui::Window* owner = nullptr);
    // The same over a dialog or other widget.
    bool createOver(std::int32_t width, QWidget* owner);

    bool dialogProc(QWidget* window, const Platform::Ui::DialogMessage& message);
    void layout(QWidget* window);

    // Appends an item made from the arguments and returns it typed.
    template <class Item, class... Args>
    Item* add(Args&&... args)
    {
        auto item = std::make_unique<Item>(std::forward<Args>(args)...);
        Item* typed = item.get();
        items.push_back(std::move(item));
        return typed;
    }
    // Appends a command with the id 10000 + its position; returns the id.
    std::int32_t addCommand(const wchar_t* text, std::function<void()> action, std::int32_t width = 0);

    DialogItemText* addText(const std::wstring& text, bool required);
    DialogItemMoveFrameText* addMoveFrameText(const wchar_t* label, const std::wstring& text);
    DialogItemNameComboBox* addNameComboBox(const wchar_t* label, const std::wstring& text);
    DialogItemNameComboBox* addLabelComboBox(const std::wstring& text);
    DialogItemNameFolderComboBox* addLabelFolderComboBox(const std::wstring& text);
    DialogItemInteger* addInteger(const wchar_t* label, std::int32_t value, std::int32_t minimum,
                                  std::int32_t maximum);
    DialogItemNumber* addNumber(const wchar_t* label, double value, double minimum, double maximum);
    DialogItemNumber* addNumber(const wchar_t* label, float value, float minimum, float maximum);
    DialogItemListBox* addListBox(const wchar_t* label, std::int32_t selected);
    DialogItemStatic* addStatic(const std::wstring& text);
    DialogItemStatic* addStaticFullWidth(const std::wstring& text);
    DialogItemMargin* addMargin(std::int32_t height);
    DialogItemSeparator* addSeparator();
    DialogItemConfirmButton* addConfirmButton(const wchar_t* okText, const wchar_t* cancelText);
    DialogItemImageSize* addImageSize(const wchar_t* label, std::int32_t width, std::int32_t height);

    // The line height of the last layout, for the list view's search bar.
    static std::int32_t lineHeight();

    const wchar_t* title = nullptr;
    const wchar_t* note = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool okButton = false;
    bool noEnterSubmit = false;
    bool centred = false;
    // 0 automatic, 1 always OK, 2 never OK, 3 no OK, centred and Enter does not accept.
    std::int32_t buttonMode = 0;
    MessageHook messageHandler;
    std::vector<std::unique_ptr<DialogItem>> items;
    std::vector<Command> commands;

private:
    bool submitAll();
    void forgetControls();

    QWidget* owner_ = nullptr;
};

}  // namespace Dialog
