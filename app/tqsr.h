#pragma once
// Small shared helpers: hexadecimal text, text splitters, the file choosers and the reader of a
// firmware image's program details.
#include <QFileDevice>
#include <QString>
#include <cstdint>
#include <optional>

#include "app/memoryblock.h"

namespace korvane::tqsr {

QString byte2hex(std::uint8_t b);
QString mb2hex(const MemoryBlock& mb, std::int32_t count);
QString splitspace2(QString& s);
QString splitdot(QString& s);

// File choosers: the chosen file's path, or nothing when the user cancels.
std::optional<QString> openbinfile();
void openpdffile();
std::optional<QString> saveastqtfile();
std::optional<QString> opentqtfile();

QString getdetails(const QString& path);

// Opens a file by its name only when the name stands for a regular file or a link to one; a file
// opened for writing may also not exist yet. A pipe, socket, device or folder is a file that
// cannot be opened: open() on a pipe waits for the other end without limit, and a device may
// never end.
bool openRegular(QFileDevice& file, QIODevice::OpenMode mode);

}  // namespace korvane::tqsr
