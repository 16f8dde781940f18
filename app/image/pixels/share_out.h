#pragma once
// Independent pieces of work shared out between the calling thread and
// helper threads, each taking the next piece when it finishes one.
// `work(piece, worker)` runs once for every piece in [0, pieces); worker 0
// is the calling thread, so per-worker buffers and progress on the caller
// are easy. A helper that cannot be started leaves its share to the others.
// An exception in any worker stops the handing out and is rethrown here
// once every helper has ended.
#include <functional>

namespace r57::image {

void shareOut(int pieces, int workers, const std::function<void(int piece, int worker)> &work);

} // namespace r57::image
