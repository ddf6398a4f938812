// The analysis of a compound number as JSON, as `veskodb explain --json` prints it and the
// web server's /api/explain answers: number, parts (kind, text, start, end, class,
// heading, exact, combined, parts), errors and warnings (column, message).
#pragma once

#include <nlohmann/json.hpp>

#include "classification/notation_analysis.h"

namespace vesko::tool {

nlohmann::ordered_json explainJson(const vesko::classification::NotationAnalysis& analysis);

}  // namespace vesko::tool
