#include "mainwindow/main.h"

namespace korvane {
void main::dbugaddr_TextChange() {}
void main::dbuglen_Change() {}
void main::tqs3cmd(const QByteArray&, std::uint8_t) {}
void main::Filesave() {}
void main::Fileload() {}
}  // namespace korvane
