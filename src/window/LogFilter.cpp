// The logs frame's level filter: all lines, info and above, or warnings and errors. The lines
// below the level chosen stay in the log, hidden, and Save log… writes them all.

#include "MainWindow.h"

#include "LogBox.h"
#include "PyStyledWidgets.h"

#include <spdlog/common.h>

namespace {

struct LevelChoice {
    const char* text;
    spdlog::level::level_enum lowest;
};
constexpr LevelChoice kLevelChoices[] = {
    {"All", spdlog::level::trace},
    {"Info and above", spdlog::level::info},
    {"Warnings and errors", spdlog::level::warn},
};

}  // namespace

void MainWindow::build_log_filter()
{
    LogFilterCbox = new PyCombobox(150, 35);
    LogFilterCbox->setObjectName(QStringLiteral("LogFilterCbox"));
    // As small as the header's buttons: the frame's title keeps its line.
    LogFilterCbox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    LogFilterCbox->setStyleSheet(LogFilterCbox->styleSheet() + QStringLiteral("QComboBox {font-size: 13px;}"));
    for (const LevelChoice& choice : kLevelChoices)
        LogFilterCbox->addItem(QString::fromLatin1(choice.text), static_cast<int>(choice.lowest));
    LogFilterCbox->setToolTip(QStringLiteral("Which lines the log shows; Save log… writes all of them"));
    LogFilterCbox->setAccessibleName(QStringLiteral("Log lines shown"));
    // Leftmost of the logs frame's header.
    LogsButtonRow->insertWidget(0, LogFilterCbox);
    connect(LogFilterCbox, &QComboBox::currentIndexChanged, this,
            [this](int index) { Main_Logs->set_shown_level(LogFilterCbox->itemData(index).toInt()); });
}
