#pragma once

// The process-wide list of running captures and receptions, so that another
// thread can abandon one by its port. A registration lives on the stack of
// the capture or reception call; abortReceptions may be called from any
// thread at any time.

#include <memory>

namespace r57::boardlink {

class ReceptionRegistration {
public:
    // Registers at once under port, so an abort issued from now on is kept
    // even before the reception listens.
    explicit ReceptionRegistration(int port);
    ~ReceptionRegistration();
    ReceptionRegistration(const ReceptionRegistration &) = delete;
    ReceptionRegistration &operator=(const ReceptionRegistration &) = delete;

    // False when no wake-up descriptor could be made.
    bool valid() const;
    // Also answer aborts for port (the port actually listened on).
    void addPort(int port);
    // Readable once aborted, and stays readable: every later wait ends too.
    int wakeFd() const;
    bool aborted() const;

    struct Entry;

private:
    std::unique_ptr<Entry> m_entry;
};

// Aborts every registration that answers to port; returns how many.
int abortReceptions(int port);

} // namespace r57::boardlink
