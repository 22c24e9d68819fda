// info: the chip and the board software's own version.

#include "BoardVersion.h"
#include "Commands.h"
#include "CtlError.h"
#include "RegisterNames.h"

int run_info(const Global_Options& options)
{
    Connected_Board board(options);
    const QString version = Board_Version::text(board.session().board_version());
    if (options.json) {
        Ordered_Json object = Ordered_Json::object();
        object.add(QStringLiteral("port"), board.session().port())
            .add(QStringLiteral("chip"), QLatin1String(board.chip().name))
            .add(QStringLiteral("device_id"), board.chip().devid)
            .add(QStringLiteral("board_software"), version);
        Output::json(object);
    } else {
        Output::line(QStringLiteral("chip:            %1").arg(Register_Names::chip_text(board.chip())));
        Output::line(QStringLiteral("board software:  %1").arg(version));
        Output::line(QStringLiteral("port:            %1").arg(board.session().port()));
    }
    return Exit_Code::OK;
}
