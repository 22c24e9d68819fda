/*
 * Holds the ten fields of the last received chunk and computes the wire format's CRC.
 * FP_Set_Elements splits a chunk into its fields, and FP_Check_Headers and FP_Check_Trailers
 * compare them with the fixed bytes of FP_Payload. FP_Get_Record then hands back the four protocol
 * fields together with the CRC pair that came with them.
 */
#include "Frame_Protocol_Parser.h"

#include <stdexcept>

Frame_Protocol_Parser::~Frame_Protocol_Parser()
{
    FP_Header_1 = FP_Header_2 = FP_CMD = FP_LEN = 0;
    FP_Data = {0, 0};
    FP_Trailer_1 = FP_Trailer_2 = FP_CRC_1 = FP_CRC_2 = 0;
}

std::uint16_t Frame_Protocol_Parser::crc16_mcrf4xx(const std::uint8_t* bytes, std::size_t count, std::uint16_t crc)
{
    // Bit by bit, least significant bit first, with the reflected polynomial 0x8408.
    for (std::size_t i = 0; i < count; ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            // Comparing the data bit with the low CRC bit before the shift gives the same result
            // as XORing the byte into the CRC first.
            const bool data_bit = (bytes[i] >> bit) & 1;
            const bool crc_bit = crc & 1;
            crc >>= 1;
            if (crc_bit != data_bit)
                crc ^= 0x8408;
        }
    }
    return crc;
}

std::uint16_t Frame_Protocol_Parser::crc16_mcrf4xx_gen(const RecordFields& data)
{
    if (data.size() != 4)
        throw std::invalid_argument("a frame CRC covers exactly [CMD, LEN, D0, D1]");
    // The fixed header and trailer are included, so the CRC covers all eight bytes before the CRC
    // itself; each field is masked to its low byte, so 256 counts as 0.
    const std::uint8_t framed[8] = {
        Frame::HEADER_1,
        Frame::HEADER_2,
        static_cast<std::uint8_t>(data[0] & 0xFF),
        static_cast<std::uint8_t>(data[1] & 0xFF),
        static_cast<std::uint8_t>(data[2] & 0xFF),
        static_cast<std::uint8_t>(data[3] & 0xFF),
        Frame::TRAILER_1,
        Frame::TRAILER_2,
    };
    return crc16_mcrf4xx(framed, sizeof framed);
}

// For example, 0x8200 splits into [130, 0], high byte first; FP_CRC_8bit_to_16_bit joins them
// back.
CrcPair Frame_Protocol_Parser::FP_CRC_16bit_to_8_bit(std::uint16_t data) { return {data >> 8, data & 0xFF}; }

std::uint16_t Frame_Protocol_Parser::FP_CRC_8bit_to_16_bit(const CrcPair& data_array)
{
    return static_cast<std::uint16_t>((data_array[0] << 8) | data_array[1]);
}

void Frame_Protocol_Parser::FP_Set_Elements(const QByteArray& read_data)
{
    if (read_data.size() != Frame::SIZE)
        throw std::invalid_argument("a chunk is exactly ten bytes");
    const auto at = [&](int i) { return static_cast<int>(static_cast<std::uint8_t>(read_data.at(i))); };
    FP_Header_1 = at(0);
    FP_Header_2 = at(1);
    FP_CMD = at(2);
    FP_LEN = at(3);
    FP_Data = {at(4), at(5)};
    FP_Trailer_1 = at(6);
    FP_Trailer_2 = at(7);
    FP_CRC_1 = at(8);
    FP_CRC_2 = at(9);
}

bool Frame_Protocol_Parser::FP_Check_Headers() const
{
    return FP_Header_1 == FP_Payload[0] && FP_Header_2 == FP_Payload[1];
}

bool Frame_Protocol_Parser::FP_Check_Trailers() const
{
    return FP_Trailer_1 == FP_Payload[6] && FP_Trailer_2 == FP_Payload[7];
}

RecordFields Frame_Protocol_Parser::FP_Get_Elements() const { return {FP_CMD, FP_LEN, FP_Data[0], FP_Data[1]}; }

FP_Record Frame_Protocol_Parser::FP_Get_Record() const { return {FP_Get_Elements(), CrcPair{FP_CRC_1, FP_CRC_2}}; }

bool Frame_Protocol_Parser::looks_like_frame(const QByteArray& bytes, qsizetype at)
{
    // Eight bytes must be present from at, because the trailer ends at offset 7; the CRC bytes
    // need not have arrived yet.
    if (at < 0 || at + 8 > bytes.size())
        return false;
    const auto byte = [&](qsizetype i) { return static_cast<int>(static_cast<std::uint8_t>(bytes.at(at + i))); };
    return byte(0) == FP_Payload[0] && byte(1) == FP_Payload[1] && byte(6) == FP_Payload[6] &&
           byte(7) == FP_Payload[7];
}
