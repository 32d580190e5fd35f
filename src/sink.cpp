#include "sink.hpp"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "platform.hpp"

const int16_t HUNDREDTHS_BY_TICK[TICKS_PER_SECOND] = {0,  7,  14, 21, 29, 36, 43,
                                                      50, 57, 64, 71, 79, 86, 93};

namespace {

// The reason of the first failed write; later failures tend to repeat it.
int first_write_error = 0;

void note_failure() {
    if (first_write_error == 0) first_write_error = errno != 0 ? errno : EIO;
}

}  // namespace

void report_text(std::FILE* out, const char* text) {
    if (!write_report_stream(out, text, std::strlen(text))) note_failure();
}

void report_format(std::FILE* out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (!write_report_format(out, format, args)) note_failure();
    va_end(args);
}

int16_t shared_rank(RankState& state, int16_t position, int32_t value) {
    if (position == 0 || value != state.value) {
        state.rank = static_cast<int16_t>(position + 1);
        state.value = value;
    }
    return state.rank;
}

// No look-up by name: a file replaced or removed since it was read would
// pair one version's time with another's date, or with the previous
// course's.
void refresh_date(DirEntry& entry, char course_digit) {
    entry.name[std::strlen(entry.name) - 1] = course_digit;
}

int16_t hundredths_of_ticks(int8_t ticks) {
    if (ticks >= 0 && ticks < TICKS_PER_SECOND) return HUNDREDTHS_BY_TICK[ticks];
    int magnitude = (ticks < 0 ? -ticks : ticks) * 100;
    int rounded = (magnitude + TICKS_PER_SECOND / 2) / TICKS_PER_SECOND;
    return static_cast<int16_t>(ticks < 0 ? -rounded : rounded);
}

int16_t finish_report(std::FILE* out) {
    errno = 0;
    if (!flush_report_stream(out)) note_failure();
    const int error = first_write_error;
    first_write_error = 0;
    if (error == 0) return 0;
    write_message(stderr, "rovarank: write error: %s\n", std::strerror(error));
    return -1;
}
