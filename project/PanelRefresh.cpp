/*
 * Keeps one shared table of panels, created on first use.
 */
#include "project/PanelRefresh.h"

namespace Edit {

PanelRefresh& getPanelRefresh()
{
    static PanelRefresh table;
    return table;
}

}  // namespace Edit
