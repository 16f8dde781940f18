/*
 * Thin wrappers over getenv and setenv, which turn a missing variable into false or empty text.
 */
#include "environment.h"

#include <cstdlib>

namespace r57::platform {

bool isEnvironmentSet(const char *name) {
    const char *value = std::getenv(name); // NOLINT(concurrency-mt-unsafe)
    return value != nullptr && *value != '\0';
}

std::string environmentText(const char *name) {
    const char *value = std::getenv(name); // NOLINT(concurrency-mt-unsafe)
    // An unset variable and an empty one both give empty text.
    return value != nullptr ? value : "";
}

bool setEnvironment(const char *name, const std::string &value) {
    // The overwrite flag 1 replaces an existing value.
    return ::setenv(name, value.c_str(), 1) == 0; // NOLINT(concurrency-mt-unsafe)
}

} // namespace r57::platform
