// Snapshots: what dump writes reads back the same, and every flaw of a hand-edited file is
// refused with a message that names it.

#include "CtlError.h"
#include "Snapshot.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Tests that a `Snapshot` written by `to_json` reads back through `from_json` with the same chip,
// device ID, time, duration and register bytes. They also check that a hand-written file with only
// register names and bytes is accepted, and that each flaw in a file is refused. Every refusal
// must be a `Ctl_Error` with the USAGE exit code and a message that starts with "snapshot ", the
// file name and a colon, then contains words naming the flaw. `sample()` builds the FLZ710
// snapshot that the round-trip test writes.
Snapshot sample()
{
    Snapshot s;
    s.chip = Register_Names::chip_by_name(QStringLiteral("FLZ710"));
    s.device_id = 0x22;
    s.port = QStringLiteral("/dev/pts/3");
    s.taken_at = QStringLiteral("2026-01-02T03:04:05.006Z");
    s.duration_ms = 93;
    // Each register gets a byte derived from its command, multiplied by three and cut to eight
    // bits: OUTMOD, command 23, gets 69, which the round-trip test checks in the JSON.
    for (const Named_Register& reg : Register_Names::registers_of(*s.chip))
        s.registers.push_back({reg, reg.command() * 3 & 0xFF});
    return s;
}

// Turns the object into the JSON text a snapshot file would hold, so `from_json` is fed bytes
// rather than the object itself.
QByteArray text(const QJsonObject& object) { return QJsonDocument(object).toJson(); }

}  // namespace

TEST(CtlSnapshot, WhatIsWrittenReadsBackTheSame)
{
    const Snapshot written = sample();
    const QJsonObject json = written.to_json();
    EXPECT_EQ(json.value(QStringLiteral("format")).toString(), QLatin1String(Snapshot::FORMAT));
    EXPECT_EQ(json.value(QStringLiteral("version")).toInt(), 1);
    EXPECT_EQ(json.value(QStringLiteral("chip")).toString(), QLatin1String("FLZ710"));
    // The third entry of "registers" is expected to be OUTMOD, so the written list must keep the
    // chip's register order.
    const QJsonObject outmod = json.value(QStringLiteral("registers")).toArray().at(2).toObject();
    EXPECT_EQ(outmod.value(QStringLiteral("register")).toString(), QLatin1String("OUTMOD"));
    EXPECT_EQ(outmod.value(QStringLiteral("command")).toInt(), 23);
    EXPECT_EQ(outmod.value(QStringLiteral("byte")).toInt(), 69);  // 23 * 3
    // Besides the byte, `to_json` writes each field's value decoded from it; for byte 69 the
    // LED_MOD field must come out as 1.
    EXPECT_EQ(outmod.value(QStringLiteral("fields")).toObject().value(QStringLiteral("LED_MOD")).toInt(), 1);

    // The name passed here only goes into messages, as the refusal test shows with "snapshot
    // bad.json: ".
    const Snapshot read = Snapshot::from_json(text(json), QStringLiteral("a.json"));
    EXPECT_EQ(read.chip, written.chip);
    EXPECT_EQ(read.device_id, 0x22);
    EXPECT_EQ(read.taken_at, written.taken_at);
    EXPECT_EQ(read.duration_ms, 93);
    ASSERT_EQ(read.registers.size(), written.registers.size());
    for (std::size_t i = 0; i < read.registers.size(); ++i) {
        // The layouts are compared as pointers, so reading must resolve each register to the same
        // table entry the chip list gave when writing.
        EXPECT_EQ(read.registers[i].reg.layout, written.registers[i].reg.layout);
        EXPECT_EQ(read.registers[i].byte, written.registers[i].byte);
    }
}

TEST(CtlSnapshot, AHandWrittenSnapshotNeedsOnlyBytesAndComesInTheChipsOrder)
{
    // Chip and register names in lower case are accepted, and there is no device ID, command or
    // time. LED_EN comes before OUTMOD in the file, yet the test expects OUTMOD first after
    // reading, so the result follows the chip's order. The device ID 0x18 comes from the chip
    // alone.
    const QByteArray json = R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "flz720",
        "registers": [{"register": "led_en", "byte": 3}, {"register": "OUTMOD", "byte": 190, "fields": {"led_mod": 6}}]})";
    const Snapshot s = Snapshot::from_json(json, QStringLiteral("hand.json"));
    EXPECT_EQ(QLatin1String(s.chip->name), QLatin1String("FLZ720"));
    EXPECT_EQ(s.device_id, 0x18);
    ASSERT_EQ(s.registers.size(), 2u);
    EXPECT_EQ(QLatin1String(s.registers[0].reg.layout->mnemonic), QLatin1String("OUTMOD"));
    EXPECT_EQ(s.registers[1].byte, 3);
}

TEST(CtlSnapshot, FlawsAreRefusedByName)
{
    struct Case {
        const char* json;
        const char* expected;  // part of the message
    };
    // Each case pairs a flawed text with a fragment its message must contain. They cover bad JSON,
    // wrong format, version, chip and list, unknown register or field, a byte out of range or not
    // whole, a missing byte, fields that contradict the byte (164 is 0xa4), a register listed
    // twice in differing case, and a command that is not the chip's.
    const Case cases[] = {
        {"{not json", "not JSON"},
        {R"({"format": "something else", "version": 1, "chip": "FLZ710", "registers": []})", "not a snapshot"},
        {R"({"format": "flz7xx-ctl snapshot", "version": 2, "chip": "FLZ710", "registers": []})", "version 2"},
        {R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "FLZ799", "registers": []})", "unknown chip"},
        {R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "FLZ710"})", "\"registers\" must be a list"},
        {R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "FLZ710",
             "registers": [{"register": "LED1_FL", "byte": 1}]})", "has no register \"LED1_FL\""},
        {R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "FLZ710",
             "registers": [{"register": "OUTMOD", "byte": 256}]})", "OUTMOD byte must be a whole number from 0 to 255"},
        {R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "FLZ710",
             "registers": [{"register": "OUTMOD", "byte": 1.5}]})", "whole number"},
        {R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "FLZ710",
             "registers": [{"register": "OUTMOD"}]})", "has no \"byte\""},
        {R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "FLZ710",
             "registers": [{"register": "OUTMOD", "byte": 164, "fields": {"IL_PEAK": 3}}]})",
         "IL_PEAK is 3, but its byte 0xa4 holds 2"},
        {R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "FLZ710",
             "registers": [{"register": "OUTMOD", "byte": 164, "fields": {"IPCL": 2}}]})", "has no field \"IPCL\""},
        {R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "FLZ710",
             "registers": [{"register": "OUTMOD", "byte": 1}, {"register": "outmod", "byte": 2}]})", "listed twice"},
        {R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "FLZ710",
             "registers": [{"register": "OUTMOD", "command": 35, "byte": 1}]})", "command 35, the FLZ710's is 23"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // If `from_json` returns instead of throwing, `ADD_FAILURE` records the case and the loop
        // goes on to the next one.
        try {
            Snapshot::from_json(QByteArray(c.json), QStringLiteral("bad.json"));
            ADD_FAILURE() << "accepted";
        } catch (const Ctl_Error& error) {
            EXPECT_EQ(error.exit_code(), Exit_Code::USAGE);
            EXPECT_TRUE(error.message().startsWith(QLatin1String("snapshot bad.json: "))) << error.what();
            EXPECT_TRUE(error.message().contains(QLatin1String(c.expected))) << error.what();
        }
    }
}

TEST(CtlSnapshot, AMissingFileIsRefusedByItsPath)
{
    try {
        // A file that cannot be opened is refused the same way as a bad one, with USAGE and a
        // message naming the path.
        Snapshot::load(QStringLiteral("/nonexistent/snap.json"));
        ADD_FAILURE() << "accepted";
    } catch (const Ctl_Error& error) {
        EXPECT_EQ(error.exit_code(), Exit_Code::USAGE);
        EXPECT_TRUE(error.message().contains(QLatin1String("/nonexistent/snap.json"))) << error.what();
    }
}
