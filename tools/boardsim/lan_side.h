#pragma once
// The board on the LAN: answers the discovery probe on UDP 6010 (to port 6011
// of the sender), takes commands on TCP 60000 of its address, and pushes
// captured images back to the PC. start and stop run on the main thread;
// one service thread polls every socket, with short time limits on each
// connection so that no peer can hold it.
#include "board_side.h"
#include "board_state.h"
#include "image_sender.h"
#include "logger.h"
#include "unique_fd.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <netinet/in.h>
#include <set>
#include <thread>
#include <vector>

namespace r57::boardsim {

struct LanSettings {
    in_addr address{};
    // Also answer broadcast probes (binds a shared wildcard socket on 6010).
    bool broadcast = true;
};

class LanSide final : public BoardSide {
public:
    LanSide(LanSettings settings, BoardState &state, const Logger &log,
            std::shared_ptr<const std::vector<std::uint8_t>> image);
    ~LanSide() override;

    std::string start() override;
    void stop() override;
    bool failed() const override { return m_failed.load(); }

private:
    struct Connection;

    void run();
    void serveDatagrams(int fd, bool wildcard);
    void acceptConnections();
    void serveConnection(Connection &connection);
    void answer(Connection &connection);

    LanSettings m_settings;
    BoardState &m_state;
    const Logger &m_log;
    ImageSender m_sender;
    UniqueFd m_wake;     // eventfd that ends the service loop
    UniqueFd m_udpOwn;   // probes to the board's own address; also sends answers
    UniqueFd m_udpAny;   // broadcast probes
    UniqueFd m_listener; // TCP commands
    std::set<std::uint32_t> m_broadcastAddresses; // network byte order
    std::list<Connection> m_connections;
    std::thread m_thread;
    std::atomic<bool> m_failed{false};
    bool m_stopped = false; // main thread only
};

} // namespace r57::boardsim
