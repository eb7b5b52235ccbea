// The "Debug" tab's request, built and not sent, and File > Save / Load of settings files.
#include <QDir>
#include <QFile>
#include <QTextStream>

#include "app/host.h"
#include "app/tqsr.h"
#include "mainwindow/main.h"

namespace korvane {

namespace {
constexpr std::uint8_t kDebugCommand = 0x9A;
constexpr char kCommandMarker = static_cast<char>(0xA0);

// The hexadecimal digits at the start of the text, read as far as they go ("" gives 0). Only the
// low 16 bits are kept: the request carries the address in two bytes.
std::uint16_t hexAddress(const QString& text) {
    std::uint16_t address = 0;
    for (const QChar c : text) {
        const char16_t u = c.toLower().unicode();
        int digit = 0;
        if (u >= u'0' && u <= u'9') digit = u - u'0';
        else if (u >= u'a' && u <= u'f') digit = u - u'a' + 10;
        else break;
        address = static_cast<std::uint16_t>((address << 4) | digit);
    }
    return address;
}
}  // namespace

void main::dbugaddr_TextChange() {
    // Back to "Off": its own change event builds the empty request.
    if (dbuglen()->currentIndex() != 0) dbuglen()->setCurrentIndex(0);
}

void main::dbuglen_Change() {
    QByteArray payload(3, '\0');
    const int length = dbuglen()->currentIndex();
    if (length != 0) {
        const std::uint16_t address = hexAddress(dbugaddr()->text());
        payload[0] = static_cast<char>(address >> 8);
        payload[1] = static_cast<char>(address & 0xFF);
        payload[2] = static_cast<char>(length);
    }
    tqs3cmd(payload, kDebugCommand);
}

void main::tqs3cmd(const QByteArray& payload, std::uint8_t cmd) {
    QByteArray text;
    text.append(static_cast<char>(payload.size() + 1));
    text.append(kCommandMarker);
    text.append(static_cast<char>(cmd));
    text.append(payload);
    // No transport carries it; the signal is where one would attach.
    emit debugCommandBuilt(text);
}

void main::Filesave() {
    const std::optional<QString> path = tqsr::saveastqtfile();
    if (!path) return;
    // Settings files have no content yet: the chosen file is created (or emptied) and closed.
    QFile file(*path);
    if (tqsr::openRegular(file, QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        file.close();
        return;
    }
    // A folder in the way, or no permission: the user must not go on believing it was saved.
    host().messageBox(QStringLiteral("The file could not be saved: ") + QDir::toNativeSeparators(*path));
}

void main::Fileload() {
    const std::optional<QString> path = tqsr::opentqtfile();
    if (!path) return;
    QFile file(*path);
    if (!tqsr::openRegular(file, QIODevice::ReadOnly | QIODevice::Text)) return;
    QTextStream in(&file);
    while (!in.atEnd()) in.readLine();  // no setting is taken from a settings file yet
    file.close();
}

}  // namespace korvane
