#pragma once
// A home folder of this test process's own: ctest runs test programs side by side, and in
// QStandardPaths' test mode they would otherwise all share one configuration file.
#include <QByteArray>
#include <QString>

namespace korvane::test {

// Points HOME at this process's own folder (once) and empties the configuration folder;
// creates it again when `create` is true. Returns the configuration folder.
QString freshConfigFolder(bool create = true);
// The configuration file of the program.
QString configFilePath();
QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

}  // namespace korvane::test
