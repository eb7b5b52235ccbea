#pragma once
// Small builders for the rows of the main window's layout tables, so that each table reads as
// the list of controls it is: name, container, place, size, text and what differs from usual.
#include <QString>
#include <Qt>

#include "app/layout.h"

namespace korvane::mainlayout {

// The two design groups of key widgets: status keys have a black unlit fill.
enum class KeyGroup { Switch, Status };

// The tab page N of TabPanel1, as a container name.
QString page(int n);

// A key widget (a control-array member when index >= 0), unlit, with its group's design values.
layout::Row key(const QString& name, int index, const QString& container, int left, int top,
                 int width, int height, KeyGroup group);

// A label: single line, opaque unless transparent (an opaque one hides the controls made before it
// where it overlaps them), in the given alignment and weight.
layout::Row label(const QString& name, const QString& container, int left, int top, int width,
                   int height, const QString& text, Qt::Alignment align = Qt::AlignLeft,
                   bool bold = false, bool transparent = false);

// Joins lines with the carriage returns the notes texts keep between them.
QString crLines(std::initializer_list<const char*> lines);

}  // namespace korvane::mainlayout
