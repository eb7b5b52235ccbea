#include "app/config.h"

namespace korvane::config {
Values& values() { static Values v; return v; }
void initModule() { values() = Values{}; }
void releaseModule() { values() = Values{}; }
QString folder() { return {}; }
void initconfig(const QString&) {}
int findconfig(const QString&) { return 0; }
QString getstring(const QString&) { return {}; }
QString getfont(const QString&) { return QStringLiteral("Tahoma"); }
void putconfig(const QString&, const QString&) {}
void putstring(const QString& key, const QString& value) { putconfig(key, value); }
void saveconfig() {}
}  // namespace korvane::config
