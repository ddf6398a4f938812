// The guard around the reader's commands. A window's handler runs inside it: a failure
// that escapes the handler (an exception of any kind, for example memory refused for a
// count read off a damaged file) ends that one command with a message box, and the
// program goes on with its windows as the command left them.
#pragma once

#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

class QWidget;

namespace veskoudc {

class Workstation;

// Runs command; an exception that leaves it is shown in a message box over window
// (the warning box of message_box.h, with the exception's own text) instead of ending
// the program.
void runGuarded(QWidget* window, const Workstation& workstation, const std::function<void()>& command);

namespace detail {
// Calls handler with the first N of arguments (a tuple of references), or with fewer
// when it does not take that many, as Qt passes a signal's arguments to a slot.
template <size_t N, class Handler, class Arguments>
void callWithLeading(Handler& handler, Arguments& arguments) {
    constexpr bool takesN = []<size_t... I>(std::index_sequence<I...>) {
        return std::is_invocable_v<Handler&, std::tuple_element_t<I, Arguments>...>;
    }(std::make_index_sequence<N>{});
    if constexpr (takesN) {
        [&]<size_t... I>(std::index_sequence<I...>) { handler(std::get<I>(arguments)...); }(std::make_index_sequence<N>{});
    } else {
        static_assert(N > 0, "the handler takes none of the signal's arguments");
        callWithLeading<N - 1>(handler, arguments);
    }
}
}  // namespace detail

// handler as a slot that runs guarded: connect(button, &QPushButton::clicked, this,
// guarded(this, workstation_, [this] { ... })). The slot passes on as many of the
// signal's arguments as handler takes.
template <class Handler>
auto guarded(QWidget* window, const Workstation& workstation, Handler handler) {
    return [window, &workstation, handler = std::move(handler)](auto&&... arguments) mutable -> void {
        runGuarded(window, workstation, [&] {
            auto passed = std::forward_as_tuple(arguments...);
            detail::callWithLeading<sizeof...(arguments)>(handler, passed);
        });
    };
}

// A window's own handler method as a guarded slot: guarded(this, workstation_, &Window::Click).
template <class Window, class Owner>
auto guarded(Window* window, const Workstation& workstation, void (Owner::*method)()) {
    return guarded(window, workstation, [window, method] { (window->*method)(); });
}

}  // namespace veskoudc
