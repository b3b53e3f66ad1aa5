#pragma once

// Scripted answers for the boxes, pickers and dialogs that the project model
// asks through its hooks. Each call takes the next queued answer (a missing
// one fails the test) and is recorded, so a test states what was asked.

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/ScopedHooks.h"
#include "project/ProjectHooks.h"

namespace Fixture {

class DialogFakes {
public:
    DialogFakes()
    {
        auto& h = *hooks;
        h.showConfirm = [this](const std::wstring& text, bool defaultOk) {
            asked.push_back(L"confirm:" + text + (defaultOk ? L"" : L" [default cancel]"));
            return take(confirms, "confirm", true);
        };
        h.askSave = [this](const std::wstring& text) {
            asked.push_back(L"save?:" + text);
            return take(saveAnswers, "save question", Edit::SaveAnswer::Cancel);
        };
        h.showError = [this](const std::wstring& text) { asked.push_back(L"error:" + text); };
        h.selectOpenFile = [this](std::wstring& path, const std::wstring& filter) {
            asked.push_back(L"open:" + path + L"|" + filter);
            return pick(path);
        };
        h.selectSaveFile = [this](std::wstring& path, const std::wstring& filter) {
            asked.push_back(L"save:" + path + L"|" + filter);
            return pick(path);
        };
        h.inputString = [this](const std::wstring& title, const std::wstring& initial) {
            asked.push_back(L"input:" + title + L"|" + initial);
            return take(inputs, "input", std::optional<std::wstring>());
        };
        h.showSceneDialog = [this](Edit::SceneDialogValues& values) {
            asked.push_back(L"scene dialog:" + values.title);
            shownScenes.push_back(values);
            auto answer = take(sceneAnswers, "scene dialog", std::optional<Edit::SceneDialogValues>());
            if (!answer) {
                return false;
            }
            answer->title = values.title;
            values = *answer;
            return true;
        };
        h.setFooterStatus = [this](const std::wstring& text) { footer.push_back(text); };
        h.showToolTip = [this](const std::wstring& text) { toolTips.push_back(text); };
        h.postStatusMessage = [this](const std::wstring& text) { statusMessages.push_back(text); };
    }

    // The answers, taken front first.
    std::deque<bool> confirms;
    std::deque<Edit::SaveAnswer> saveAnswers;
    // A picker's answer: the chosen path, or empty for Cancel.
    std::deque<std::optional<std::wstring>> files;
    std::deque<std::optional<std::wstring>> inputs;
    // OK with these values (the title is kept), or empty for Cancel.
    std::deque<std::optional<Edit::SceneDialogValues>> sceneAnswers;

    // What was asked and shown, in order.
    std::vector<std::wstring> asked;
    std::vector<Edit::SceneDialogValues> shownScenes;
    std::vector<std::wstring> footer;
    std::vector<std::wstring> toolTips;
    std::vector<std::wstring> statusMessages;

    System::ScopedHooks<Edit::ProjectHooks> hooks{Edit::projectHooks()};

private:
    template <class T>
    T take(std::deque<T>& answers, const char* what, T fallback)
    {
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected " << what;
            return fallback;
        }
        T answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }

    bool pick(std::wstring& path)
    {
        auto answer = take(files, "file picker", std::optional<std::wstring>());
        if (!answer) {
            return false;
        }
        path = *answer;
        return true;
    }
};

}  // namespace Fixture
