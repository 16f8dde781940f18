/* boardlink: all LAN traffic with the capture whiteboard.
 *
 * Every operation is complete in itself: it opens its own sockets, does one
 * exchange with one board, closes everything and returns. Operations keep
 * their data on the stack and may run on several threads at once; the only
 * process-wide state is the list of running receptions that
 * cmdAbortBoardCaptureReceive works on, and the fact that discoveries (which
 * all use UDP port 6011) run one at a time within a process.
 *
 * Results: 0 success; -1 the board did not respond (TCP connect failed, or
 * no board answered the presence probe); -3 socket layer, resource, file or
 * reception failure. Null output pointers are skipped; other pointer
 * arguments must point to enough room (see the capacities below).
 *
 * Command operations (type, status, info, show password, feed, cancel,
 * capture) connect from the given local port on any interface to the
 * board's TCP port 60000. A local port outside 0..65535 means 60001; 0 lets
 * the system pick; a port that cannot be bound is traced ("bind error.")
 * and the system picks one. The board address must be a dotted IPv4 address
 * ("192.168.0.10"); other text fails with -1. Connecting gives up after
 * BOARDLINK_CONNECT_TIMEOUT_MS. The reply is awaited until the bytes the
 * operation reads have arrived, the board closes, or
 * BOARDLINK_REPLY_TIMEOUT_MS pass; bytes that did not arrive read as zero,
 * so a board that accepts but never answers gives result 0 with all-zero
 * outputs (state 0, progress 0, acknowledge 0, no model name). Callers that
 * must tell a silent board from one that answered zeros test presence first
 * with cmdGetBoardExistance_C. Command connections are closed with a reset,
 * so the same local port can be used again at once for the same board.
 *
 * Trace: diagnostic lines go to standard output with printf formatting.
 * Set BOARDLINK_TRACE=0 in the environment to switch them off (read at the
 * start of every call).
 */
#pragma once

#if defined(BOARDLINK_BUILDING)
#define BOARDLINK_API __attribute__((visibility("default")))
#else
#define BOARDLINK_API
#endif

#ifdef __cplusplus
#include <string>
extern "C" {
#endif

/* Buffer capacities callers must provide (text plus terminating NUL). */
#define BOARDLINK_LIST_CAPACITY 1601    /* 100 entries of "255.255.255.255;" */
#define BOARDLINK_MODEL_CAPACITY 18     /* 17 characters of model name */
#define BOARDLINK_FILE_NAME_CAPACITY 22 /* a made name: "20240105_143002-1.Jpg" */
/* A reception stops, and fails, once its file would pass this size: above
 * the largest image any caller can load (40 million pixels of 16-bit RGBA),
 * so only a peer that keeps sending meets it. */
#define BOARDLINK_MAX_IMAGE_BYTES (512LL * 1024 * 1024)

/* Time limits of a command operation, in milliseconds. */
#define BOARDLINK_CONNECT_TIMEOUT_MS 3000 /* TCP connect to the board */
#define BOARDLINK_REPLY_TIMEOUT_MS 3000   /* the whole reply wait */

/* ---- Character-array family ------------------------------------------ */

/* Broadcasts the discovery probe ("HELLODARO2011" to UDP 255.255.255.255
 * port 6010) and collects answers on UDP port 6011 until none came for
 * 1000 ms (at most 10 s, at most 100 answers).
 * Result: the number of answers (0..100), or -3 when no socket could be made.
 * When the result is > 0: list holds "a.b.c.d;" per answer in arrival order
 * (duplicates kept) with a NUL, and *length its length without the NUL; list
 * needs BOARDLINK_LIST_CAPACITY bytes. When 0 or -3: both untouched.
 * Blocks at least one second. When port 6011 is held by a discovery of
 * another process, binding it is retried for up to 3 s first. */
BOARDLINK_API int cmdGetBoardList_C(char *list, int *length);

/* Sends the probe to address (UDP port 6010; never as a broadcast) and waits
 * up to 2600 ms for the same text back on UDP port 6011 from that address.
 * Result: 0 the board answered; -1 no answer, or address is not a dotted
 * IPv4 unicast address; -3 no socket could be made. Port 6011 is waited
 * for as in cmdGetBoardList_C. */
BOARDLINK_API int cmdGetBoardExistance_C(const char *address);

/* Asks for the model name (up to 17 characters).
 * Result 0: when the board gave a name, model holds it with a NUL (needs
 * BOARDLINK_MODEL_CAPACITY bytes) and *length its length; with no name both
 * stay untouched. Result -1: not connected, both untouched. */
BOARDLINK_API int cmdGetBoardType_C(const char *address, int localPort, char *model, int *length);

/* Asks for the status. Result 0: *state (0..3: 0 finished or idle, 1 busy
 * with an operation, 2 see detail, 3 busy), *detail (0..15; with state 2:
 * 1 password wanted, 2 failure), *flag6, *flag7 (0 or 1) and *progress
 * (percent, signed) are written; all 0 when no reply came. Result -1: none
 * written. The password's low 8 bits are sent. */
BOARDLINK_API int cmdGetBoardStatus_C(const char *address, int localPort, int password, int *state,
                                      int *detail, int *flag6, int *flag7, int *progress);

/* Asks for the four information values (unsigned 16-bit each).
 * Result 0: all four written (0 when no reply came). Result -1: none. */
BOARDLINK_API int cmdGetBoardInfo_C(const char *address, int localPort, int password, int *value1,
                                    int *value2, int *value3, int *value4);

/* Makes the board show its password on its own display. 0 or -1. */
BOARDLINK_API int cmdMakeBoardShowPassword_C(const char *address, int localPort);

/* Scrolls the board's sheet. Result 0: *ack written (6 accepted, anything
 * else refused, 0 when no reply came). Result -1: *ack untouched. */
BOARDLINK_API int cmdMakeBoardFeed_C(const char *address, int localPort, int password, int *ack);

/* Cancels the board's running operation. 0 or -1. */
BOARDLINK_API int cmdMakeBoardCancel_C(const char *address, int localPort, int password);

/* Capture: sends the capture command, then receives the image exactly as
 * cmdMakeBoardCaptureReceive_C does, listening on the command connection's
 * local port (localPort, or the port the system picked when localPort was
 * taken) and accepting only a connection from address.
 * *ack is written (6 accepted) as soon as the command's reply is in, before
 * the reception starts and while this call still blocks, as one atomic
 * store with release order (read it with an atomic acquire load); the reception runs
 * whatever the acknowledge says, so a caller that sees a refusal abandons
 * the capture with cmdAbortBoardCaptureReceive(localPort).
 * fileName: the name to write in folder; when it is empty a name is made
 * from the local time and copied back (with a NUL) before the reception
 * starts, so fileName needs BOARDLINK_FILE_NAME_CAPACITY bytes.
 * folderCapacity and fileNameCapacity are accepted and not used.
 * Result: -1 when the command connection failed, or was aborted before it
 * was made (nothing else happens, *ack untouched); otherwise the
 * reception's result once it has ended: 0 the file is complete, -3 the
 * reception failed or was aborted. When -3 came from the file (it could not
 * be opened or written, or the stream passed BOARDLINK_MAX_IMAGE_BYTES),
 * errno holds the reason on return: ENOSPC for a full disk, EFBIG for the
 * size limit, EACCES, ...; after any other failure errno is 0. Blocks until the board has sent the
 * image and closed, or the reception is aborted: run it on a thread of its
 * own. */
BOARDLINK_API int cmdMakeBoardCapture_C(const char *address, int localPort, int password,
                                        const char *folder, int *folderCapacity, char *fileName,
                                        int *fileNameCapacity, int *ack);

/* Reception alone: waits 1000 ms (interruptible), listens on TCP listenPort
 * on any interface, accepts one connection from address (when address is a
 * dotted IPv4 address; connections from elsewhere are closed and the wait
 * goes on) and writes the stream, less its first 15 bytes, to folder +
 * fileName (no separator is added: folders end in "/"; an empty folder
 * means "./"). The file is created or cut to zero length. The stream ends
 * when the board closes its side; the call returns about one second later.
 * An empty fileName is replaced by a made name as for the capture, copied
 * back into fileName (BOARDLINK_FILE_NAME_CAPACITY bytes).
 * Result: 0 the board closed the stream and every byte reached the file;
 * -3 binding, listening, accepting, opening or writing the file, or
 * receiving failed, or the reception was aborted (the bytes received so far
 * stay in the file), with errno set as for cmdMakeBoardCapture_C when the
 * file was the cause. A stream that passes BOARDLINK_MAX_IMAGE_BYTES is
 * cut off. There is no time limit: a board that never connects,
 * or connects and never sends, keeps it waiting until it is aborted. */
BOARDLINK_API int cmdMakeBoardCaptureReceive_C(const char *address, int password,
                                               const char *folder, int *folderCapacity,
                                               char *fileName, int *fileNameCapacity,
                                               int listenPort);

/* Copies $PROGRAMDATA with its NUL into out; leaves out untouched when unset.
 * Always 0. */
BOARDLINK_API int cmdGetBoardEnv(char *out);

/* Abandons captures and receptions of this process on listenPort: every
 * cmdMakeBoardCapture(_C) called with that local port (or listening on it)
 * and every cmdMakeBoardCaptureReceive(_C) listening on it. Whatever step
 * they are in (sending the command, the 1000 ms wait, waiting for the
 * connection, receiving), they close their sockets and the file at once, and
 * listenPort can be listened on
 * again immediately; both return -3. Any thread, any time.
 * Returns the number of calls aborted (0 when none was running). An abort
 * is not remembered for calls that start later: a caller that starts the
 * capture on a thread and may abort before that thread has entered the
 * call repeats the abort (say every 100 ms) until the capture call has
 * returned, then joins the thread. */
BOARDLINK_API int cmdAbortBoardCaptureReceive(int listenPort);

#ifdef __cplusplus
} /* extern "C" */

/* ---- String-object family (C++ callers sharing this std::string) -------
 * The same operations as the _C family above, with these differences:
 * texts are assigned to the string objects (an empty result leaves them
 * untouched); cmdGetBoardList also traces every matching answer;
 * cmdGetBoardStatus leaves out the hexadecimal status trace line;
 * cmdMakeBoardFeed and cmdMakeBoardCapture give no acknowledge; the
 * receptions of cmdMakeBoardCapture and cmdMakeBoardCaptureReceive listen at
 * once without the 1000 ms wait, create the file before waiting for the
 * board, and trace less. */
extern "C" {
BOARDLINK_API int cmdGetBoardList(std::string *list);
BOARDLINK_API int cmdGetBoardExistance(std::string address);
BOARDLINK_API int cmdGetBoardType(std::string address, int localPort, std::string *model);
BOARDLINK_API int cmdGetBoardStatus(std::string address, int localPort, int password, int *state,
                                    int *detail, int *flag6, int *flag7, int *progress);
BOARDLINK_API int cmdGetBoardInfo(std::string address, int localPort, int password, int *value1,
                                  int *value2, int *value3, int *value4);
BOARDLINK_API int cmdMakeBoardShowPassword(std::string address, int localPort);
BOARDLINK_API int cmdMakeBoardFeed(std::string address, int localPort, int password);
BOARDLINK_API int cmdMakeBoardCancel(std::string address, int localPort, int password);
BOARDLINK_API int cmdMakeBoardCapture(std::string address, int localPort, int password,
                                      std::string folder, std::string *fileName);
BOARDLINK_API int cmdMakeBoardCaptureReceive(std::string address, int password, std::string folder,
                                             std::string *fileName, int listenPort);
}
#endif
