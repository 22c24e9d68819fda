// The decoder of the board's answers: checks, success line, and the update of the members that
// a decoded response carries.

#include "RegisterClass.h"
#include "RegisterMaps.h"

#include <cstdio>
#include <stdexcept>

namespace {
bool is_response_code(int code)
{
    for (const Command_Entry& entry : Command_Table::entries())
        if (entry.response_code == code)
            return true;
    return false;
}
}  // namespace

void RegisterClass::decode_fields(const Register_Layout& layout, int value)
{
    this->*layout.reg = value;
    for (const Field_Layout& f : layout.fields) {
        if (!f.member)
            break;
        if (f.use != Field_Use::Written)
            this->*f.member = setBit(value, f.position, f.length);
    }
}

QString RegisterClass::UpdateRegisterTable()
{
    const FP_Record record = Response_Record;
    if (record.fields.size() != 4) {
        emit updateLogs(QStringLiteral("ERROR"), QStringLiteral("DATA INCOMPLETE"));
        return QString();
    }
    try {
        // Judge the record by the CRC of its own frame; a newer chunk says nothing about it.
        const bool crc_ok = record.crc ? System_Mod::SYS_MOD_CRC_Matched(record)
                                       : FLZ7XX_System.system_module().SYS_MOD_CRC_Matched();
        if (!crc_ok) {
            emit updateLogs(QStringLiteral("ERROR"), QStringLiteral("CRC Mismatched"));
            std::puts("CRC Mismatched");
            std::fflush(stdout);
            return QString();
        }

        const int code = record.fields.at(0);
        const int value = record.fields.at(3);
        if (record.fields.at(1) == 2 && record.fields.at(2) == 0)
            emit updateLogs(QStringLiteral("INFO"), QStringLiteral("RESPONSE: Success"));
        else
            emit updateLogs(QStringLiteral("ERROR"), QStringLiteral("RESPONSE: Fail"));

        // A failed answer is still decoded: the board's byte is the best knowledge there is.
        QString kind;
        for (const Decoded_Response& response : Register_Maps::decoded_responses()) {
            if (FLZ7XX_MOD_RESPONSE(QLatin1String(response.response)) != code)
                continue;
            decode_fields(*response.layout, value);
            if (response.log_prefix)
                emit updateLogs(QStringLiteral("INFO"),
                                QLatin1String(response.log_prefix) + hex(this->*response.layout->reg));
            kind = QLatin1String(response.kind);
            break;
        }
        if (is_response_code(code))
            emit registerRead(code, record.fields.at(2), value);
        return kind;
    } catch (const std::out_of_range& error) {
        std::printf("Index Error %s\n", error.what());
        std::fflush(stdout);
    }
    return QString();
}
