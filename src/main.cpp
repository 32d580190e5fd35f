#include <cstdio>

#include "driver.hpp"
#include "platform.hpp"
#include "report.hpp"

int main() {
    begin_console();
    const int16_t result = run_rankings();
    const int16_t written = finish_report(stdout);
    end_console();
    return result == -1 || written == -1 ? 1 : 0;
}
