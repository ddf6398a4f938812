// Messages that a library shows to its user (a file that does not open, a damaged
// dictionary). The library does not draw windows: it passes caption and text, both
// code page 1251, to a handler that its host installs. Each shared library that links
// the platform layer has its own handler.
#pragma once

namespace vesko {

using MessageHandler = void (*)(const char* caption, const char* text);

// Installs handler; null restores the default, one UTF-8 line on standard error.
// Safe to call from any thread.
void setMessageHandler(MessageHandler handler);

void showMessage(const char* caption, const char* text);

}  // namespace vesko
