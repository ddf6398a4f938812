// A class as SKOS, in the mapping of `veskodb classification-export`: Turtle through the
// same raptor2 writer, JSON-LD with the same statements through nlohmann-json.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace veskoweb {

struct SkosClass {
    std::string notation, label, note;
    std::vector<std::string> broader, narrower, related;
};

// base: the scheme's URI ending with "/", as classification-export makes it.
std::string skosTurtle(const SkosClass& c, const std::string& base, const std::string& language);
nlohmann::json skosJsonLd(const SkosClass& c, const std::string& base, const std::string& language);

}  // namespace veskoweb
