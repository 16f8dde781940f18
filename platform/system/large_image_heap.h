#pragma once
// Keeps the program's large image buffers in the heap once freed, so that the
// next warp or merge of the same size reuses them instead of paying the
// system's page faults on fresh memory every time (a 2400 x 1800 reshape
// spends most of its time there otherwise). Call once at start, before any
// thread starts. Does nothing where the C library has no such setting.
namespace r57::platform {

void keepLargeImageBuffersInHeap();

// The opposite, for a process that makes each large image once (r57cli):
// every buffer from 1 MB up is mapped on its own and given back to the system
// the moment it is freed, so freed images never add to the peak memory. Call
// once at start, before any thread starts.
void returnLargeImageBuffersAtOnce();

} // namespace r57::platform
