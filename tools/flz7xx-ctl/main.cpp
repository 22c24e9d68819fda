// flz7xx-ctl: the FLZ7XX evaluation board from the command line.

#include "CommandLine.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // Qt gets no arguments of ours to interpret.
    int qt_argc = 1;
    QCoreApplication app(qt_argc, argv);
    return run_command_line(argc, argv);
}
