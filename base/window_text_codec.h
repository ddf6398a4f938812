// Window text (code page 1251) to and from Unicode.
//
// Inside the program texts are bytes: database text in code page 866, window text in
// 1251. A widget, a collator or a web page gets a QString made from 1251 at the last
// step, and typed text goes back to 1251 at the first; these two functions are the only
// place where that happens.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace veskoudc {

QString fromWindowText(std::string_view text1251);
// A character that code page 1251 lacks becomes "?".
std::string toWindowText(const QString& text);

}  // namespace veskoudc
