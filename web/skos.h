// A class as SKOS, mapped from its record by the same code as `veskodb
// classification-export` (tools/veskodb/skos_export.h): Turtle through the same writer,
// JSON-LD with the same statements through nlohmann-json.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "web/catalogue.h"

namespace veskoweb {

// base: the scheme's URI ending with "/", as classification-export makes it.
std::string skosTurtle(const ClassRecord& record, const std::string& base, const std::string& language);
nlohmann::json skosJsonLd(const ClassRecord& record, const std::string& base, const std::string& language);

}  // namespace veskoweb
