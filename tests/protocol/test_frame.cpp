/*
 * Tests the protocol's ten-byte frame: header AF FF, four record fields, trailer FF AF, then a
 * two-byte CRC over the fields, high byte first. FLZ7XX_Mod must build frames that match worked
 * hex examples, and splitting and joining the CRC must invert each other. Frame_Protocol_Parser
 * must read a chunk back into its fields and CRC pair. Its format check looks only at header and
 * trailer, so only a comparison with the record's own CRC pair reveals a damaged CRC.
 */
#include "FLZ7XX_Mod.h"
#include "Frame_Protocol_Parser.h"

#include <gtest/gtest.h>

#include <cstring>

using P = Frame_Protocol_Parser;

TEST(Crc, CheckValueOfTheStandardString)
{
    const char* text = "123456789";
    // Pins the CRC routine to the expected value for the nine ASCII digits, so any change in how
    // it computes fails here first.
    EXPECT_EQ(P::crc16_mcrf4xx(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)), 0x6F91);
}

struct FrameCase {
    RecordFields fields;
    const char* wire;
};

class FrameBytesCases : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameBytesCases, BuilderWritesTheFrameWithCrcHighByteFirst)
{
    const FrameCase& c = GetParam();
    FLZ7XX_Mod builder;
    // The 16-bit CRC of the fields is split into high and low byte for the frame's last two bytes;
    // for example {6, 2, 0, 0x22} gives 0x2445, written as 24 45.
    builder.FLZ7XX_Set_FP_Formatted_Values(c.fields, P::FP_CRC_16bit_to_8_bit(P::crc16_mcrf4xx_gen(c.fields)));
    EXPECT_EQ(builder.FLZ7XX_Get_Frame_Bytes().toHex(' ').toUpper(), QByteArray(c.wire));
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, FrameBytesCases,
    ::testing::Values(FrameCase{{5, 2, 1, 0}, "AF FF 05 02 01 00 FF AF 82 00"},      // device-ID read
                      FrameCase{{6, 2, 0, 0x22}, "AF FF 06 02 00 22 FF AF 24 45"},   // FLZ710 answers
                      FrameCase{{1, 2, 2, 1}, "AF FF 01 02 02 01 FF AF ED BD"},      // yellow LED on
                      FrameCase{{1, 2, 1, 0}, "AF FF 01 02 01 00 FF AF 92 AC"}));    // green LED off

TEST(Crc, SplitAndJoinAreInverse)
{
    EXPECT_EQ(P::FP_CRC_16bit_to_8_bit(0x2445), (CrcPair{0x24, 0x45}));
    EXPECT_EQ(P::FP_CRC_8bit_to_16_bit({0x82, 0x00}), 0x8200);
    EXPECT_EQ(P::crc16_mcrf4xx_gen({5 + 256, 2, 1, 0}), P::crc16_mcrf4xx_gen({5, 2, 1, 0}))
        << "only the low eight bits of a value take part";
}

TEST(Builder, SecondFrameReplacesTheFirstAndKeepsHeaderAndTrailer)
{
    FLZ7XX_Mod builder;
    builder.FLZ7XX_Set_FP_Formatted_Values({21, 2, 2, 0x73}, {0x11, 0x22});
    builder.FLZ7XX_Set_FP_Formatted_Values({5, 2, 1, 0}, {0x82, 0x00});
    const std::array<int, 10> expected = {0xAF, 0xFF, 5, 2, 1, 0, 0xFF, 0xAF, 0x82, 0x00};
    EXPECT_EQ(builder.FLZ7XX_Get_FP_Formatted_Values(), expected);
    // A field of 300 is accepted when stored; only turning the frame into bytes rejects it.
    builder.FLZ7XX_Set_FP_Formatted_Values({5, 2, 1, 300}, {0, 0});
    EXPECT_THROW(builder.FLZ7XX_Get_Frame_Bytes(), std::out_of_range);
}

TEST(Parser, AnswerChunkGivesItsRecordAndCrcCheck)
{
    P parser;
    QByteArray chunk = QByteArray::fromHex("AFFF06020022FFAF2445");
    parser.FP_Set_Elements(chunk);
    ASSERT_TRUE(parser.FP_Check_Format());
    EXPECT_EQ(parser.FP_Get_Elements(), (RecordFields{6, 2, 0, 34}));
    FP_Record record = parser.FP_Get_Record();
    EXPECT_EQ(record.crc, (CrcPair{0x24, 0x45}));

    chunk[9] = char(0x46);  // the format check ignores the CRC; the record's own check does not
    parser.FP_Set_Elements(chunk);
    ASSERT_TRUE(parser.FP_Check_Format());
    EXPECT_EQ(parser.FP_Get_Elements(), (RecordFields{6, 2, 0, 34}));
    EXPECT_EQ(parser.FP_Get_Record().crc, (CrcPair{0x24, 0x46}));
}

TEST(Parser, WrongHeaderOrTrailerFailsTheFormatCheck)
{
    // Each string alters one header or trailer byte, and the last swaps header and trailer.
    const char* bad[] = {"AEFF06020022FFAF2445", "AFFE06020022FFAF2445", "AFFF06020022FEAF2445",
                         "AFFF06020022FFAE2445", "FFAF06020022AFFF2445"};
    for (const char* hex : bad) {
        SCOPED_TRACE(hex);
        P parser;
        parser.FP_Set_Elements(QByteArray::fromHex(hex));
        EXPECT_FALSE(parser.FP_Check_Format());
    }
    P parser;
    // Nine bytes, one short of a frame, are refused before any format check can run.
    EXPECT_THROW(parser.FP_Set_Elements(QByteArray(9, 0)), std::invalid_argument);
}
