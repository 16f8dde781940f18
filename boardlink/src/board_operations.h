#pragma once

// The command operations shared by both exported families: each runs one
// exchange, decodes the reply and traces the operation's own lines. All run
// on the calling thread and may run on several threads at once. Results: 0,
// or -1 when the board could not be reached (outputs then untouched).

#include "board_reply.h"
#include "capture_reception.h"
#include "tracer.h"

#include <functional>
#include <string>

namespace r57::boardlink {

// model stays empty when the board gave no name.
int getModel(const char *address, int localPort, std::string &model, const Tracer &trace);
int getStatus(const char *address, int localPort, int password, bool traceHex, BoardStatus &status,
              const Tracer &trace);
int getInfo(const char *address, int localPort, int password, BoardInfo &info, const Tracer &trace);
int showPassword(const char *address, int localPort, const Tracer &trace);
// ack (when not null) receives the acknowledge and is traced.
int feed(const char *address, int localPort, int password, int *ack, const Tracer &trace);
int cancel(const char *address, int localPort, int password, const Tracer &trace);

// The capture command, then the reception on the command connection's local
// port. reception.fileName empty: a name is made and handed to nameMade before
// the reception starts. ack (when not null) receives the acknowledge first.
// Returns -1 when the command connection failed, else the reception's result
// (0, or -3 on failure or abort).
int capture(const char *address, int localPort, int password, ReceptionRequest reception, int *ack,
            const std::function<void(const std::string &)> &nameMade, const Tracer &trace);

// The reception alone, listening on reception.listenPort; 0 or -3.
int receive(ReceptionRequest reception, const std::function<void(const std::string &)> &nameMade,
            const Tracer &trace);

} // namespace r57::boardlink
