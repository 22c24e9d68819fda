#pragma once
// The command and response codes of every register transaction, one table for the lookups and
// the decoder's dispatch.

#include <QString>

#include <array>
#include <optional>

struct Command_Entry {
    const char* command_name;
    int command_code;
    const char* response_name;
    int response_code;
};

// The answer of a lookup: a code, or the text "Invalid Command"/"Invalid Response" in its place.
// An invalid result has no code to send and compares unequal to every received code.
class Code_Lookup {
public:
    static Code_Lookup found(int code) { return Code_Lookup(code, QString::number(code)); }
    static Code_Lookup invalid(const QString& text) { return Code_Lookup(std::nullopt, text); }

    bool is_valid() const { return code_.has_value(); }
    // Asking an invalid result for its code is a programming error: it throws std::logic_error.
    int code() const;
    // The code in decimal, or the invalid text.
    QString text() const { return text_; }

    friend bool operator==(const Code_Lookup& lookup, int received) { return lookup.code_ == received; }
    friend bool operator==(int received, const Code_Lookup& lookup) { return lookup == received; }
    friend bool operator!=(const Code_Lookup& lookup, int received) { return !(lookup == received); }
    friend bool operator!=(int received, const Code_Lookup& lookup) { return !(lookup == received); }

private:
    Code_Lookup(std::optional<int> code, QString text) : code_(code), text_(std::move(text)) {}

    std::optional<int> code_;
    QString text_;
};

namespace Command_Table {
constexpr int COUNT = 39;
const std::array<Command_Entry, COUNT>& entries();
// RegisterClass::FLZ7XX_MOD_COMMAND and FLZ7XX_MOD_RESPONSE answer through these.
Code_Lookup command_code(const QString& command);
Code_Lookup response_code(const QString& response);
// The code answers one of the table's commands.
bool is_response_code(int code);
// "FLZ710_MOD_OUTMOD" for a command code, "FLZ710_MOD_OUTMOD_RSP" for a response code, empty
// for a code of neither.
QString code_name(int code);
}  // namespace Command_Table
