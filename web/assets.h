// The files that the pages use, built into the program (assets.cpp is written at build
// time from web/assets/): nothing is ever read from the file system to answer a request.
#pragma once

#include <string_view>

namespace veskoweb {

struct Asset {
    std::string_view name;  // as it follows /assets/
    const char* contentType;
    std::string_view bytes;
};

// The asset of that name, or null.
const Asset* findAsset(std::string_view name);

}  // namespace veskoweb
