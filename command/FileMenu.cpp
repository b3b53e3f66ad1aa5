#include "command/FileMenu.h"

namespace Menu {

FileMenu::FileMenu() : MenuBase(0) {}
FileMenu::~FileMenu() = default;

void FileMenu::createMenu() {}

}  // namespace Menu
