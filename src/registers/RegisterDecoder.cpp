// The decoder of the board's answers: checks, success line, and the update of the members that
// a decoded response carries.

#include "RegisterClass.h"
#include "RegisterMaps.h"

#include <cstdio>
#include <stdexcept>

void RegisterClass::decode_fields(const RegisterLayout& layout, int value)
{
    this->*layout.reg = value;
    for (const FieldLayout& f : layout.fields) {
        if (!f.member)
            break;
        if (f.use != FieldUse::Written)
            this->*f.member = setBit(value, f.position, f.length);
    }
}

AnswerKind RegisterClass::UpdateRegisterTable()
{
    const FP_Record record = Response_Record;
    if (record.fields.size() != 4) {
        emit updateLogs(QStringLiteral("ERROR"), QStringLiteral("DATA INCOMPLETE"));
        return AnswerKind::None;
    }
    try {
        // Judge the record by the CRC of its own frame; a newer chunk says nothing about it.
        const bool crc_ok = record.crc ? System_Mod::SYS_MOD_CRC_Matched(record)
                                       : FLZ7XX_System.system_module().SYS_MOD_CRC_Matched();
        if (!crc_ok) {
            emit updateLogs(QStringLiteral("ERROR"), QStringLiteral("CRC Mismatched"));
            std::puts("CRC Mismatched");
            std::fflush(stdout);
            return AnswerKind::None;
        }

        const int code = record.fields.at(0);
        const int value = record.fields.at(3);
        if (record.fields.at(1) == 2 && record.fields.at(2) == 0)
            emit updateLogs(QStringLiteral("INFO"), QStringLiteral("RESPONSE: Success"));
        else
            emit updateLogs(QStringLiteral("ERROR"), QStringLiteral("RESPONSE: Fail"));

        const bool known = CommandTable::is_response_code(code);
        // A failed answer is still decoded: the board's byte is the best knowledge there is.
        if (const DecodedResponse* response = RegisterMaps::decoded_response(code)) {
            decode_fields(*response->layout, value);
            if (response->log_prefix)
                emit updateLogs(QStringLiteral("INFO"),
                                QLatin1String(response->log_prefix) + hex(this->*response->layout->reg));
            emit registerRead(code, record.fields.at(2), value);
            return response->kind;
        }
        if (known)
            emit registerRead(code, record.fields.at(2), value);
    } catch (const std::out_of_range& error) {
        std::printf("Index Error %s\n", error.what());
        std::fflush(stdout);
    }
    return AnswerKind::None;
}
