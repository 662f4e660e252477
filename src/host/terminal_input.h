#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <string>

namespace lexora::host {

// Reads one line typed by the user, without its line end; no value once the
// input is over. `hidden` asks a terminal not to show what is typed;
// `showPrompt` is called once the terminal is ready, so that nothing typed
// right after the prompt appears can be echoed or raise a signal.
using LineReader =
    std::function<std::optional<std::string>(bool hidden, const std::function<void()>& showPrompt)>;

// Lines from `in`. When `terminal` is a terminal's file descriptor, echo is
// turned off there while a hidden line is read. A line longer than a few
// kilobytes is cut: nothing typed at these prompts is that long.
LineReader lineReader(std::istream& in, int terminal = -1);

}  // namespace lexora::host
