// The functions of the format language: names, codes, result kinds and argument forms,
// one table that the scanner reads names from and the call dispatch reads everything else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vesko::format {

// Characters of a number taken from a text that count for its value (RSUM ... VAL).
inline constexpr std::size_t kNumberTextLimit = 51;
// Characters of the key that L looks up.
inline constexpr std::size_t kTermKeyLimit = 30;
// The widest text F pads a number to; a greater width counts as this.
inline constexpr std::int64_t kMaxNumberWidth = 255;
// The result buffer of an external function (&name), its zero byte included.
inline constexpr std::size_t kExternalResultSize = 8000;

enum class ResultKind : std::uint8_t { Number, Text, Truth };

enum class FunctionCode : std::uint8_t { Rsum, Rmin, Rmax, Ravr, Val, F, A, P, L, Ref, S, External, Count };

// How a function's arguments are written.
enum class ArgumentForm : std::uint8_t {
    Format,               // statements up to the ")" of the call
    Expressions,          // one to three expressions separated by commas (F)
    Field,                // a field command with an optional subfield (A, P)
    NumberAndFormat,      // an expression, ",", a format (REF)
    FormatAndIndent,      // a format, ")", then an optional "(" n [, n] ")" (S, &name)
};

struct FunctionInfo {
    FunctionCode code;
    std::string_view name;   // "&" for every external function "&name"
    ResultKind kind;
    ArgumentForm form;
};

inline constexpr std::array<FunctionInfo, static_cast<std::size_t>(FunctionCode::Count)> kFunctions{{
    {FunctionCode::Rsum, "RSUM", ResultKind::Number, ArgumentForm::Format},
    {FunctionCode::Rmin, "RMIN", ResultKind::Number, ArgumentForm::Format},
    {FunctionCode::Rmax, "RMAX", ResultKind::Number, ArgumentForm::Format},
    {FunctionCode::Ravr, "RAVR", ResultKind::Number, ArgumentForm::Format},
    {FunctionCode::Val, "VAL", ResultKind::Number, ArgumentForm::Format},
    {FunctionCode::F, "F", ResultKind::Text, ArgumentForm::Expressions},
    {FunctionCode::A, "A", ResultKind::Truth, ArgumentForm::Field},
    {FunctionCode::P, "P", ResultKind::Truth, ArgumentForm::Field},
    {FunctionCode::L, "L", ResultKind::Number, ArgumentForm::Format},
    {FunctionCode::Ref, "REF", ResultKind::Text, ArgumentForm::NumberAndFormat},
    {FunctionCode::S, "S", ResultKind::Text, ArgumentForm::FormatAndIndent},
    {FunctionCode::External, "&", ResultKind::Text, ArgumentForm::FormatAndIndent},
}};
static_assert(kFunctions.size() == static_cast<std::size_t>(FunctionCode::Count));

constexpr bool functionTableInCodeOrder() {
    for (std::size_t i = 0; i < kFunctions.size(); ++i)
        if (static_cast<std::size_t>(kFunctions[i].code) != i) return false;
    return true;
}
static_assert(functionTableInCodeOrder(), "kFunctions must be indexed by FunctionCode");

// The function named by an upper-cased name token; any name beginning with "&" is the
// external function. Returns false for other names.
bool findFunction(std::string_view name, FunctionCode* code);

inline const FunctionInfo& functionInfo(FunctionCode code) { return kFunctions[static_cast<std::size_t>(code)]; }

}  // namespace vesko::format
