#include "ranking.hpp"

namespace {

// A stable insertion sort of the entrant indices: each entrant stops behind
// the first earlier one that does not rank strictly after it, so equal keys
// keep their discovery order, as the shared ranks of the reports require.
template <typename RanksAfter>
void insertion_order(int16_t count, RankOrder& order, RanksAfter ranks_after) {
    for (int16_t i = 0; i < count; ++i) {
        int16_t j = static_cast<int16_t>(i - 1);
        while (j >= 0 && ranks_after(order[j], i)) {
            order[j + 1] = order[j];
            --j;
        }
        order[j + 1] = i;
    }
}

}  // namespace

void order_course(EntrantTable& table, RankOrder& order) {
    insertion_order(table.count, order, [&](int16_t a, int16_t b) {
        return table.records[a].total_ticks > table.records[b].total_ticks;
    });
    for (int16_t place = 0; place < table.count; ++place)
        table.points[order[place]] =
            static_cast<int16_t>(table.points[order[place]] + table.count - place);
}

void order_total(const EntrantTable& table, RankOrder& order) {
    insertion_order(table.count, order,
                    [&](int16_t a, int16_t b) { return table.points[a] < table.points[b]; });
}
