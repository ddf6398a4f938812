// An answer as the bytes sent on the connection: the status line, the headers and the
// body, written by Beast's serializer. The server sends every answer this way; answers
// kept for the next reader keep these bytes, made once.
#pragma once

#include <string>

#include "web/site.h"

namespace veskoweb {

// keepAlive: whether the connection stays open after it (else "Connection: close").
// head: the answer to a HEAD request, with the length of the body that it does not carry.
std::string httpMessage(const Response& answer, bool keepAlive, bool head);

}  // namespace veskoweb
