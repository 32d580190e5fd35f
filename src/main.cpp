#include "driver.hpp"

int main() {
    return run_executable().exit_status;
}
