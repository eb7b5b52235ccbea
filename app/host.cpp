#include "app/host.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFileDialog>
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

void QtDesktopHost::messageBox(const QString& text) {
    QMessageBox box;
    box.setText(text);
    box.exec();
}

void QtDesktopHost::beep() { QApplication::beep(); }

std::optional<QString> QtDesktopHost::fileDialog(const FileDialogRequest& r) {
    const QString filter = QStringLiteral("%1 (*.%2)").arg(r.typeName, r.extension);
    QString start = r.initialFolder;
    if (!r.suggestedName.isEmpty()) start = start.isEmpty() ? r.suggestedName : start + "/" + r.suggestedName;
    const QString chosen = r.kind == FileDialogRequest::Kind::Save
                               ? QFileDialog::getSaveFileName(nullptr, r.title, start, filter)
                               : QFileDialog::getOpenFileName(nullptr, r.title, start, filter);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

bool QtDesktopHost::openDocument(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QPoint QtDesktopHost::mousePosition() { return QCursor::pos(); }

}  // namespace korvane
