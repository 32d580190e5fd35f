#include "driver.hpp"

int main() {
    return run_program().exit_status;
}
