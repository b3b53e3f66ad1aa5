#pragma once

// Every item kind a dialog can add.
#include "dialog/DialogItemCheckBox.h"
#include "dialog/DialogItemComboBox.h"
#include "dialog/DialogItemNumber.h"
#include "dialog/DialogItemStatic.h"
#include "dialog/DialogItemText.h"
