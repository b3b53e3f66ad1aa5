/*
 * Asks for a length in frames or seconds, with two boxes that rewrite each other as the user
 * types. An edit update reaches onMessage, which calls convert; convert compares both boxes with
 * the texts it remembered and recalculates the other one. A second lasts rate / scale frames, and
 * the frame box alone supplies the result.
 */
#include "dialog/FrameLengthDialog.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cwchar>

#include "core/FormatDouble.h"
#include "core/Text.h"
#include "dialog/DialogItemCheckBox.h"
#include "dialog/DialogItemNumber.h"
#include "platform/ui/dialog/DialogControl.h"

namespace Dialog {

namespace {

// Stays below the 32-bit limit of 2147483647, so the accepted value fits the integer item.
constexpr std::int32_t MaxFrames = 2000000000;

// The leading number of the text after white space; false when there is none.
bool parseLeadingDouble(const std::wstring& text, double& value)
{
    std::string narrow;
    for (const wchar_t c : text) {
        // Nothing past the first non-ASCII character can belong to the number.
        if (c > 0x7F) {
            break;
        }
        narrow.push_back(char(c));
    }
    const char* first = narrow.c_str();
    const char* last = first + narrow.size();
    while (first < last && std::isspace(static_cast<unsigned char>(*first))) {
        ++first;
    }
    // from_chars takes a minus sign but no plus sign, so a plus is skipped by hand.
    if (first < last && *first == '+') {
        ++first;
    }
    const auto [end, error] = std::from_chars(first, last, value);
    // Text after the number is ignored, so "1.5s" gives 1.5. The finite test is needed because
    // from_chars also reads "inf" and "nan".
    return error == std::errc() && end != first && std::isfinite(value);
}

}  // namespace

// At rate 30000 and scale 1001, 300 frames give 300 * 1001 / 30000 = 10.01 seconds. Text without a
// leading number gives an empty result, which clears the other box.
std::wstring FrameLengthDialog::framesToSeconds(const std::wstring& text, std::int32_t rate, std::int32_t scale)
{
    wchar_t* end = nullptr;
    const long long frames = std::wcstoll(text.c_str(), &end, 10);
    if (end == text.c_str() || rate == 0) {
        return {};
    }
    return System::formatDouble(double(frames) * double(scale) / double(rate));
}

std::wstring FrameLengthDialog::secondsToFrames(const std::wstring& text, std::int32_t rate, std::int32_t scale)
{
    double seconds = 0.0;
    if (!parseLeadingDouble(text, seconds) || scale == 0) {
        return {};
    }
    // The small addend makes up for binary rounding before the fraction is cut off. At rate 100
    // and scale 1, 0.29 seconds comes to 28.999999999999996, which would otherwise become 28
    // frames and not 29.
    const double frames = std::trunc(seconds * double(rate) / double(scale) + 0.000000001);
    // Converting a double outside the range of long long is undefined, so larger values are
    // printed from the double. The longest finite one has 309 digits and fits the buffer.
    if (std::fabs(frames) < 9.0e18) {
        return std::to_wstring(static_cast<long long>(frames));
    }
    wchar_t buffer[400];
    std::swprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), L"%.0f", frames);
    return buffer;
}

bool FrameLengthDialog::show(std::int32_t rate, std::int32_t scale, std::int32_t& frames, bool* stretch)
{
    // Both values serve as divisors in the conversions, so zero or less is replaced by 1.
    rate_ = rate > 0 ? rate : 1;
    scale_ = scale > 0 ? scale : 1;
    // The upper bound is MaxFrames expressed in seconds, so both boxes allow the same longest
    // length.
    seconds_ = addNumber(L"秒数指定", 0.0, 0.0, double(MaxFrames) * double(scale_) / double(rate_));
    frames_ = addInteger(L"フレーム数指定", frames, 0, MaxFrames);
    DialogItemCheckBox* box = nullptr;
    if (stretch != nullptr) {
        box = add<DialogItemCheckBox>(L" ", L"基準フレーム上のオブジェクトを伸長する", true);
    }
    if (!create(0)) {
        return false;
    }
    // The seconds count only through the frame number that convert wrote for them. After Cancel
    // neither output is touched.
    frames = frames_->value;
    if (box != nullptr) {
        *stretch = box->checkState;
    }
    return true;
}

bool FrameLengthDialog::onMessage(QWidget* window, const Platform::Ui::DialogMessage& message)
{
    // The sender is not checked, since convert finds out by comparison which box changed.
    if (message.message == Platform::Ui::kWmCommand && message.code == Platform::Ui::kEnUpdate) {
        convert();
    }
    return DialogTemplate::onMessage(window, message);
}

void FrameLengthDialog::convert()
{
    // While the boxes are made one may not exist yet.
    QWidget* framesBox = frames_ != nullptr ? frames_->hwnd : nullptr;
    QWidget* secondsBox = seconds_ != nullptr ? seconds_->hwnd : nullptr;
    // Texts are compared after trimming, so typing a space around the number does not start a
    // conversion. A box that does not exist yet reads as empty.
    const auto readBox = [](QWidget* box, std::wstring& previous) {
        std::wstring text = box != nullptr ? Platform::Ui::controlText(box) : std::wstring();
        System::trimSpaces(text);
        const bool changed = text != previous;
        previous = std::move(text);
        return changed;
    };
    // Both boxes are read before either is acted on, so both remembered texts are current. If both
    // differ, the frame box wins.
    const bool framesChanged = readBox(framesBox, previousFrames_);
    const bool secondsChanged = readBox(secondsBox, previousSeconds_);
    // The text is stored before it is set, so the update it causes finds
    // both boxes unchanged.
    if (framesChanged) {
        // With 30 frames a second, typing 300 stores and sets "10"; the update this causes reads
        // 300 and 10 again, sees no change and stops there.
        previousSeconds_ = framesToSeconds(previousFrames_, rate_, scale_);
        if (secondsBox != nullptr) {
            Platform::Ui::setControlText(secondsBox, previousSeconds_);
        }
    } else if (secondsChanged) {
        previousFrames_ = secondsToFrames(previousSeconds_, rate_, scale_);
        if (framesBox != nullptr) {
            Platform::Ui::setControlText(framesBox, previousFrames_);
        }
    }
}

}  // namespace Dialog
