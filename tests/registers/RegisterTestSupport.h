#pragma once
// Shared pieces of the register model tests: the one system facade, a recorder of the model's
// signals, frame helpers, and a fixture whose port is a pseudo-terminal.

#include "FLZ7XXSystem.h"
#include "Frame_Protocol_Parser.h"
#include "PtyPair.h"
#include "RegisterClass.h"
#include "UART_Class.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QObject>

#include <chrono>
#include <string>
#include <vector>

// One facade for the whole run, as in the console: a second one would replace the system module.
inline FLZ7XXSystem& test_system()
{
    static FLZ7XXSystem sys;
    return sys;
}

inline std::string text(const QString& s) { return s.toStdString(); }

// Collects log lines as "LEVEL|text" and status texts, in order.
struct Recorder {
    std::vector<std::string> logs;
    std::vector<std::string> statuses;

    explicit Recorder(RegisterClass& reg)
    {
        QObject::connect(&reg, &RegisterClass::updateLogs, [this](const QString& level, const QString& line) {
            logs.push_back(text(level) + "|" + text(line));
        });
        QObject::connect(&reg, &RegisterClass::statusUpdated,
                         [this](const QString& status) { statuses.push_back(text(status)); });
    }
    void clear()
    {
        logs.clear();
        statuses.clear();
    }
};

inline CrcPair crc_of(const RecordFields& fields)
{
    return Frame_Protocol_Parser::FP_CRC_16bit_to_8_bit(Frame_Protocol_Parser::crc16_mcrf4xx_gen(fields));
}

// The ten bytes of a frame, as readable hex for failure messages.
inline std::string frame_hex(const RecordFields& fields, CrcPair crc)
{
    QByteArray bytes;
    for (int v : {0xAF, 0xFF, fields[0], fields[1], fields[2], fields[3], 0xFF, 0xAF, crc[0], crc[1]})
        bytes.append(char(v));
    return bytes.toHex(' ').toStdString();
}
inline std::string frame_hex(int cmd, int d0, int d1) { return frame_hex({cmd, 2, d0, d1}, crc_of({cmd, 2, d0, d1})); }

inline FP_Record record_with_crc(const RecordFields& fields) { return FP_Record{fields, crc_of(fields)}; }

// A fresh model on the shared facade with its signals recorded.
class RegisterTest : public ::testing::Test {
protected:
    RegisterClass reg{test_system()};
    Recorder rec{reg};
};

// The port is the slave end of a pseudo-terminal; the test reads the frames at the master end.
class RegisterWireTest : public RegisterTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        UART_Class::Set_Open_Settle_Time_For_Tests(std::chrono::milliseconds(0));
        System_Mod& sys = test_system().system_module();
        sys.SYS_MOD_Settings({pty.slavePath(), "115200"});
        ASSERT_TRUE(sys.SYS_MOD_Open());
    }
    void TearDown() override { test_system().system_module().SYS_MOD_Close(); }

    // The next frame the board would see.
    std::string next_frame() { return pty.receive(Frame::SIZE).toHex(' ').toStdString(); }

    PtyPair pty;
};
