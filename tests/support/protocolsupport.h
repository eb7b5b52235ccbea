#pragma once
// Helpers for the protocol tests: input event blocks as the port window hands them to the
// parser, firmware image files, and the rows of the traffic monitor lists.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include "app/memoryblock.h"
#include "devicemodel.h"

namespace korvane {
class MonitorList;
}

namespace korvane::test {

// The bytes cut into 4-byte input blocks, the last one padded with zeros.
std::vector<MemoryBlock> blocksOf(const Bytes& bytes);
// Hands each 4-byte block of the text (written as "F0 7E 7F 11 / 00 F7 00 00"; slashes are
// ignored) to midisr::parsemidimb3, in order.
void feed(const char* text);
void feed(const Bytes& bytes);

// Every row of a monitor list, top first.
QStringList rows(const MonitorList& list);

// Firmware image files in a temporary folder that lives as long as the object.
class ImageFiles {
public:
    QString write(const QString& name, const Bytes& content);
    QString missing(const QString& name) const;  // a path where no file exists

private:
    QTemporaryDir dir_;
};

}  // namespace korvane::test
