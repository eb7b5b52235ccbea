#include "app/config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <fcntl.h>

#include "app/host.h"
#include "app/tqsr.h"

namespace korvane::config {

namespace {

constexpr int kElements = 256;
constexpr int kPairs = kElements / 2;

bool sameText(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }

QString filePath() { return folder() + QLatin1Char('/') + values().filename; }

// One line without its line end. CRs before the LF (a file edited elsewhere, or converted to CRLF
// twice) belong to the line end too: the keys and values of this file (port rows, a font name)
// never end in one, and the saver's LF line ends then read back as the same text.
QString lineText(QByteArray line) {
    if (line.endsWith('\n')) line.chop(1);
    while (line.endsWith('\r')) line.chop(1);
    return QString::fromUtf8(line);
}

// Writes over the file itself, which must be there. The room for the new text is taken before
// anything is overwritten, and a write that fails all the same puts the previous bytes back: a
// failed save never leaves less than the file it found.
void saveInPlace(const QString& path, const QByteArray& text) {
    QFile file(path);
    const auto mode = QIODevice::ReadWrite | QIODevice::Unbuffered | QIODevice::ExistingOnly;
    if (!tqsr::openRegular(file, mode)) return;
    const QByteArray previous = file.readAll();
    if (file.error() != QFileDevice::NoError) return;
    if (text.size() > previous.size() && posix_fallocate(file.handle(), 0, text.size()) != 0) {
        file.resize(previous.size());  // whatever a partial reservation added
        return;
    }
    const auto writeWhole = [&file](const QByteArray& bytes) {
        return file.seek(0) && file.write(bytes) == bytes.size() && file.resize(bytes.size());
    };
    if (!writeWhole(text)) writeWhole(previous);
}

}  // namespace

Values& values() {
    static Values v;
    return v;
}

void initModule() { values() = Values{}; }
void releaseModule() { values() = Values{}; }

QString folder() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); }

void initconfig(const QString& name) {
    Values& v = values();
    v.filename = name + QStringLiteral(".ini");
    const QString dir = folder();
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
        host().messageBox(QStringLiteral("config directory missing"));
        return;
    }
    const QString path = filePath();
    if (!QFileInfo::exists(path)) {
        host().messageBox(QStringLiteral("config file missing"));
        return;
    }
    // A file that is there but cannot be read, or is no regular file (a pipe would keep the window
    // from ever appearing), leaves the table empty; start-up goes on.
    QFile file(path);
    if (!tqsr::openRegular(file, QIODevice::ReadOnly)) return;
    for (int i = 0; i < kElements && !file.atEnd(); ++i) v.parray[i] = lineText(file.readLine());
}

int findconfig(const QString& key) {
    Values& v = values();
    v.cfound = false;
    for (int i = 0; i < kPairs; ++i) {
        const QString& k = v.parray[2 * i];
        if (k.isEmpty()) return i;
        if (sameText(k, key)) {
            v.cfound = true;
            return i;
        }
    }
    return 0;
}

QString getstring(const QString& key) {
    const int i = findconfig(key);
    return values().cfound ? values().parray[2 * i + 1] : QString();
}

QString getfont(const QString& key) {
    const QString font = getstring(key);
    return font.isEmpty() ? QStringLiteral("Tahoma") : font;
}

void putconfig(const QString& key, const QString& value) {
    Values& v = values();
    const int i = findconfig(key);
    // A full table (only a file edited by hand gets there) takes no new key: storing it in pair 0
    // would overwrite a key the program relies on.
    if (!v.cfound && !v.parray[2 * i].isEmpty()) return;
    v.parray[2 * i] = key;
    if (!sameText(v.parray[2 * i + 1], value)) {
        v.parray[2 * i + 1] = value;
        saveconfig();
    }
}

void putstring(const QString& key, const QString& value) { putconfig(key, value); }

void saveconfig() {
    const QString dir = folder();
    if (dir.isEmpty() || values().filename.isEmpty()) return;
    // The per-user configuration folder is created on first write, as the desktop convention asks.
    if (!QDir().mkpath(dir)) return;
    QByteArray text;
    for (const QString& element : values().parray) {
        text += element.toUtf8();
        text += '\n';
    }
    // Written beside the old file and renamed over it only when complete: a crash, a kill or a
    // full disk during the save leaves the previous file whole.
    QSaveFile file(filePath());
    if (!tqsr::openRegular(file, QIODevice::WriteOnly)) {
        // A folder the user may not write to (a file of their own kept in a read-only folder) has
        // no room for that copy: the file is then written in place, the only way left to keep
        // the value.
        saveInPlace(filePath(), text);
        return;
    }
    // A short write (full disk, size limit) must not reach the rename: QSaveFile alone would
    // commit what the buffer flush managed to write. Leaving without commit discards the copy.
    if (file.write(text) != text.size() || !file.flush()) return;
    file.commit();
}

}  // namespace korvane::config
