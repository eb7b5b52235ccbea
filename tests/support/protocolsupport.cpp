/*
 * Cuts byte strings into the 4-byte blocks the parser takes and feeds them to midisr::parsemidimb3
 * in order. It also reads a monitor list back as text, and writes firmware image files into a
 * temporary folder owned by ImageFiles.
 */
#include "protocolsupport.h"

#include <QFile>
#include <string>

#include "fixture.h"
#include "midi/midiio.h"
#include "midi/midisr.h"

namespace korvane::test {

std::vector<MemoryBlock> blocksOf(const Bytes& bytes) {
    std::vector<MemoryBlock> blocks;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        MemoryBlock block(4);
        // Only the bytes that exist are set, so 6 bytes give two blocks and the second is written
        // at offsets 0 and 1 only.
        for (std::size_t j = 0; j < 4 && i + j < bytes.size(); ++j) block.setByte(j, bytes[i + j]);
        blocks.push_back(std::move(block));
    }
    return blocks;
}

void feed(const Bytes& bytes) {
    for (const MemoryBlock& block : blocksOf(bytes)) midisr::parsemidimb3(block);
}

void feed(const char* text) {
    std::string plain(text);
    // Slashes become blanks, which fromHex skips as separators; "11 / 00" then parses as two
    // bytes.
    for (char& c : plain)
        if (c == '/') c = ' ';
    feed(hex(plain.c_str()));
}

QStringList rows(const MonitorList& list) {
    QStringList out;
    for (int i = 0; i < list.rowCount(); ++i) out << list.row(i);
    return out;
}

QString ImageFiles::write(const QString& name, const Bytes& content) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    // An empty path tells the test that the file could not be written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    file.write(reinterpret_cast<const char*>(content.data()), static_cast<qint64>(content.size()));
    return path;
}

// Same folder as write, but nothing creates a file under this name.
QString ImageFiles::missing(const QString& name) const { return dir_.filePath(name); }

}  // namespace korvane::test
