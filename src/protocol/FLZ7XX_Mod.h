#pragma once
// Outgoing frame builder: one template, rewritten in place for every frame.

#include "Frame.h"

#include <QByteArray>

#include <array>

class FLZ7XX_Mod {
public:
    FLZ7XX_Mod();  // prints "Initializing FLZ7XX Module"
    // Prints nothing: for the simulated board, whose standard output carries only its port.
    struct Quiet {};
    explicit FLZ7XX_Mod(Quiet) {}

    // value = [CMD, LEN, D0, D1]; crc = [high, low] computed by the caller.
    void FLZ7XX_Set_FP_Formatted_Values(const RecordFields& value, const CrcPair& crc);
    const std::array<int, 10>& FLZ7XX_Get_FP_Formatted_Values() const { return FLZ7XX_Payload; }
    // The frame as bytes; throws std::out_of_range when an element is not a byte.
    QByteArray FLZ7XX_Get_Frame_Bytes() const;

    void FLZ7XX_Update_Cmd(int cmd);
    void FLZ7XX_Update_Len(int len);
    void FLZ7XX_Update_Data(int len, const RecordFields& data);
    void FLZ7XX_Update_CRC(const CrcPair& crc);
    void FLZ7XX_Update_Element(int IdxNum, int Value);

private:
    std::array<int, 10> FLZ7XX_Payload = {175, 255, 0, 0, 0, 0, 255, 175, 0, 0};
};
