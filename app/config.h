#pragma once
// The program's few settings: 128 key/value pairs kept in one text file of 256 lines in the
// user's application-data folder, rewritten whole whenever a value changes.
#include <QString>
#include <array>

namespace korvane::config {

struct Values {
    QString filename;                 // base name + ".ini", set by initconfig
    std::array<QString, 256> parray;  // element 2i: key of pair i, 2i+1: its value
    bool cfound = false;              // set by every findconfig
};
Values& values();

// Module values: created before any window, released at exit.
void initModule();
void releaseModule();

// The folder the file lives in (the user's application-data folder); empty when there is none.
QString folder();

void initconfig(const QString& name);
int findconfig(const QString& key);
QString getstring(const QString& key);
QString getfont(const QString& key);
void putconfig(const QString& key, const QString& value);
void putstring(const QString& key, const QString& value);
void saveconfig();

}  // namespace korvane::config
