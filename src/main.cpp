#include <cstdio>

#include "driver.hpp"
#include "report.hpp"

int main() {
    const int16_t result = run_rankings();
    const int16_t written = finish_report(stdout);
    return result == -1 || written == -1 ? 1 : 0;
}
