#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/ui/Menu.h"

namespace Window {

class RootMenu;

// An item as its builder gets it back; owns nothing.
struct MenuItem {
    Platform::Ui::MenuHandle menu;
    std::int32_t commandId = 0;

    // Draws the check mark as a bullet: the item is one of a choice of one.
    MenuItem& setRadioCheck();
};

// A menu node. The builder passes captions and callables; the root gives each
// item a command id and runs its callable when the item is chosen.
class BaseMenu {
public:
    // A sub-menu appended to the parent; its items are served by the parent's root.
    BaseMenu(BaseMenu& parent, const std::wstring& caption);

    MenuItem insertItem(const std::wstring& caption, std::function<void()> command);
    void insertSeparator();
    // Position of the item that opens the node, or -1.
    int getSubMenuPosition(const BaseMenu& node) const;
    std::int32_t registerCommand(std::function<void()> command);

    RootMenu* root = nullptr;
    Platform::Ui::MenuHandle menu;

protected:
    BaseMenu(RootMenu* root, Platform::Ui::MenuHandle menu) : root(root), menu(std::move(menu)) {}
};

// A node that owns the command table of itself and every node below it.
class RootMenu : public BaseMenu {
public:
    static constexpr std::int32_t kFirstCommandId = 40000;

    // False when no callable is registered under the id.
    bool hasCommand(std::int32_t id) const;

    std::unordered_map<std::int32_t, std::function<void()>> commands;

protected:
    explicit RootMenu(Platform::Ui::MenuHandle menu) : BaseMenu(this, std::move(menu)) {}
    ~RootMenu() = default;

    friend class BaseMenu;
    // Ids only count up, also when a rebuild drops the old commands, so an id
    // held by a stale item or message never reaches a newer command.
    std::int32_t nextCommandId = kFirstCommandId;
};

// The caption as shown: translated through the "Menu" table when a language is active.
std::wstring translateMenuCaption(const std::wstring& caption);

}  // namespace Window
