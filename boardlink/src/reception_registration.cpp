#include "reception_registration.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace r57::boardlink {

struct ReceptionRegistration::Entry {
    std::vector<int> ports; // guarded by the registry mutex
    int wakeFd = -1;
    std::atomic<bool> aborted{false};
};

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<ReceptionRegistration::Entry *> entries;
};

Registry &registry() {
    static Registry instance;
    return instance;
}

} // namespace

ReceptionRegistration::ReceptionRegistration(int port) : m_entry(std::make_unique<Entry>()) {
    m_entry->ports.push_back(port);
    m_entry->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_entry->wakeFd < 0) {
        return;
    }
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    r.entries.push_back(m_entry.get());
}

ReceptionRegistration::~ReceptionRegistration() {
    if (m_entry->wakeFd < 0) {
        return;
    }
    {
        // Leave the list before closing, so an abort never writes to a
        // descriptor that was closed (or reused).
        Registry &r = registry();
        const std::lock_guard lock(r.mutex);
        std::erase(r.entries, m_entry.get());
    }
    ::close(m_entry->wakeFd);
}

bool ReceptionRegistration::valid() const {
    return m_entry->wakeFd >= 0;
}

void ReceptionRegistration::addPort(int port) {
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    m_entry->ports.push_back(port);
}

int ReceptionRegistration::wakeFd() const {
    return m_entry->wakeFd;
}

bool ReceptionRegistration::aborted() const {
    return m_entry->aborted.load();
}

int abortReceptions(int port) {
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    int count = 0;
    for (ReceptionRegistration::Entry *entry : r.entries) {
        if (std::find(entry->ports.begin(), entry->ports.end(), port) == entry->ports.end()) {
            continue;
        }
        entry->aborted.store(true);
        const uint64_t one = 1;
        // A full counter still leaves the descriptor readable, so the result
        // of the write does not matter.
        [[maybe_unused]] const ssize_t written = ::write(entry->wakeFd, &one, sizeof one);
        ++count;
    }
    return count;
}

} // namespace r57::boardlink
