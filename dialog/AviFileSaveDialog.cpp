/*
 * Offers the two sample formats as list boxes, preselects the stored names by their text and, once
 * accepted, hands back names instead of indexes.
 */
#include "dialog/AviFileSaveDialog.h"

#include "dialog/DialogItemComboBox.h"

namespace Dialog {

namespace {

const wchar_t* const VideoTypes[] = {L"RGB24bit", L"RGBA32bit", L"YUY2"};
const wchar_t* const AudioTypes[] = {L"PCM16bit", L"PCM(float)32bit"};

}  // namespace

bool AviFileSaveDialog::show(Platform::Ui::Window* owner, std::wstring& videoType, std::wstring& audioType)
{
    auto* video = addListBox(L"Video", 0);
    for (const wchar_t* name : VideoTypes) {
        video->addItem(name);
    }
    video->selectByText(videoType);
    auto* audio = addListBox(L"Audio", 0);
    for (const wchar_t* name : AudioTypes) {
        audio->addItem(name);
    }
    audio->selectByText(audioType);
    if (!create(0, owner)) {
        return false;
    }
    // at() raises for an index outside the list; a selection of -1 would become a huge size_t and
    // raise too.
    videoType = video->choices.at(std::size_t(video->selected));
    audioType = audio->choices.at(std::size_t(audio->selected));
    return true;
}

}  // namespace Dialog
