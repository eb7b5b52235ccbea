#pragma once
// The desktop seam: everything the program asks of the desktop that a test must not block on
// or must be able to see. Production uses QtDesktopHost; tests install a recording host.
#include <QPoint>
#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace korvane {

// What a file dialog is asked to show.
struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString title;
    QString typeName;       // "binary", "PDFfile", "tqtxt"
    QString macType;        // four characters, e.g. "BIN "
    QString extension;      // without the point, e.g. "bin"
    QString initialFolder;  // may not exist; the dialog then opens where it likes
    QString suggestedName;  // empty for none
};

class DesktopHost {
public:
    virtual ~DesktopHost() = default;
    virtual void messageBox(const QString& text) = 0;
    virtual void beep() = 0;
    // The chosen file's full path, or nothing when the user cancels.
    virtual std::optional<QString> fileDialog(const FileDialogRequest& request) = 0;
    // Opens a document with the system's viewer and brings the viewer to the front; false when
    // the desktop could not hand it to any program.
    virtual bool openDocument(const QString& path) = 0;
    virtual QPoint mousePosition() = 0;
};

// The name a save is written under: the chosen path, with "." and the extension added when its
// file name does not hold them anywhere, in any letter case ("setup" becomes "setup.tqt";
// "Setup.TQT" and "setup.tqt.old" stay as they are).
QString savedName(const QString& chosen, const QString& extension);

// The host in use; a Qt host until another is installed.
DesktopHost& host();
// Installs a host (tests); returns the previous one.
std::unique_ptr<DesktopHost> setHost(std::unique_ptr<DesktopHost> host);

class QtDesktopHost : public DesktopHost {
public:
    void messageBox(const QString& text) override;
    void beep() override;
    std::optional<QString> fileDialog(const FileDialogRequest& request) override;
    bool openDocument(const QString& path) override;
    QPoint mousePosition() override;
};

}  // namespace korvane
