#pragma once
// The controller board's own software version: the three version commands that ask for its
// major, feature and minor number, and the text the console shows for it, "1.2.0" or "unknown".

#include "CommandTable.h"

#include <QString>

#include <array>
#include <optional>

namespace BoardVersion {

using Parts = std::array<int, 3>;  // major, feature, minor

// The commands in the order of Parts; a name the table lacks gives 0, which no board answers.
inline std::array<int, 3> commands()
{
    static const std::array<int, 3> codes = [] {
        std::array<int, 3> found{};
        const char* const names[] = {"FLZ7XX_MOD_CMD_MAJOR_VERSION", "FLZ7XX_MOD_CMD_FEATURE_VERSION",
                                     "FLZ7XX_MOD_CMD_MINOR_VERSION"};
        for (std::size_t i = 0; i < found.size(); ++i) {
            const CodeLookup code = CommandTable::command_code(QLatin1String(names[i]));
            found[i] = code.is_valid() ? code.code() : 0;
        }
        return found;
    }();
    return codes;
}

inline QString unknown_text() { return QStringLiteral("unknown"); }

// "1.2.0", or "unknown" for a board that did not tell.
inline QString text(const std::optional<Parts>& parts)
{
    if (!parts)
        return unknown_text();
    return QStringLiteral("%1.%2.%3").arg((*parts)[0]).arg((*parts)[1]).arg((*parts)[2]);
}

}  // namespace BoardVersion
