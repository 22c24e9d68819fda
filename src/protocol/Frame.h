#pragma once
// The one wire format: [AF FF CMD LEN D0 D1 FF AF CRC-high CRC-low].

#include <array>
#include <optional>
#include <vector>

namespace Frame {
constexpr int SIZE = 10;
constexpr int HEADER_1 = 0xAF;
constexpr int HEADER_2 = 0xFF;
constexpr int TRAILER_1 = 0xFF;
constexpr int TRAILER_2 = 0xAF;
}  // namespace Frame

// [CMD, LEN, D0, D1] as parsed from an accepted frame.
using RecordFields = std::vector<int>;
using CrcPair = std::array<int, 2>;  // [high, low]

// A received record with the CRC bytes that arrived in its own frame, so that the check made
// when it is decoded concerns exactly this record.
struct FP_Record {
    RecordFields fields;
    std::optional<CrcPair> crc;

    bool operator==(const FP_Record& other) const { return fields == other.fields && crc == other.crc; }
};
