// One run written two ways: a writer of the results with rules that hands
// every table to two writers, each on its own stream, so that the page
// gets the data and the text report from one ranking of the season.
#ifndef ROVARANK_PAIRED_SINK_HPP
#define ROVARANK_PAIRED_SINK_HPP

#include <cstdio>

#include "season.hpp"

/// Returns a writer that hands each call to first on the stream it is
/// given and then to second on other; one pairing stands at a time (a
/// later call replaces the writers and the stream of an earlier one); it
/// cannot fail.
const SeasonSink& pair_season_sinks(const SeasonSink& first, const SeasonSink& second,
                                    std::FILE* other);

#endif
