// info: the chip and the board software's own version.

#include "BoardVersion.h"
#include "Commands.h"
#include "CtlError.h"
#include "RegisterNames.h"

int run_info(const GlobalOptions& options)
{
    // Opening the board also identifies it, so the chip is known before anything is printed.
    ConnectedBoard board(options);
    // The board version is asked for once and serves either form of output.
    const QString version = BoardVersion::text(board.session().board_version());
    // With --json one object holds the port, chip, device id and board version; otherwise three
    // aligned lines go out.
    if (options.json) {
        OrderedJson object = OrderedJson::object();
        object.add(QStringLiteral("port"), board.session().port())
            .add(QStringLiteral("chip"), QLatin1String(board.chip().name))
            .add(QStringLiteral("device_id"), board.chip().devid)
            .add(QStringLiteral("board_software"), version);
        Output::json(object);
    } else {
        Output::line(QStringLiteral("chip:            %1").arg(RegisterNames::chip_text(board.chip())));
        Output::line(QStringLiteral("board software:  %1").arg(version));
        Output::line(QStringLiteral("port:            %1").arg(board.session().port()));
    }
    return ExitCode::OK;
}
