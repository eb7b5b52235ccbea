/*
 * Bounds checks for single bytes: an offset equal to Size() is already outside, so an empty block
 * rejects every offset.
 */
#include "app/memoryblock.h"

#include "app/errors.h"

namespace korvane {

std::uint8_t MemoryBlock::Byte(std::size_t offset) const {
    if (offset >= bytes_.size()) throw OutOfBoundsException();
    return bytes_[offset];
}

void MemoryBlock::setByte(std::size_t offset, std::uint8_t value) {
    if (offset >= bytes_.size()) throw OutOfBoundsException();
    bytes_[offset] = value;
}

}  // namespace korvane
