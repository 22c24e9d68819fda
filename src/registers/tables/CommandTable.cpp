#include "CommandTable.h"

#include <stdexcept>

using Command_Table::COMMANDS;


int Code_Lookup::code() const
{
    if (!code_)
        throw std::logic_error(("no code to send: " + text_).toStdString());
    return *code_;
}

const std::array<Command_Entry, Command_Table::COUNT>& Command_Table::entries() { return COMMANDS; }

Code_Lookup Command_Table::command_code(const QString& command)
{
    for (const Command_Entry& entry : COMMANDS)
        if (command == QLatin1String(entry.command_name))
            return Code_Lookup::found(entry.command_code);
    return Code_Lookup::invalid(QStringLiteral("Invalid Command"));
}

Code_Lookup Command_Table::response_code(const QString& response)
{
    for (const Command_Entry& entry : COMMANDS)
        if (response == QLatin1String(entry.response_name))
            return Code_Lookup::found(entry.response_code);
    return Code_Lookup::invalid(QStringLiteral("Invalid Response"));
}

bool Command_Table::is_response_code(int code)
{
    for (const Command_Entry& entry : COMMANDS)
        if (entry.response_code == code)
            return true;
    return false;
}

QString Command_Table::code_name(int code)
{
    for (const Command_Entry& entry : COMMANDS) {
        if (entry.command_code == code)
            return QLatin1String(entry.command_name);
        if (entry.response_code == code)
            return QLatin1String(entry.response_name);
    }
    return QString();
}
