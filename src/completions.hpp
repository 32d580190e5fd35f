// The shells' completion scripts, written from the command line's option
// table: every option, the values each one offers, folders for the operand.
#ifndef ROVARANK_COMPLETIONS_HPP
#define ROVARANK_COMPLETIONS_HPP

#include <cstdio>

#include "options.hpp"

/// Writes the completion script that script names (bash's, zsh's or
/// fish's; nothing for Generated::nothing) to out through the report
/// stream, with LF line ends on every system; write failures are kept for
/// finish_report.
void write_completion_script(std::FILE* out, Generated script);

#endif
