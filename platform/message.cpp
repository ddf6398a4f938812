/*
 * Routes every user message through one atomic handler pointer: setMessageHandler swaps it (null
 * brings back the default), showMessage loads and calls it, and the default writes caption and
 * text as one UTF-8 line on standard error.
 */
#include "message.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "codepage.h"

namespace vesko {
namespace {

void writeToStandardError(const char* caption, const char* text) {
    std::string line = win1251ToUtf8(caption ? caption : "") + ": " + win1251ToUtf8(text ? text : "") + "\n";
    std::fputs(line.c_str(), stderr);
}

std::atomic<MessageHandler> currentHandler{&writeToStandardError};

}  // namespace

void setMessageHandler(MessageHandler handler) {
    currentHandler.store(handler ? handler : &writeToStandardError);
}

void showMessage(const char* caption, const char* text) {
    currentHandler.load()(caption, text);
}

}  // namespace vesko
