#include "app/tqsr.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <utility>

#include "app/host.h"

namespace korvane::tqsr {

namespace {

// Where the firmware and settings dialogs start: the user's documents folder, or the home folder
// where there is none.
QString documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

FileDialogRequest request(FileDialogRequest::Kind kind, const char* title, const char* typeName,
                          const char* macType, const char* extension, const QString& folder,
                          const char* suggestedName) {
    FileDialogRequest r;
    r.kind = kind;
    r.title = QString::fromUtf8(title);
    r.typeName = QString::fromUtf8(typeName);
    r.macType = QString::fromUtf8(macType);
    r.extension = QString::fromUtf8(extension);
    r.initialFolder = folder;
    r.suggestedName = QString::fromUtf8(suggestedName);
    return r;
}

void appendHex(QString& text, std::uint8_t b) {
    static const char digits[] = "0123456789ABCDEF";
    text += QLatin1Char(digits[b >> 4]);
    text += QLatin1Char(digits[b & 15]);
}

}  // namespace

QString byte2hex(std::uint8_t b) {
    QString text;
    appendHex(text, b);
    return text;
}

QString mb2hex(const MemoryBlock& mb, std::int32_t count) {
    QString text;
    if (count > 0) text.reserve(3 * count);
    for (std::int32_t i = 0; i < count; ++i) {
        appendHex(text, mb.Byte(static_cast<std::size_t>(i)));
        text += QLatin1Char(' ');
    }
    return text;
}

QString splitspace2(QString& s) {
    const qsizetype p = s.indexOf(QLatin1Char(' '));
    if (p < 0) return std::exchange(s, QString());
    const QString head = s.left(p);
    s = s.mid(p + 1);
    return head;
}

QString splitdot(QString& s) {
    const qsizetype p = s.indexOf(QLatin1Char('.'));
    if (p < 0) return std::exchange(s, QString());
    const QString head = s.left(p).trimmed();
    s = s.mid(p + 1);
    return head;
}

std::optional<QString> openbinfile() {
    return host().fileDialog(request(FileDialogRequest::Kind::Open, "Select a Bin file", "binary", "BIN ", "bin",
                                     documentsFolder(), ""));
}

void openpdffile() {
    // The empty path's folder: left to the system dialog, which starts in the current directory.
    const auto chosen = host().fileDialog(
        request(FileDialogRequest::Kind::Open, "Select a pdf file", "PDFfile", "PDF ", "pdf", QString(), ""));
    if (!chosen || !QFileInfo::exists(*chosen)) return;
    // Without a viewer the desktop opens nothing and says so only on a terminal.
    if (!host().openDocument(*chosen))
        host().messageBox(QStringLiteral("The file could not be opened: ") + QDir::toNativeSeparators(*chosen));
}

std::optional<QString> saveastqtfile() {
    auto chosen = host().fileDialog(request(FileDialogRequest::Kind::Save, "Select a PLK-1 file", "tqtxt", "TQT ",
                                            "tqt", documentsFolder(), "PLK1.tqt"));
    if (!chosen) return std::nullopt;
    // Only the returned name gets the extension; no file is renamed.
    return savedName(*chosen, QStringLiteral("tqt"));
}

std::optional<QString> opentqtfile() {
    return host().fileDialog(request(FileDialogRequest::Kind::Open, "Select a PLK-1 file", "tqtxt", "TQT ", "tqt",
                                     documentsFolder(), "plk1.tqt"));
}

QString getdetails(const QString& path) {
    const QString none = QStringLiteral("No Details Found");
    QFile file(path);
    // A file that cannot be read carries no details the program could show.
    if (!openRegular(file, QIODevice::ReadOnly)) return none;

    bool ended = false;
    std::uint8_t last = 0;
    auto next = [&] {
        char c;
        if (file.getChar(&c)) {
            last = static_cast<std::uint8_t>(c);
        } else {
            ended = true;
            last = 0;
        }
        return !ended;
    };

    // The marker D7 00 must begin within 257 steps; a step takes two bytes when the first is D7,
    // so D7 D7 00 is no marker.
    bool found = false;
    for (int step = 0; step <= 256 && !found; ++step) {
        if (!next()) break;
        if (last == 0xD7) {
            if (!next()) break;
            found = last == 0x00;
        }
    }
    if (!found) return none;

    // Two zero-terminated texts, one character per byte, separated by one or more zero bytes;
    // reading stops at the end of the file wherever it comes.
    QString details;
    while (next() && last != 0) details += QChar(last);
    details += QLatin1Char(' ');
    while (!ended && last == 0) next();
    while (!ended && last != 0) {
        details += QChar(last);
        next();
    }
    return details;
}

bool openRegular(QFileDevice& file, QIODevice::OpenMode mode) {
    const QFileInfo info(file.fileName());
    const bool creating = !info.exists() && (mode & QIODevice::WriteOnly);
    if (!creating && !info.isFile()) return false;
    return file.open(mode);
}

}  // namespace korvane::tqsr
