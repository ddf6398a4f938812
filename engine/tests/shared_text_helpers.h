// Owning wrappers for shared text in tests.
#pragma once

#include <string>
#include <string_view>

#include "vesko32.h"

namespace vesko::test {

// Holds one reference to shared text and releases it on destruction; it can be moved but not
// copied, so one object owns each reference.
class SharedText {
public:
    explicit SharedText(std::string_view bytes)
        : text_(vesko_text_new(bytes.data(), static_cast<int32_t>(bytes.size()))) {}
    // Takes over a reference that a function returned.
    static SharedText adopt(char* text) {
        SharedText s;
        s.text_ = text;
        return s;
    }
    // The source is left null, so only the new object releases the text.
    SharedText(SharedText&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
    SharedText(const SharedText&) = delete;
    SharedText& operator=(const SharedText&) = delete;
    ~SharedText() { vesko_text_release(text_); }

    const char* get() const { return text_; }
    // The length comes from vesko_text_length rather than a search for a terminator, so bytes
    // after an embedded zero are kept.
    std::string str() const { return std::string(text_ ? text_ : "", static_cast<std::size_t>(vesko_text_length(text_))); }

private:
    SharedText() = default;
    char* text_ = nullptr;
};

}  // namespace vesko::test
