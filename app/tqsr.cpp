#include "app/tqsr.h"

namespace korvane::tqsr {
QString byte2hex(std::uint8_t) { return {}; }
QString mb2hex(const MemoryBlock&, std::int32_t) { return {}; }
QString splitspace2(QString&) { return {}; }
QString splitdot(QString&) { return {}; }
std::optional<QString> openbinfile() { return std::nullopt; }
void openpdffile() {}
std::optional<QString> saveastqtfile() { return std::nullopt; }
std::optional<QString> opentqtfile() { return std::nullopt; }
QString getdetails(const QString&) { return QStringLiteral("No Details Found"); }
}  // namespace korvane::tqsr
