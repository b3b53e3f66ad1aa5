#pragma once

#include <string>

#include "dialog/DialogTemplate.h"

namespace Dialog {

// The video and audio sample formats of the AVI writer. A stored name that is
// no choice shows the first one.
class AviFileSaveDialog : public DialogTemplate {
public:
    // True on OK with both names replaced by the chosen, untranslated ones.
    bool show(Platform::Ui::Window* owner, std::wstring& videoType, std::wstring& audioType);
};

}  // namespace Dialog
