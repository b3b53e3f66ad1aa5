#pragma once

#include <cstdint>
#include <string>

#include "dialog/DialogItem.h"

namespace Dialog {

// An integer within bounds; with both bounds at least 0 only digits can be typed.
class DialogItemInteger : public DialogItem {
public:
    DialogItemInteger(const wchar_t* label, std::int32_t value, std::int32_t minimum, std::int32_t maximum);

    void create(QWidget* parent, int x, int y, int w, int h) override;
    bool submit() override;
    void update() override;

    std::int32_t value = 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
};

// A real number within bounds.
class DialogItemNumber : public DialogItem {
public:
    DialogItemNumber(const wchar_t* label, double value, double minimum, double maximum);

    void create(QWidget* parent, int x, int y, int w, int h) override;
    bool submit() override;

    double value = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
};

// Width × height in two edits.
class DialogItemImageSize : public DialogItem {
public:
    DialogItemImageSize(const wchar_t* label, std::int32_t widthValue, std::int32_t heightValue, std::int32_t minimum,
                        std::int32_t maximum);

    void create(QWidget* parent, int x, int y, int w, int h) override;
    bool submit() override;
    // Both edits' leading numbers without range checks (for a dialog that follows them live).
    bool readInput(std::int32_t& width, std::int32_t& height);

    std::int32_t widthValue = 0;
    std::int32_t heightValue = 0;
    std::int32_t minimum = 32;
    std::int32_t maximum = 16384;
    QWidget* widthEdit = nullptr;
    QWidget* heightEdit = nullptr;
    std::wstring widthCue;
    std::wstring heightCue;
    bool required = true;
};

}  // namespace Dialog
