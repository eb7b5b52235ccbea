#pragma once
// The configuration folder of this test process (its home folder is its own, see test_main).
#include <QByteArray>
#include <QString>

namespace korvane::test {

// Empties the configuration folder; creates it again when `create` is true. Returns the folder.
QString freshConfigFolder(bool create = true);
// The configuration file of the program.
QString configFilePath();
QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

}  // namespace korvane::test
