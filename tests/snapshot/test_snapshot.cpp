// Snapshots: what a dump writes reads back the same with its fields in bit order, every flaw of
// a hand-edited file is refused by name, settings outside their allowed values are not sent, and
// a comparison looks at settings unless asked for everything.

#include "Snapshot.h"
#include "SnapshotDiff.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Looks up a chip by name and dereferences the result, so the tests pass only names the catalog
// holds, such as FLZ710 or FLZ720.
const ChipMap& chip(const char* name) { return *RegisterNames::chip_by_name(QString::fromLatin1(name)); }

// A complete FLZ710 snapshot, with every metadata member set and one entry per register in the
// chip's order.
Snapshot sample()
{
    Snapshot s;
    s.chip = &chip("FLZ710");
    s.device_id = 0x22;
    s.port = QStringLiteral("/dev/pts/3");
    s.taken_at = QStringLiteral("2026-01-02T03:04:05.006Z");
    s.duration_ms = 93;
    for (const NamedRegister& reg : RegisterNames::registers_of(*s.chip))
        s.registers.push_back({reg, reg.command() * 3 & 0xFF});
    return s;
}

// Reads the JSON under the name test.json. A failure is reported with its message and a default
// Snapshot is returned, so the test goes on to its own checks.
Snapshot parsed(const QByteArray& json)
{
    SnapshotRead read = Snapshot::from_json(json, QStringLiteral("test.json"));
    EXPECT_TRUE(read) << read.error.toStdString();
    return read ? *read.snapshot : Snapshot{};
}

// Builds a minimal snapshot with format, version 1, the chip and the given register list. It has
// no device_id, port, time or fields, as a file written by hand might.
QByteArray hand_written(const char* chip_name, const char* registers)
{
    return QStringLiteral(R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "%1", "registers": %2})")
        .arg(QLatin1String(chip_name), QLatin1String(registers))
        .toUtf8();
}

}  // namespace

TEST(Snapshot, WhatIsWrittenReadsBackTheSame)
{
    const Snapshot written = sample();
    const QByteArray text = written.to_json_text();
    const QJsonObject json = QJsonDocument::fromJson(text).object();
    EXPECT_EQ(json.value(QStringLiteral("format")).toString(), QLatin1String(Snapshot::FORMAT));
    EXPECT_EQ(json.value(QStringLiteral("version")).toInt(), 1);
    EXPECT_EQ(json.value(QStringLiteral("chip")).toString(), QLatin1String("FLZ710"));
    // Registers are written in the chip's order, where OUTMOD is the third entry.
    const QJsonObject outmod = json.value(QStringLiteral("registers")).toArray().at(2).toObject();
    EXPECT_EQ(outmod.value(QStringLiteral("register")).toString(), QLatin1String("OUTMOD"));
    EXPECT_EQ(outmod.value(QStringLiteral("command")).toInt(), 23);
    EXPECT_EQ(outmod.value(QStringLiteral("byte")).toInt(), 69);  // 23 * 3
    // 69 is 0x45, and its two lowest bits, LED_MOD 1:0, are 01.
    EXPECT_EQ(outmod.value(QStringLiteral("fields")).toObject().value(QStringLiteral("LED_MOD")).toInt(), 1);

    const Snapshot read = parsed(text);
    // The chip is compared as a pointer, so reading back must yield the same catalog entry.
    EXPECT_EQ(read.chip, written.chip);
    EXPECT_EQ(read.device_id, 0x22);
    EXPECT_EQ(read.taken_at, written.taken_at);
    EXPECT_EQ(read.duration_ms, 93);
    ASSERT_EQ(read.registers.size(), written.registers.size());
    for (std::size_t i = 0; i < read.registers.size(); ++i) {
        // Entries match by layout pointer and byte, and the port is not compared here.
        EXPECT_EQ(read.registers[i].reg.layout, written.registers[i].reg.layout);
        EXPECT_EQ(read.registers[i].byte, written.registers[i].byte);
    }
}

TEST(Snapshot, MembersAndFieldsAreWrittenInOrderHighestBitFirst)
{
    const QString text = QString::fromUtf8(sample().to_json_text());
    // Starting at -1 means the first key only has to be present. A missing key makes indexOf
    // return -1, which fails EXPECT_GT.
    int last = -1;
    for (const char* key : {"\"format\"", "\"version\"", "\"chip\"", "\"device_id\"", "\"port\"", "\"taken_at\"",
                            "\"duration_ms\"", "\"registers\""}) {
        const int at = text.indexOf(QLatin1String(key));
        EXPECT_GT(at, last) << key;
        last = at;
    }
    // FLZ710 OUTMOD: IL_PEAK 7:6 down to LED_MOD 1:0, which is not the alphabetical order.
    last = text.indexOf(QLatin1String("\"OUTMOD\""));
    for (const char* field : {"IL_PEAK", "STR_LV", "FREQ_FB", "OUTPUT_EN", "STR_MODE", "LED_MOD"}) {
        // Searching from the previous hit finds each field after OUTMOD's name and after the field
        // before it, not in an earlier register that has a field of the same name.
        const int at = text.indexOf(QStringLiteral("\"%1\"").arg(QLatin1String(field)), last);
        EXPECT_GT(at, last) << field;
        last = at;
    }
    // The indented form puts each member on its own line, indented by four spaces, and the text
    // ends with a newline after the closing brace.
    EXPECT_TRUE(text.startsWith(QLatin1String("{\n    \"format\": \"flz7xx-ctl snapshot\",\n"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QLatin1String("}\n")));
}

TEST(Snapshot, AHandWrittenSnapshotNeedsOnlyBytesAndComesInTheChipsOrder)
{
    // The chip and one register name are lowercase, the registers are out of order, and only
    // OUTMOD has fields. Its LED_MOD 6 agrees with byte 190, 0xBE, whose low three bits are 110.
    const Snapshot s = parsed(R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "flz720",
        "registers": [{"register": "led_en", "byte": 3}, {"register": "OUTMOD", "byte": 190, "fields": {"led_mod": 6}}]})");
    ASSERT_NE(s.chip, nullptr);
    // The chip name comes back in the catalog's case, whatever case the file used.
    EXPECT_EQ(QLatin1String(s.chip->name), QLatin1String("FLZ720"));
    // The file gives no device_id, yet it reads back as 0x18.
    EXPECT_EQ(s.device_id, 0x18);
    ASSERT_EQ(s.registers.size(), 2u);
    // Entries are put in the chip's order, OUTMOD before LED_EN, whatever their order in the file.
    EXPECT_EQ(s.registers[0].reg.mnemonic(), QLatin1String("OUTMOD"));
    EXPECT_EQ(s.registers[1].byte, 3);
}

TEST(Snapshot, FlawsAreRefusedByName)
{
    struct Case {
        const char* json;
        const char* expected;  // part of the message
    };
    // Each hand-made flaw is paired with a part of the message it must produce. In the IL_PEAK
    // case, byte 164 is 0xA4, whose top two bits, IL_PEAK 7:6, are 10. A fields entry of 3
    // therefore disagrees with the byte and is refused.
    const Case cases[] = {
        {"{not json", "not JSON"},
        {R"({"format": "something else", "version": 1, "chip": "FLZ710", "registers": []})", "not a snapshot"},
        {R"({"format": "flz7xx-ctl snapshot", "version": 2, "chip": "FLZ710", "registers": []})", "version 2"},
        {R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "FLZ799", "registers": []})", "unknown chip"},
        {R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "FLZ710"})", "\"registers\" must be a list"},
        {R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "FLZ710", "registers": []})", "it holds no registers"},
        {R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "FLZ710", "device_id": 24,
             "registers": [{"register": "OUTMOD", "byte": 164}]})", "device_id 0x18 is not the FLZ710's (0x22)"},
        {R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "FLZ710", "device_id": 300,
             "registers": [{"register": "OUTMOD", "byte": 164}]})", "device_id must be a whole number from 0 to 255"},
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
        const SnapshotRead read = Snapshot::from_json(QByteArray(c.json), QStringLiteral("bad.json"));
        EXPECT_FALSE(read);
        // Every refusal begins with the word snapshot, the file name passed in and a colon, so the
        // message names the file it is about.
        EXPECT_TRUE(read.error.startsWith(QLatin1String("snapshot bad.json: "))) << read.error.toStdString();
        EXPECT_TRUE(read.error.contains(QLatin1String(c.expected))) << read.error.toStdString();
    }
    // Loading a file that does not exist also fails, and the message carries the path.
    const SnapshotRead missing = Snapshot::load(QStringLiteral("/nonexistent/snap.json"));
    EXPECT_FALSE(missing);
    EXPECT_TRUE(missing.error.contains(QLatin1String("/nonexistent/snap.json"))) << missing.error.toStdString();
}

TEST(Snapshot, SettingsOutsideTheirAllowedValuesAreNotSent)
{
    struct Case {
        const char* chip;
        const char* registers;
        const char* refusal;  // empty: sendable
    };
    // Worked bytes: CURSET 203 is 0xCB, so I_FL is 203 >> 3 = 25, one above its top. FLZ715 OUTMOD
    // 181 is 0xB5, which gives MOD 1, the code its list skips. FLZ720 OUTMOD 191 is 0xBF, which
    // gives LED_MOD 7.
    const Case cases[] = {
        {"FLZ710", R"([{"register": "CURSET", "byte": 199}])", ""},  // I_FL 24, I_TOR 7
        {"FLZ710", R"([{"register": "CURSET", "byte": 203}])", "CURSET I_FL is 25, outside its allowed values 0 to 24"},
        {"FLZ710", R"([{"register": "VRTIM", "byte": 63}])", "VRTIM IO1_CFG is 3, outside its allowed values 0 to 2"},
        {"FLZ715", R"([{"register": "OUTMOD", "byte": 181}])", "OUTMOD MOD is 1, outside its allowed values 0, 2, 3"},
        {"FLZ720", R"([{"register": "OUTMOD", "byte": 191}])", "OUTMOD LED_MOD is 7, outside its allowed values 0 to 6"},
        // Readings may hold anything the chip reports.
        {"FLZ710", R"([{"register": "FLT_INF", "byte": 255}, {"register": "AD_ADC", "byte": 125}])", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registers);
        const Snapshot s = parsed(hand_written(c.chip, c.registers));
        // unsendable gives the reason a snapshot may not be sent, or nothing when every setting
        // holds an allowed value.
        const std::optional<QString> why = s.unsendable(QStringLiteral("s.json"));
        // An empty refusal text marks a case that must be sendable.
        if (*c.refusal == '\0') {
            EXPECT_FALSE(why) << why.value_or(QString()).toStdString();
            continue;
        }
        ASSERT_TRUE(why);
        // The whole reason is compared, prefixed with the file name passed to unsendable, like the
        // read errors.
        EXPECT_EQ(*why, QStringLiteral("snapshot s.json: ") + QLatin1String(c.refusal));
    }
}

TEST(SnapshotDiff, SettingsAreComparedAndReadingsOnlyWhenAskedFor)
{
    // AD_ADC 37 is 0x25: ADC_EN 1 in bits 1:0, ADC_VAL 9 in bits 5:2, FL_VB_LO 0 in bit 6, and bit
    // 7 lies outside any field. The cases change one part at a time: 38 moves ADC_EN to 2, 105
    // (0x69) gives ADC_VAL 10 with FL_VB_LO 1, and 165 sets bit 7.
    const char* base = R"([{"register": "OUTMOD", "byte": 164}, {"register": "FLT_INF", "byte": 0},
                           {"register": "AD_ADC", "byte": 37}, {"register": "LOBAT_EN", "byte": 208}])";
    struct Case {
        const char* name;
        const char* other;
        QStringList settings;  // the texts of a settings comparison
        QStringList all;       // and of a comparison of everything
    };
    // settings lists what a Settings comparison reports and all what an All comparison reports.
    // Readings such as fault flags, the ADC result and the reported low-battery current appear
    // only in the latter. Within a register, changes are listed highest bit first.
    const std::vector<Case> cases = {
        {"the same", base, {}, {}},
        {"a fault flag",
         R"([{"register": "OUTMOD", "byte": 164}, {"register": "FLT_INF", "byte": 16},
             {"register": "AD_ADC", "byte": 37}, {"register": "LOBAT_EN", "byte": 208}])",
         {},
         {QStringLiteral("FLT_INF.FL_TO  0 -> 1")}},
        {"an ADC result and the low-battery flag",
         R"([{"register": "OUTMOD", "byte": 164}, {"register": "FLT_INF", "byte": 0},
             {"register": "AD_ADC", "byte": 105}, {"register": "LOBAT_EN", "byte": 208}])",
         {},
         {QStringLiteral("AD_ADC.FL_VB_LO  0 -> 1"), QStringLiteral("AD_ADC.ADC_VAL  9 -> 10")}},
        {"the low-battery current the chip reports",
         R"([{"register": "OUTMOD", "byte": 164}, {"register": "FLT_INF", "byte": 0},
             {"register": "AD_ADC", "byte": 37}, {"register": "LOBAT_EN", "byte": 200}])",
         {},
         {QStringLiteral("LOBAT_EN.I_VB_LO  10 -> 9")}},
        {"the ADC source",
         R"([{"register": "OUTMOD", "byte": 164}, {"register": "FLT_INF", "byte": 0},
             {"register": "AD_ADC", "byte": 38}, {"register": "LOBAT_EN", "byte": 208}])",
         {QStringLiteral("AD_ADC.ADC_EN  1 -> 2")},
         {QStringLiteral("AD_ADC.ADC_EN  1 -> 2")}},
        {"a bit outside any field",
         R"([{"register": "OUTMOD", "byte": 164}, {"register": "FLT_INF", "byte": 0},
             {"register": "AD_ADC", "byte": 165}, {"register": "LOBAT_EN", "byte": 208}])",
         {},
         {QStringLiteral("AD_ADC byte  0x25 -> 0xa5 (bits outside its fields)")}},
        {"a register of readings only on one side",
         R"([{"register": "OUTMOD", "byte": 164}, {"register": "AD_ADC", "byte": 37}, {"register": "LOBAT_EN", "byte": 208}])",
         {},
         {QStringLiteral("FLT_INF only in a.json")}},
        {"a register of settings on one side",
         R"([{"register": "FLT_INF", "byte": 0}, {"register": "AD_ADC", "byte": 37}, {"register": "LOBAT_EN", "byte": 208}])",
         {QStringLiteral("OUTMOD only in a.json")},
         {QStringLiteral("OUTMOD only in a.json")}},
    };
    // a is read once and compared with each other side in both scopes, under the names a.json and
    // b.json.
    const Snapshot a = parsed(hand_written("FLZ710", base));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Snapshot b = parsed(hand_written("FLZ710", c.other));
        for (const auto& [scope, expected] : {std::make_pair(DiffScope::Settings, c.settings), std::make_pair(DiffScope::All, c.all)}) {
            const SnapshotDiff diff = diff_snapshots(a, b, QStringLiteral("a.json"), QStringLiteral("b.json"), scope);
            EXPECT_TRUE(diff.error.isEmpty());
            QStringList texts;
            for (const SnapshotDifference& d : diff.differences)
                texts << d.text;
            // Each case is checked twice, so the scope is printed with a mismatch.
            EXPECT_EQ(texts, expected) << (scope == DiffScope::All ? "all" : "settings");
        }
    }
    // Snapshots of two chips are not compared field by field: the result has no differences and an
    // error naming both chips.
    const Snapshot other = parsed(hand_written("FLZ720", R"([{"register": "OUTMOD", "byte": 184}])"));
    const SnapshotDiff two_chips = diff_snapshots(a, other, QStringLiteral("a.json"), QStringLiteral("c.json"), DiffScope::All);
    EXPECT_TRUE(two_chips.differences.empty());
    EXPECT_TRUE(two_chips.error.contains(QLatin1String("FLZ710")) && two_chips.error.contains(QLatin1String("FLZ720")))
        << two_chips.error.toStdString();
}

TEST(OrderedJson, ScalarsAreEscapedAndEmptyContainersClosed)
{
    OrderedJson object = OrderedJson::object();
    object.add(QStringLiteral("b"), QStringLiteral("quote \" and \\ back"))
        .add(QStringLiteral("a"), 1.5)
        .add(QStringLiteral("none"), QJsonValue())
        .add(QStringLiteral("list"), OrderedJson::array())
        .add(QStringLiteral("flag"), true);
    // Members keep the order they were added in, b before a. Quote and backslash are escaped, an
    // empty QJsonValue is written as null, an empty array as [], and compact output has no spaces.
    EXPECT_EQ(object.compact(), QByteArray(R"({"b":"quote \" and \\ back","a":1.5,"none":null,"list":[],"flag":true})"));
    // The indented text must parse back to the same values.
    const QJsonObject back = QJsonDocument::fromJson(object.indented()).object();
    EXPECT_EQ(back.value(QStringLiteral("b")).toString(), QLatin1String("quote \" and \\ back"));
    EXPECT_TRUE(back.value(QStringLiteral("list")).isArray());
}
