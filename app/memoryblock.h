#pragma once
// A block of bytes with checked access: every MIDI message, input event and firmware block
// passes through one. Reading or writing outside the block throws OutOfBoundsException.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace korvane {

class MemoryBlock {
public:
    MemoryBlock() = default;
    explicit MemoryBlock(std::size_t size) : bytes_(size, 0) {}  // zero-filled
    MemoryBlock(std::initializer_list<std::uint8_t> bytes) : bytes_(bytes) {}
    explicit MemoryBlock(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::size_t Size() const { return bytes_.size(); }
    // Shrinking drops the tail; growing adds zero bytes.
    void setSize(std::size_t size) { bytes_.resize(size, 0); }

    std::uint8_t Byte(std::size_t offset) const;
    void setByte(std::size_t offset, std::uint8_t value);

    const std::uint8_t* data() const { return bytes_.data(); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    bool operator==(const MemoryBlock&) const = default;

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace korvane
