/*
 * Sends the register model's frames through the system module and reports each outcome twice, once
 * as a status text and once as a signal with the command and data. Writes go through load_register
 * under the shared lock and reads through read_register without it. PWM frames go through
 * send_pwm, which takes its two data bytes from the members that the command description names.
 * load_layout and write_logged add packing and a debug line in front of a write.
 */
#include "RegisterClass.h"

#include "RegisterMaps.h"

// The model holds only a reference to the system module, so the system has to outlive it.
RegisterClass::RegisterClass(FLZ7XXSystem& sys_mod, QObject* parent)
    : QObject(parent), FLZ7XX_System(sys_mod)
{
}

QString RegisterClass::hex(int value)
{
    // Widen first so that the most negative int still has a magnitude.
    const long long v = value;
    return (v < 0 ? QStringLiteral("-0x") : QStringLiteral("0x")) + QString::number(v < 0 ? -v : v, 16);
}

int RegisterClass::setBit(int data, int position, int length)
{
    // The 64-bit shift keeps a length of 31 defined, and a length of 0 or less gives mask 0. For
    // setBit(0xB8, 4, 4), 0xB8 >> 4 is 0xB, and masking with 0xF gives 11.
    const int mask = length <= 0 ? 0 : static_cast<int>((1LL << length) - 1);
    return (data >> position) & mask;
}

void RegisterClass::load_register(int current_command, int current_reg, const QString& success_msg,
                                  const QString& fail_msg)
{
    bool sent = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        // The frame is the command code, LENGTH, WRITE as D0 and the register byte as D1.
        sent = FLZ7XX_System.system_module().SYS_MOD_Register(current_command, LENGTH, WRITE, current_reg);
        emit statusUpdated(sent ? success_msg : fail_msg);
    }
    // Outside the lock: whoever listens may send in turn.
    emit registerWritten(current_command, current_reg, sent);
}

void RegisterClass::read_register(int current_command, const QString& success_msg, const QString& fail_msg)
{
    // A read request is the code, LENGTH, READ as D0 and DONTCARE as D1. The answer arrives later
    // through UpdateRegisterTable.
    const bool sent = FLZ7XX_System.system_module().SYS_MOD_Register(current_command, LENGTH, READ, DONTCARE);
    emit statusUpdated(sent ? success_msg : fail_msg);
    emit registerReadRequested(current_command, sent);
}

void RegisterClass::write_logged(int command, int value, const QString& log_title, const QString& mnemonic)
{
    emit updateLogs(QStringLiteral("DEBUG"), log_title + hex(value));
    load_register(command, value, mnemonic + QStringLiteral(" Updated"),
                  QStringLiteral("Loading ") + mnemonic + QStringLiteral(" failed.."));
}

void RegisterClass::load_layout(const RegisterLayout& layout)
{
    // The byte is stored as the register's shadow before the send, so the shadow holds the
    // requested value even when the send fails.
    const int byte = RegisterMaps::pack(layout, *this);
    this->*layout.reg = byte;
    write_logged(layout.code, byte,
                 QLatin1String(layout.log_title), QLatin1String(layout.mnemonic));
}

void RegisterClass::read_request(const ReadRequest& request)
{
    emit updateLogs(QStringLiteral("DEBUG"), QLatin1String(request.log_text));
    read_register(request.code, QLatin1String(request.success),
                  QLatin1String(request.fail));
}

void RegisterClass::load_control_line(const ControlLine& line)
{
    write_logged(line.code, this->*line.value,
                 QLatin1String(line.log_title), QLatin1String(line.mnemonic));
}

bool RegisterClass::send_pwm(const PwmCommand& pwm)
{
    emit updateLogs(QStringLiteral("DEBUG"), QLatin1String(pwm.log_title) + hex(FLZ720_PWM_EN));
    // The enable command names no d0 member, so its frame is 0 followed by the enable level. The
    // GPIO2 and strobe commands send frequency, then duty code.
    const int first = pwm.d0 ? this->*pwm.d0 : 0;
    const int second = this->*pwm.d1;
    const bool sent = FLZ7XX_System.system_module().SYS_MOD_Register(pwm.code, LENGTH, first, second);
    emit statusUpdated(sent ? QStringLiteral("PWM Updated") : QStringLiteral("Setting PWM failed.."));
    emit pwmSent(pwm.code, first, second, sent);
    return sent;
}
