#include "host/terminal_input.h"

#include <termios.h>
#include <unistd.h>

namespace lexora::host {

namespace {

constexpr std::size_t kMaxLine = 4096;

// Echo off on a terminal for as long as it lives; the previous settings
// come back even when the read fails.
class EchoOff {
 public:
  explicit EchoOff(int terminal) {
    if (terminal < 0 || ::isatty(terminal) == 0 || ::tcgetattr(terminal, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // The Enter key still moves to the next line.
    quiet.c_lflag |= ECHONL;
    if (::tcsetattr(terminal, TCSAFLUSH, &quiet) == 0) terminal_ = terminal;
  }
  ~EchoOff() {
    if (terminal_ >= 0) ::tcsetattr(terminal_, TCSAFLUSH, &saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  int terminal_ = -1;
  termios saved_{};
};

std::optional<std::string> readLine(std::istream& in) {
  std::string line;
  bool any = false;
  for (char c; in.get(c);) {
    any = true;
    if (c == '\n') break;
    if (line.size() < kMaxLine) line.push_back(c);
  }
  if (!any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

LineReader lineReader(std::istream& in, int terminal) {
  return [&in, terminal](bool hidden) -> std::optional<std::string> {
    if (!hidden) return readLine(in);
    const EchoOff quiet(terminal);
    return readLine(in);
  };
}

}  // namespace lexora::host
