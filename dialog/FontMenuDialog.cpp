/*
 * Fills the menu with one row for each font the Direct2D service's font manager lists, in that
 * order.
 */
#include "dialog/FontMenuDialog.h"

#include "core/Singleton.h"
#include "media/Direct2DService.h"
#include "media/FontDefine.h"

namespace Dialog {

// Without the service the list gets no rows.
void FontMenuDialog::createItems(ListView& list)
{
    if (auto* drawing = System::Singleton<Media::Direct2DService>::getInstance()) {
        for (Media::FontDefine* define : drawing->fontManager.getFontDefineList()) {
            addRow(list, *define);
        }
    }
}

}  // namespace Dialog
