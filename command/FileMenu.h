#pragma once

namespace Menu {

// Stand-in: the file menu has no items yet. Start-up creates and releases it in its place.
class FileMenu {
public:
    FileMenu();
    ~FileMenu();
    FileMenu(const FileMenu&) = delete;
    FileMenu& operator=(const FileMenu&) = delete;

    // Stand-in: builds no items yet.
    void createMenu();
};

}  // namespace Menu
