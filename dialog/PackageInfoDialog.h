#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "dialog/DialogTemplate.h"

namespace Dialog {

// "パッケージ情報": the installed packages, several of which may be chosen for
// "アンインストール".
class PackageInfoDialog : public DialogTemplate {
public:
    struct Row {
        std::wstring name;
        std::wstring date;
        std::wstring information;
    };

    // The chosen rows when "アンインストール" ended it, else none.
    std::vector<std::size_t> show(const std::vector<Row>& rows);

private:
    class PackageList;
};

}  // namespace Dialog
