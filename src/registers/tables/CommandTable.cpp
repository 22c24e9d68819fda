/*
 * Answers name-to-code and code-to-name questions by a linear scan of the constant COMMANDS table,
 * returning from the first entry that matches in table order.
 */
#include "CommandTable.h"

#include <stdexcept>

using CommandTable::COMMANDS;


int CodeLookup::code() const
{
    // An invalid lookup keeps its text, so the message reads "no code to send: Invalid Command" or
    // "no code to send: Invalid Response".
    if (!code_)
        throw std::logic_error(("no code to send: " + text_).toStdString());
    return *code_;
}

const std::array<CommandEntry, CommandTable::COUNT>& CommandTable::entries() { return COMMANDS; }

CodeLookup CommandTable::command_code(const QString& command)
{
    for (const CommandEntry& entry : COMMANDS)
        if (command == QLatin1String(entry.command_name))
            return CodeLookup::found(entry.command_code);
    return CodeLookup::invalid(QStringLiteral("Invalid Command"));
}

CodeLookup CommandTable::response_code(const QString& response)
{
    for (const CommandEntry& entry : COMMANDS)
        if (response == QLatin1String(entry.response_name))
            return CodeLookup::found(entry.response_code);
    return CodeLookup::invalid(QStringLiteral("Invalid Response"));
}

bool CommandTable::is_response_code(int code)
{
    for (const CommandEntry& entry : COMMANDS)
        if (entry.response_code == code)
            return true;
    return false;
}

QString CommandTable::code_name(int code)
{
    for (const CommandEntry& entry : COMMANDS) {
        // All codes in the table are distinct, so checking each entry's command code before its
        // response code cannot pick the wrong name: 71 gives "FLZ720_MOD_PWM_EN" and 72 gives
        // "FLZ720_MOD_PWM_EN_RSP".
        if (entry.command_code == code)
            return QLatin1String(entry.command_name);
        if (entry.response_code == code)
            return QLatin1String(entry.response_name);
    }
    return QString();
}
