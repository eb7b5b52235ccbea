#pragma once
// A desktop host for tests: keeps every message and beep, answers file dialogs from a queue
// (an empty answer is a cancel), and never shows a window.
#include <QStringList>
#include <deque>
#include <vector>

#include "app/host.h"

namespace korvane::test {

class RecordingHost : public DesktopHost {
public:
    void messageBox(const QString& text) override { messages.push_back(text); }
    void beep() override { ++beeps; }
    std::optional<QString> fileDialog(const FileDialogRequest& request) override;
    bool openDocument(const QString& path) override {
        opened.push_back(path);
        return openSucceeds;
    }
    QPoint mousePosition() override { return mouse; }

    QStringList messages;
    int beeps = 0;
    std::vector<FileDialogRequest> dialogs;        // every dialog asked for, in order
    std::deque<std::optional<QString>> answers;    // what the next dialogs answer; cancel when empty
    QStringList opened;
    bool openSucceeds = true;  // false: the desktop has no program for the document
    QPoint mouse{100, 100};
};

}  // namespace korvane::test
