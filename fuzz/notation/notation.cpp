// Random bytes as a UDC number: reading must never fail, every part must be its own
// stretch of the number, inner parts must lie inside their part in order, every message
// must name a column of the number, and printing the analysis back must give the bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "classification/class_table.h"
#include "classification/notation_analysis.h"

namespace {

namespace notation = vesko::classification;

const notation::ClassTable& classes() {
    static const notation::ClassTable table({{"53", "Физика"}, {"53.08", "Физические измерения"}, {"82-31", "Романы"},
                                             {"(470)", "Россия"}, {"\"19\"", "XX век"}, {"=161.1", "Русский язык"},
                                             {"-053.2", "Дети"}, {".004", "Использование"}, {"81'32", "Лингвистика"}});
    return table;
}

void require(bool condition) {
    if (!condition) std::abort();
}

void checkParts(const std::vector<notation::NotationPart>& parts, int from, int to) {
    int at = from;
    for (const notation::NotationPart& part : parts) {
        require(at <= part.start && part.start <= part.end && part.end <= to);
        require(!part.text.empty() || part.start == part.end);
        require(!part.exact || part.matched);
        at = part.end;
        checkParts(part.parts, part.start, part.end);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view number(reinterpret_cast<const char*>(data), size);
    notation::NotationAnalysis analysis = notation::analyseNotation(number, &classes());
    require(notation::printNotation(analysis) == number);
    if (analysis.parts.empty()) return 0;
    checkParts(analysis.parts, 0, analysis.parts.back().end);
    for (const auto* list : {&analysis.errors, &analysis.warnings})
        for (const notation::NotationMessage& m : *list) require(m.column >= 1 && !m.message.empty());
    return 0;
}
