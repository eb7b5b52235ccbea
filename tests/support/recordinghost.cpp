/*
 * Records every dialog request, then answers from the front of the queue; an empty queue or an
 * empty entry both come back as a cancel.
 */
#include "recordinghost.h"

namespace korvane::test {

std::optional<QString> RecordingHost::fileDialog(const FileDialogRequest& request) {
    dialogs.push_back(request);
    if (answers.empty()) return std::nullopt;
    const bool chosen = answers.front().has_value();
    const QString path = chosen ? *answers.front() : QString();
    answers.pop_front();
    if (!chosen) return std::nullopt;
    return path;
}

}  // namespace korvane::test
