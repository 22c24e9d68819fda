#pragma once
// The register model: a shadow copy of every register field of the three chips, the packing of
// fields into register bytes, one frame per register transaction, and the decoder of answers.

#include "CommandTable.h"
#include "FLZ7XXSystem.h"
#include "Frame.h"
#include "RegisterMaps.h"
#include "RegisterValues.h"

#include <QObject>
#include <QString>

#include <mutex>

class RegisterClass : public QObject, public RegisterValues {
    Q_OBJECT

public:
    static constexpr int READ = 1;      // D0 of a register read request
    static constexpr int WRITE = 2;     // D0 of a register write
    static constexpr int LENGTH = 2;    // two data bytes follow in every frame sent
    static constexpr int DONTCARE = 0;  // D1 of a register read request

    // Serialises register writes only; reads and PWM sends do not take it.
    static inline std::mutex lock;

    explicit RegisterClass(FLZ7XXSystem& sys_mod, QObject* parent = nullptr);

    FLZ7XXSystem& FLZ7XX_System;

    // The record being decoded; a copy goes in and a copy comes out.
    FP_Record Response_Byte() const { return Response_Record; }
    void set_Response_Byte(const FP_Record& record) { Response_Record = record; }
    // A plain list carries no CRC: its check falls back to the newest chunk.
    void set_Response_Byte(const RecordFields& fields) { Response_Record = FP_Record{fields, std::nullopt}; }

    static CodeLookup FLZ7XX_MOD_COMMAND(const QString& command) { return CommandTable::command_code(command); }
    static CodeLookup FLZ7XX_MOD_RESPONSE(const QString& response) { return CommandTable::response_code(response); }

    // "0x" and lowercase digits without leading zeros: 0 is "0x0", 184 is "0xb8".
    static QString hex(int value);
    // Despite its name it extracts: (data >> position) & (length one-bits).
    static int setBit(int data, int position, int length);

    // Generic transactions. A value outside 0..255 throws from the send, with `lock` released.
    void load_register(int current_command, int current_reg, const QString& success_msg,
                       const QString& fail_msg);
    void read_register(int current_command, const QString& success_msg, const QString& fail_msg);

    // Control lines and identification.
    void load_CMD_TORCH();
    void load_CMD_STROBE();
    void load_CMD_TXMASK();
    void read_DEVID();

    // FLZ715
    void load_FLZ715_VRTIM();
    void load_FLZ715_CURSET();
    void load_FLZ715_OUTMOD();
    void load_FLZ715_FLT_INF();
    void load_FLZ715_INCON();
    void read_VRTIM();
    void read_CURSET();
    void read_OUTMOD();
    void read_FLT_INF();
    void read_INCON();

    // FLZ710
    void load_FLZ710_VRTIM();
    void load_FLZ710_CURSET();
    void load_FLZ710_OUTMOD();
    void load_FLZ710_INCON();
    void load_FLZ710_AD_MOD();
    void load_FLZ710_AD_ADC();
    void load_FLZ710_LOBAT_EN();
    void read_FLZ710_FLT_INF();
    void read_FLZ710_AD_ADC();
    void read_FLZ710_LOBAT_EN();

    // FLZ720
    void load_FLZ720_OUTMOD();
    void load_FLZ720_GPTIM();
    void load_FLZ720_AD_MOD();
    void load_FLZ720_LOBAT_EN();
    void load_FLZ720_LOBAT_CUR();
    void load_FLZ720_LED1_FL();
    void load_FLZ720_LED1_TX();
    void load_FLZ720_LED1_TA();
    void load_FLZ720_LED2_FL();
    void load_FLZ720_LED2_TX();
    void load_FLZ720_LED2_TA();
    void load_FLZ720_FLT_INF();
    void load_FLZ720_LED_EN();
    void read_FLZ720_FLT_INF();
    void read_FLZ720_LED1_RBCK();
    void read_FLZ720_LED2_RBCK();
    void read_FLZ720_LOBAT_EN();  // asks for LOBAT_CUR (43): the register the window displays

    // PWM, sent straight to the board without `lock`.
    void load_pwm_en();  // only while pwm_flag is clear; sets it once the frame went out
    void load_pwm_dis();
    void load_pwm_gpio2();
    void load_pwm_strobe();

    // Checks and decodes Response_Byte; returns what the answer is to the window, or
    // AnswerKind::None for a record that failed its checks or an answer only checked.
    AnswerKind UpdateRegisterTable();

    // The register's own load (its log line, texts and command), for callers that walk a chip's
    // registers by table instead of naming each load.
    void load_layout(const RegisterLayout& layout);

    bool pwm_flag = false;

signals:
    void statusUpdated(const QString& text);
    void updateLogs(const QString& level, const QString& text);
    // After every register write load_register sent, or failed to send.
    void registerWritten(int command, int value, bool sent);
    // For every answer the decoder accepted (its CRC right, its code a known response), whether
    // it reports success or not: status is D0, value D1.
    void registerRead(int response, int status, int value);

    // After every register read request read_register sent, or failed to send: with
    // registerWritten, every request whose answer is to come, in the order they went out.
    void registerReadRequested(int command, bool sent);
    // After every PWM frame send_pwm sent, or failed to send: its code and two data bytes.
    void pwmSent(int command, int first, int second, bool sent);

private:
    // The generic walks behind the named operations; their descriptions live in RegisterMaps.cpp.
    void read_request(const ReadRequest& request);
    void load_control_line(const ControlLine& line);
    bool send_pwm(const PwmCommand& pwm);
    void write_logged(int command, int value, const QString& log_title, const QString& mnemonic);
    void decode_fields(const RegisterLayout& layout, int value);

    FP_Record Response_Record;
};
