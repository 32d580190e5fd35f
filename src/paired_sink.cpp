/*
 * Lets one run feed two sinks: each call goes to the first with the caller's stream, then to the
 * second with the stream kept in pairing. pair_season_sinks must fill pairing before the returned
 * sink is used, and a later call redirects that same sink.
 */
#include "paired_sink.hpp"

namespace {

// A writer is a table of plain functions, so the pairing they share lives
// here; the run is single-threaded and ranks one season at a time.
struct Pairing {
    const SeasonSink* first = nullptr;
    const SeasonSink* second = nullptr;
    std::FILE* other = nullptr;
};

Pairing pairing;

void begin_both(std::FILE* out, const Rules& rules, const SeasonTable& season) {
    pairing.first->begin(out, rules, season);
    pairing.second->begin(pairing.other, rules, season);
}

void course_both(std::FILE* out, EntrantTable& table, const SeasonTable& season, int16_t course,
                 const RankOrder& order) {
    // table is not const, so the second sink sees any change the first makes to it.
    pairing.first->course(out, table, season, course, order);
    pairing.second->course(pairing.other, table, season, course, order);
}

void total_both(std::FILE* out, const EntrantTable& table, const SeasonTable& season,
                const RankOrder& order) {
    pairing.first->total(out, table, season, order);
    pairing.second->total(pairing.other, table, season, order);
}

void end_both(std::FILE* out, const SeasonOutcome& outcome) {
    pairing.first->end(out, outcome);
    pairing.second->end(pairing.other, outcome);
}

void category_both(std::FILE* out, const CategoryStandings& standings) {
    // Only category may be null in a sink; the other four are called unchecked.
    if (pairing.first->category != nullptr) pairing.first->category(out, standings);
    if (pairing.second->category != nullptr) pairing.second->category(pairing.other, standings);
}

const SeasonSink PAIRED_SINK = {begin_both, course_both, total_both, end_both, category_both};

}  // namespace

const SeasonSink& pair_season_sinks(const SeasonSink& first, const SeasonSink& second,
                                    std::FILE* other) {
    // Keeps addresses only, so both sinks and other must last until the final call.
    pairing = {&first, &second, other};
    return PAIRED_SINK;
}
