#pragma once
// Writing decoded replies into the callers' int pointers, shared by both
// export families. Null pointers are skipped. Any thread.
#include "board_reply.h"

namespace r57::boardlink {

inline void put(int *target, int value) {
    if (target != nullptr) {
        *target = value;
    }
}

inline void putStatus(const BoardStatus &status, int *state, int *detail, int *flag6, int *flag7,
                      int *progress) {
    put(state, status.state);
    put(detail, status.detail);
    put(flag6, status.flag6);
    put(flag7, status.flag7);
    put(progress, status.progress);
}

inline void putInfo(const BoardInfo &info, int *value1, int *value2, int *value3, int *value4) {
    put(value1, info.values[0]);
    put(value2, info.values[1]);
    put(value3, info.values[2]);
    put(value4, info.values[3]);
}

} // namespace r57::boardlink
