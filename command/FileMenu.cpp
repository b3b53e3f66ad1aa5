#include "command/FileMenu.h"

namespace Menu {

FileMenu::FileMenu() = default;
FileMenu::~FileMenu() = default;

void FileMenu::createMenu() {}

}  // namespace Menu
