// Behaves as the program's entry does: a second start ends at once with 0.
#include "platform/system/single_instance.h"

#include <cstdio>
#include <unistd.h>

int main() {
    const auto instance = r57::platform::claimSingleInstance();
    if (!instance) {
        (void)std::puts("second");
        return 0;
    }
    (void)std::puts("first");
    (void)std::fflush(stdout);
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}
