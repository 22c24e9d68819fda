#pragma once
// Received-frame parser: holds the fields of the most recent chunk, checks header and trailer,
// and yields records. Also the CRC-16/MCRF4XX of the wire format.

#include "Frame.h"

#include <QByteArray>

#include <array>
#include <cstdint>

class Frame_Protocol_Parser {
public:
    Frame_Protocol_Parser() = default;
    ~Frame_Protocol_Parser();

    // CRC over [AF FF CMD LEN D0 D1 FF AF]; `data` is [CMD, LEN, D0, D1].
    static std::uint16_t crc16_mcrf4xx_gen(const RecordFields& data);
    static CrcPair FP_CRC_16bit_to_8_bit(std::uint16_t data);
    static std::uint16_t FP_CRC_8bit_to_16_bit(const CrcPair& data_array);
    // The CRC over any bytes, bit by bit; the frame CRC is this over the eight framed bytes.
    static std::uint16_t crc16_mcrf4xx(const std::uint8_t* bytes, std::size_t count,
                                       std::uint16_t crc = 0xFFFF);

    void set_fp_header1(int v) { FP_Header_1 = v; }
    void set_fp_header2(int v) { FP_Header_2 = v; }
    void set_fp_cmd(int v) { FP_CMD = v; }
    void set_fp_len(int v) { FP_LEN = v; }
    void set_fp_data(const std::array<int, 2>& v) { FP_Data = v; }
    void set_fp_trailer1(int v) { FP_Trailer_1 = v; }
    void set_fp_trailer2(int v) { FP_Trailer_2 = v; }
    void set_fp_crc1(int v) { FP_CRC_1 = v; }
    void set_fp_crc2(int v) { FP_CRC_2 = v; }
    int get_fp_header1() const { return FP_Header_1; }
    int get_fp_header2() const { return FP_Header_2; }
    int get_fp_cmd() const { return FP_CMD; }
    int get_fp_len() const { return FP_LEN; }
    std::array<int, 2> get_fp_data() const { return FP_Data; }
    int get_fp_trailer1() const { return FP_Trailer_1; }
    int get_fp_trailer2() const { return FP_Trailer_2; }
    int get_fp_crc1() const { return FP_CRC_1; }
    int get_fp_crc2() const { return FP_CRC_2; }

    // Stores the ten bytes of a chunk; throws std::invalid_argument for another length.
    void FP_Set_Elements(const QByteArray& read_data);
    bool FP_Check_Format() const { return FP_Check_Headers() && FP_Check_Trailers(); }
    bool FP_Check_Headers() const;
    bool FP_Check_Trailers() const;
    RecordFields FP_Get_Elements() const;
    // The record with the CRC pair of the chunk it came from.
    FP_Record FP_Get_Record() const;

    // True when offsets 0, 1, 6 and 7 from `at` hold the header and trailer.
    static bool looks_like_frame(const QByteArray& bytes, qsizetype at);

    static constexpr std::array<int, 10> FP_Payload = {175, 255, 0, 0, 0, 0, 255, 175, 0, 0};

private:
    int FP_Header_1 = 0;
    int FP_Header_2 = 0;
    int FP_CMD = 0;
    int FP_LEN = 0;
    std::array<int, 2> FP_Data{0, 0};
    int FP_Trailer_1 = 0;
    int FP_Trailer_2 = 0;
    int FP_CRC_1 = 0;
    int FP_CRC_2 = 0;
};
