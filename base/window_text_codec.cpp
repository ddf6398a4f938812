/*
 * Both conversions pass through UTF-8, the encoding that QString::fromStdString and toStdString
 * use.
 */
#include "base/window_text_codec.h"

#include "codepage.h"

namespace veskoudc {

QString fromWindowText(std::string_view text1251) { return QString::fromStdString(vesko::win1251ToUtf8(text1251)); }

std::string toWindowText(const QString& text) { return vesko::win1251FromUtf8Literal(text.toStdString()); }

}  // namespace veskoudc
