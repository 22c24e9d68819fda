/*
 * Picks the serial port the tool will use. supported() returns the link layer's list of boards.
 * choose() settles on the user's explicit port or the single board in that list, and throws a
 * CtlError when the list gives no single answer.
 */
#include "BoardPorts.h"

#include "CtlError.h"
#include "System_Mod.h"

#include <QStringList>

std::vector<HardwarePort> BoardPorts::supported() { return Serial_Class::supported_boards(); }

QString BoardPorts::choose(const std::optional<QString>& explicit_port, const std::vector<HardwarePort>& found)
{
    if (explicit_port)
        return *explicit_port;
    if (found.size() == 1)
        return found.front().name;
    if (found.empty())
        throw CtlError(ExitCode::BOARD,
                        QStringLiteral("no controller board found (looked for hardware ids %1 and %2); "
                                       "name the port with --port PATH")
                            .arg(QLatin1String(System_Mod::ARDUINO_HWID), QLatin1String(System_Mod::MAKER_BOARD_HWID)));
    // With several boards, the error lists each one as name (hwid) and uses the usage exit code,
    // because the user must add --port. An empty list is a board error instead.
    QStringList names;
    for (const HardwarePort& port : found)
        names << port.name + QStringLiteral(" (") + port.hwid + QLatin1Char(')');
    throw CtlError(ExitCode::USAGE, QStringLiteral("%1 controller boards found: %2; choose one with --port PATH")
                                          .arg(found.size())
                                          .arg(names.join(QStringLiteral(", "))));
}
