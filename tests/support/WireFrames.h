#pragma once
// Frames as the board sends them, built with the console's own CRC code.

#include "Frame.h"
#include "Frame_Protocol_Parser.h"

#include <QByteArray>

inline QByteArray wire_frame(const RecordFields& f)
{
    const CrcPair crc = Frame_Protocol_Parser::FP_CRC_16bit_to_8_bit(Frame_Protocol_Parser::crc16_mcrf4xx_gen(f));
    QByteArray bytes;
    for (int v : {0xAF, 0xFF, f.at(0), f.at(1), f.at(2), f.at(3), 0xFF, 0xAF, crc[0], crc[1]})
        bytes.append(static_cast<char>(v));
    return bytes;
}

// An answer frame: response code, LEN 2, status D0 and value D1.
inline QByteArray wire_frame(int cmd, int d0, int d1) { return wire_frame({cmd, 2, d0, d1}); }
