#include "app/host.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QUrl>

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

}  // namespace

QString savedName(const QString& chosen, const QString& extension) {
    const QString suffix = QLatin1Char('.') + extension;
    if (QFileInfo(chosen).fileName().contains(suffix, Qt::CaseInsensitive)) return chosen;
    return chosen + suffix;
}

void QtDesktopHost::messageBox(const QString& text) {
    QMessageBox box(dialogParent());
    box.setText(text);
    box.exec();
}

void QtDesktopHost::beep() { QApplication::beep(); }

std::optional<QString> QtDesktopHost::fileDialog(const FileDialogRequest& r) {
    const bool save = r.kind == FileDialogRequest::Kind::Save;
    const QString filter = QStringLiteral("%1 (*.%2)").arg(r.typeName, r.extension);
    QFileDialog dialog(dialogParent(), r.title, r.initialFolder, filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) {
        // A name typed without the extension gets it from the dialog; a native dialog (GTK's)
        // adds it only once it has closed, so its own "replace?" question would be about a name
        // that is not written. The program asks instead, about the file written.
        dialog.setDefaultSuffix(r.extension);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    if (!r.suggestedName.isEmpty()) dialog.selectFile(r.suggestedName);
    for (;;) {
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QString chosen = dialog.selectedFiles().value(0);
        if (chosen.isEmpty()) return std::nullopt;
        const QString written = savedName(chosen, r.extension);
        if (!save || !QFileInfo::exists(written)) return chosen;
        // Qt's own dialog's question, word for word, over the window the dialog belongs to.
        const auto answer = QMessageBox::warning(
            dialog.parentWidget(), r.title,
            QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(written).fileName()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes) return chosen;
        // No: back to the dialog, with the name chosen in it again.
        dialog.selectFile(chosen);
    }
}

bool QtDesktopHost::openDocument(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QPoint QtDesktopHost::mousePosition() { return QCursor::pos(); }

}  // namespace korvane
