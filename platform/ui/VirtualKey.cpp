/*
 * Translates the toolkit's key numbers into virtual-key codes and remembers which of those codes
 * are held down. Translation keeps no state: virtualKeyOf tries the keypad, then the letter, digit
 * and function-key ranges, then a table. The key state sits in variables shared by the whole
 * program: Shift, Control and Alt as flags, other keys in a set. The note functions and
 * forgetKeysDown write it and isKeyDown reads it, with no lock, so they belong on one thread.
 */
#include "platform/ui/VirtualKey.h"

#include <Qt>

#include <set>

namespace Platform::Ui {

namespace {

struct KeyRow {
    int qtKey;
    int virtualKey;
};

// Keys whose code does not follow from a range below.
constexpr KeyRow kKeys[] = {
    {Qt::Key_Backspace, 8},   {Qt::Key_Tab, 9},         {Qt::Key_Backtab, 9},     {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},     {Qt::Key_Enter, 13},      {Qt::Key_Shift, 16},      {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},        {Qt::Key_AltGr, 18},      {Qt::Key_Pause, 19},      {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},     {Qt::Key_Space, 32},      {Qt::Key_PageUp, 33},     {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},        {Qt::Key_Home, 36},       {Qt::Key_Left, 37},       {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},      {Qt::Key_Down, 40},       {Qt::Key_Print, 44},      {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},     {Qt::Key_Meta, 91},       {Qt::Key_Menu, 93},       {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    // Shifted digits keep their digit's key.
    {Qt::Key_ParenRight, '0'}, {Qt::Key_Exclam, '1'},   {Qt::Key_At, '2'},        {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},    {Qt::Key_Percent, '5'},   {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},  {Qt::Key_ParenLeft, '9'},
    // Punctuation, plain and shifted, where a US keyboard has it.
    {Qt::Key_Semicolon, 186}, {Qt::Key_Colon, 186},     {Qt::Key_Equal, 187},     {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},     {Qt::Key_Less, 188},      {Qt::Key_Minus, 189},     {Qt::Key_Underscore, 189},
    {Qt::Key_Period, 190},    {Qt::Key_Greater, 190},   {Qt::Key_Slash, 191},     {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192}, {Qt::Key_AsciiTilde, 192}, {Qt::Key_BracketLeft, 219}, {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220}, {Qt::Key_Bar, 220},       {Qt::Key_BracketRight, 221}, {Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, 222}, {Qt::Key_QuoteDbl, 222},
};

// The keypad's own keys; with Num Lock off its other keys arrive as the
// navigation keys they then are, which the table above gives.
constexpr KeyRow kKeypad[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107}, {Qt::Key_Comma, 108},
    {Qt::Key_Minus, 109},    {Qt::Key_Period, 110}, {Qt::Key_Slash, 111},
};

// Holds virtual-key codes, not toolkit numbers; being a set, it takes auto-repeated presses of a
// key once, and a single release removes it.
std::set<int> keysDown;
bool shiftDown = false;
bool controlDown = false;
bool altDown = false;

}  // namespace

int virtualKeyOf(int qtKey, bool keypad)
{
    // The keypad goes first because its keys share toolkit numbers with the main ones: Key_5 gives
    // 96 + 5 = 101 here but '5' below. A keypad key matched by neither check, such as Enter, goes
    // on to the general lookup and gives 13.
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
            return 96 + (qtKey - Qt::Key_0);
        }
        for (const KeyRow& row : kKeypad) {
            if (row.qtKey == qtKey) {
                return row.virtualKey;
            }
        }
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        return 'A' + (qtKey - Qt::Key_A);
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        return '0' + (qtKey - Qt::Key_0);
    }
    // F5 is 112 + 4 = 116; F13 is in neither this range nor the table and gives 0.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) {
        return 112 + (qtKey - Qt::Key_F1);
    }
    for (const KeyRow& row : kKeys) {
        if (row.qtKey == qtKey) {
            return row.virtualKey;
        }
    }
    return 0;
}

bool isKeyDown(int virtualKey)
{
    // The modifiers are answered from their flags alone, so passing 16, 17 or 18 to noteKeyDown
    // does not change the answer.
    switch (virtualKey) {
    case 16:
        return shiftDown;
    case 17:
        return controlDown;
    case 18:
        return altDown;
    default:
        return keysDown.count(virtualKey) != 0;
    }
}

void noteKeyModifiers(bool shift, bool control, bool alt)
{
    shiftDown = shift;
    controlDown = control;
    altDown = alt;
}

void noteKeyDown(int virtualKey)
{
    keysDown.insert(virtualKey);
}

void noteKeyUp(int virtualKey)
{
    keysDown.erase(virtualKey);
}

void forgetKeysDown()
{
    keysDown.clear();
    shiftDown = controlDown = altDown = false;
}

}  // namespace Platform::Ui
