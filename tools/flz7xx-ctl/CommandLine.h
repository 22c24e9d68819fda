#pragma once
// The command line: global options, the subcommands, and the exit codes in --help.

// Parses argv and runs the chosen subcommand; returns the process's exit code.
int run_command_line(int argc, char** argv);
