#include "app/host.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace korvane {
namespace {
std::unique_ptr<DesktopHost>& current() {
    static std::unique_ptr<DesktopHost> h = std::make_unique<QtDesktopHost>();
    return h;
}
}  // namespace

DesktopHost& host() { return *current(); }

std::unique_ptr<DesktopHost> setHost(std::unique_ptr<DesktopHost> h) {
    auto previous = std::move(current());
    current() = h ? std::move(h) : std::make_unique<QtDesktopHost>();
    return previous;
}

namespace {

// Dialogs and message boxes open over the program's window the user is working in, modal to it,
// so that the desktop keeps them in front of it.
QWidget* dialogParent() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    // The program is not the active one (a message from a timer): its main window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QMainWindow*>(w)) return w;
    return nullptr;
}

// A dialog of another process (the desktop portal's) can close before the program hears that it
// has: the desktop hands the focus back to the window while Qt still holds the window blocked, Qt
// drops the focus, and the window takes no shortcut until it is clicked. Qt lets a window go only
// some 400 ms after it lost the focus, so the window is watched a little longer than that.
void giveFocusBack(QWidget* parent) {
    if (!parent) return;
    const QPointer<QWidget> window = parent->window();
    const auto reactivate = [window] {
        if (window && window->isVisible() && !window->isMinimized() && !QApplication::activeModalWidget())
            window->activateWindow();
    };
    if (!QApplication::activeWindow()) {
        reactivate();
        return;
    }
    auto* watch = new QObject(window);
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, watch, [reactivate](QWindow* now) {
        if (!now) reactivate();
    });
    QTimer::singleShot(std::chrono::milliseconds(500), watch, &QObject::deleteLater);
}

}  // namespace

QString savedName(const QString& chosen, const QString& extension) {
    const QString suffix = QLatin1Char('.') + extension;
    if (QFileInfo(chosen).fileName().contains(suffix, Qt::CaseInsensitive)) return chosen;
    return chosen + suffix;
}

void QtDesktopHost::messageBox(const QString& text) {
    const QPointer<QWidget> parent = dialogParent();
    QMessageBox box(parent);
    box.setText(text);
    box.exec();
    giveFocusBack(parent);
}

void QtDesktopHost::beep() { QApplication::beep(); }

std::optional<QString> QtDesktopHost::fileDialog(const FileDialogRequest& r) {
    const bool save = r.kind == FileDialogRequest::Kind::Save;
    const QString filter = QStringLiteral("%1 (*.%2)").arg(r.typeName, r.extension);
    const QPointer<QWidget> parent = dialogParent();
    QString folder = r.initialFolder;
    QString name = r.suggestedName;
    for (;;) {
        // A new dialog each time: the desktop portal's dialog opens in the folder it is given,
        // not in the one the user went to last time.
        QFileDialog dialog(parent, r.title, folder, filter);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!name.isEmpty()) dialog.selectFile(name);
        const bool accepted = dialog.exec() == QDialog::Accepted;
        const QString chosen = accepted ? dialog.selectedFiles().value(0) : QString();
        giveFocusBack(parent);
        if (chosen.isEmpty()) return std::nullopt;
        if (!save) return chosen;
        // The dialog has asked about the name it returns (a portal's dialog always does, and
        // cannot be told not to); the program asks only about a name it changes itself. A folder
        // in the way is not asked about: it cannot be replaced, and the save says so.
        const QFileInfo written(savedName(chosen, r.extension));
        if (written.filePath() == chosen || !written.exists() || written.isDir()) return chosen;
        // Named in full: the dialog that showed its folder is gone.
        const auto answer = QMessageBox::warning(
            parent, r.title,
            QFileDialog::tr("%1 already exists.\nDo you want to replace it?")
                .arg(QDir::toNativeSeparators(written.absoluteFilePath())),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        giveFocusBack(parent);
        if (answer == QMessageBox::Yes) return chosen;
        // No: back to the dialog, in the folder chosen, with the name as the dialog gave it.
        folder = QFileInfo(chosen).absolutePath();
        name = QFileInfo(chosen).fileName();
    }
}

bool QtDesktopHost::openDocument(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QPoint QtDesktopHost::mousePosition() { return QCursor::pos(); }

}  // namespace korvane
