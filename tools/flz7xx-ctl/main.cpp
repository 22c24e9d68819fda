// flz7xx-ctl: the FLZ7XX evaluation board from the command line.

#include "CommandLine.h"
#include "PlainEventLoop.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // Qt gets no arguments of ours to interpret.
    int qt_argc = 1;
    prefer_plain_event_loop();
    QCoreApplication app(qt_argc, argv);
    return run_command_line(argc, argv);
}
