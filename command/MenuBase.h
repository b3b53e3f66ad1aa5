#pragma once

namespace Window {
class WindowMenu;
}

namespace Menu {

// The base of the five main menus: each fills its top menu of the bar.
class MenuBase {
public:
    MenuBase(const MenuBase&) = delete;
    MenuBase& operator=(const MenuBase&) = delete;

    // Fills the top menu; runs at the first build and at every rebuild of the bar.
    virtual void createMenu() = 0;

    // The bar entry; null while there is no window service.
    Window::WindowMenu* getMenu() const { return menu_; }

protected:
    // The top menu at that position of the bar.
    explicit MenuBase(int position);
    virtual ~MenuBase();

private:
    Window::WindowMenu* menu_ = nullptr;
};

}  // namespace Menu
