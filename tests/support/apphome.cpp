/*
 * Helpers that reset and read the test configuration folder and move whole files in and out of it.
 */
#include "apphome.h"

#include <QDir>
#include <QFile>

#include "app/config.h"

namespace korvane::test {

QString freshConfigFolder(bool create) {
    const QString folder = config::folder();
    QDir(folder).removeRecursively();
    if (create) QDir().mkpath(folder);
    return folder;
}

QString configFilePath() { return config::folder() + QStringLiteral("/korvane.ini"); }

QByteArray readFile(const QString& path) {
    QFile file(path);
    // An unreadable or missing file gives an empty array, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // If the file cannot be opened, nothing is written and no error is reported.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

}  // namespace korvane::test
