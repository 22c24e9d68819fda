/*
 * Fills one ten-element frame template for an outgoing frame and turns it into bytes.
 * FLZ7XX_Set_FP_Formatted_Values writes CMD at index 2, LEN at 3, up to two data values at 4 and
 * 5, and the CRC pair at 8 and 9. The header and trailer at 0, 1, 6 and 7 stay as they were.
 * FLZ7XX_Get_Frame_Bytes then checks that each element is a byte and copies it out.
 */
#include "FLZ7XX_Mod.h"

#include <cstdio>
#include <stdexcept>
#include <string>

FLZ7XX_Mod::FLZ7XX_Mod()
{
    std::puts("Initializing FLZ7XX Module");
    std::fflush(stdout);
}

void FLZ7XX_Mod::FLZ7XX_Set_FP_Formatted_Values(const RecordFields& value, const CrcPair& crc)
{
    if (value.size() < 2)
        throw std::invalid_argument("a frame needs at least CMD and LEN");
    FLZ7XX_Update_Cmd(value[0]);
    FLZ7XX_Update_Len(value[1]);
    // Data slots beyond LEN or beyond the values given keep what the previous frame left there;
    // LEN 1, for example, leaves index 5 unchanged.
    FLZ7XX_Update_Data(value[1], RecordFields(value.begin() + 2, value.end()));
    FLZ7XX_Update_CRC(crc);
}

void FLZ7XX_Mod::FLZ7XX_Update_Cmd(int cmd) { FLZ7XX_Update_Element(2, cmd); }
void FLZ7XX_Mod::FLZ7XX_Update_Len(int len) { FLZ7XX_Update_Element(3, len); }

void FLZ7XX_Mod::FLZ7XX_Update_Data(int len, const RecordFields& data)
{
    // Two data slots: a longer LEN never reaches into the trailer.
    for (int i = 0; i < len && i < static_cast<int>(data.size()) && i < 2; ++i)
        FLZ7XX_Update_Element(4 + i, data[static_cast<std::size_t>(i)]);
}

void FLZ7XX_Mod::FLZ7XX_Update_CRC(const CrcPair& crc)
{
    FLZ7XX_Update_Element(8, crc[0]);
    FLZ7XX_Update_Element(9, crc[1]);
}

void FLZ7XX_Mod::FLZ7XX_Update_Element(int IdxNum, int Value)
{
    FLZ7XX_Payload.at(static_cast<std::size_t>(IdxNum)) = Value;
}

QByteArray FLZ7XX_Mod::FLZ7XX_Get_Frame_Bytes() const
{
    QByteArray bytes(Frame::SIZE, '\0');
    for (int i = 0; i < Frame::SIZE; ++i) {
        const int v = FLZ7XX_Payload[static_cast<std::size_t>(i)];
        if (v < 0 || v > 255)
            throw std::out_of_range("frame byte " + std::to_string(i) + " out of range: " + std::to_string(v));
        bytes[i] = static_cast<char>(v);
    }
    return bytes;
}
