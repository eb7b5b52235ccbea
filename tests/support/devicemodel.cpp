#include "devicemodel.h"

namespace korvane::test {
std::vector<Bytes> DeviceModel::receive(const Bytes& message) { received.push_back(message); return {}; }
Bytes DeviceModel::unpack7e(const Bytes&) { return {}; }
Bytes DeviceModel::frame7e(std::uint8_t, const Bytes&) { return {}; }
}  // namespace korvane::test
