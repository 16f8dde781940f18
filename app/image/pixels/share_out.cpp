/*
 * Hands out pieces from a shared atomic counter, so each worker (the caller as worker 0 plus
 * helper threads) claims the next unclaimed index until the count runs out. Only the first
 * exception is kept, and it is rethrown after every helper has joined.
 */
#include "image/pixels/share_out.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace r57::image {

void shareOut(int pieces, int workers, const std::function<void(int piece, int worker)> &work) {
    std::atomic<int> next{0};
    std::mutex failedLock;
    std::exception_ptr failed;
    const auto run = [&](int worker) {
        try {
            for (int piece = next.fetch_add(1); piece < pieces; piece = next.fetch_add(1))
                work(piece, worker);
        } catch (...) {
            // Pushing the counter to the end makes every other worker's next fetch_add land past
            // `pieces`, so each stops after the piece it is working on.
            next.store(pieces); // no more pieces for anyone
            const std::lock_guard<std::mutex> lock(failedLock);
            if (!failed)
                failed = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(static_cast<std::size_t>(workers > 1 ? workers - 1 : 0));
        // No more helpers are started than there are pieces.
        for (int worker = 1; worker < workers && worker < pieces; ++worker)
            helpers.emplace_back(run, worker);
    } catch (const std::system_error &) {
        // No more threads: the ones running share the rest.
    }
    run(0);
    for (std::thread &helper : helpers)
        helper.join();
    if (failed)
        std::rethrow_exception(failed);
}

} // namespace r57::image
