// The sample classification that the build makes, opened as veskoweb opens it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "web/catalogue.h"

namespace veskoweb::testing {

inline std::string sampleDirectory() {
    const char* bin = std::getenv("VESKO_BIN");
    return std::string(bin ? bin : ".") + "/../data/";
}

inline Catalogue& sampleCatalogue() {
    static std::unique_ptr<Catalogue> catalogue = [] {
        auto opened = std::make_unique<Catalogue>(sampleDirectory());
        const std::string why = opened->open();
        EXPECT_EQ(why, "");
        return opened;
    }();
    return *catalogue;
}

}  // namespace veskoweb::testing
