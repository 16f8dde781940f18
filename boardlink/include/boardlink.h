/* boardlink: all LAN traffic with the capture whiteboard.
 *
 * Every operation is complete in itself: it opens its own sockets, does one
 * exchange with one board, closes everything and returns. Operations keep
 * their data on the stack and may run on several threads at once.
 *
 * Results: 0 success; -1 the board did not respond (TCP connect failed, or
 * no board answered the presence probe); -3 socket layer, resource, file or
 * reception failure. Pointer arguments must be valid; they are not tested.
 *
 * Trace lines go to standard output. Set BOARDLINK_TRACE=0 in the
 * environment to switch them off.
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
#define BOARDLINK_LIST_CAPACITY 1601  /* 100 entries of "255.255.255.255;" */
#define BOARDLINK_MODEL_CAPACITY 18   /* 17 characters of model name */

/* ---- Character-array family ------------------------------------------ */

BOARDLINK_API int cmdGetBoardList_C(char *list, int *length);
BOARDLINK_API int cmdGetBoardExistance_C(const char *address);
BOARDLINK_API int cmdGetBoardType_C(const char *address, int localPort, char *model, int *length);
BOARDLINK_API int cmdGetBoardStatus_C(const char *address, int localPort, int password, int *state,
                                      int *detail, int *flag6, int *flag7, int *progress);
BOARDLINK_API int cmdGetBoardInfo_C(const char *address, int localPort, int password, int *value1,
                                    int *value2, int *value3, int *value4);
BOARDLINK_API int cmdMakeBoardShowPassword_C(const char *address, int localPort);
BOARDLINK_API int cmdMakeBoardFeed_C(const char *address, int localPort, int password, int *ack);
BOARDLINK_API int cmdMakeBoardCancel_C(const char *address, int localPort, int password);
BOARDLINK_API int cmdMakeBoardCapture_C(const char *address, int localPort, int password,
                                        const char *folder, int *folderCapacity, char *fileName,
                                        int *fileNameCapacity, int *ack);
BOARDLINK_API int cmdMakeBoardCaptureReceive_C(const char *address, int password,
                                               const char *folder, int *folderCapacity,
                                               char *fileName, int *fileNameCapacity,
                                               int listenPort);

/* Copies $PROGRAMDATA with its NUL into out; leaves out untouched when unset. */
BOARDLINK_API int cmdGetBoardEnv(char *out);

/* Ends every reception of this process that is waiting for or receiving the
 * board's image on listenPort. The aborted reception closes its sockets and
 * file at once and returns -3, so the port can be listened on again
 * immediately. Returns the number of receptions aborted (0 when none). */
BOARDLINK_API int cmdAbortBoardCaptureReceive(int listenPort);

#ifdef __cplusplus
} /* extern "C" */

/* ---- String-object family (C++ callers sharing this std::string) ------- */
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
BOARDLINK_API int cmdMakeBoardCaptureReceive(std::string address, int password,
                                             std::string folder, std::string *fileName,
                                             int listenPort);
}
#endif
