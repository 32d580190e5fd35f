// The program as a command: its arguments, the folder it works in, and the
// run they ask for.
#ifndef ROVARANK_COMMAND_LINE_HPP
#define ROVARANK_COMMAND_LINE_HPP

/// Runs the program on its command line (argv as main receives it): the
/// usage text, the version, or the season of the folder named (else the
/// current one) in the format asked for; returns the exit status: 0, 1 when
/// the run stopped or its output could not be written, USAGE_EXIT_STATUS
/// after a wrong command line or a folder that cannot be entered, its
/// reason on standard error.
int run_command_line(int argc, char** argv);

#endif
