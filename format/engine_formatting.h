// The engine's binding of the interpreter, for the engine's own tools: the work of
// IsisFormat with the whole result (error code and where it stopped).
#pragma once

#include "format.h"
#include "vesko32.h"

namespace vesko::format {

// Formats the record in h's record area with h's loaded format (IsisGetFmt) into h's
// first formatting work area, as IsisFormat does.
FormatResult formatHandleRecord(MstHandle* h, TermHandle* t, int lineWidth);

}  // namespace vesko::format
