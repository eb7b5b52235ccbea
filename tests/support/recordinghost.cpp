#include "recordinghost.h"

namespace korvane::test {

std::optional<QString> RecordingHost::fileDialog(const FileDialogRequest& request) {
    dialogs.push_back(request);
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
}

}  // namespace korvane::test
