// The libraries' exports are C functions, and no exception may leave one: it would
// end the calling program. An export whose work can throw (memory running out above
// all, or a message handler of the caller's that throws) runs it through guarded():
//     return guarded(ISIS_NO_MEMORY, [&] { ... return result; });
// gives the work's result, or `failed` when the work throws anything at all.
#pragma once

#include <type_traits>
#include <utility>

namespace vesko {

template <typename Work>
std::invoke_result_t<Work&> guarded(std::type_identity_t<std::invoke_result_t<Work&>> failed, Work&& work) noexcept {
    try {
        return work();
    } catch (...) {
        return failed;
    }
}

}  // namespace vesko
