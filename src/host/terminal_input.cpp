#include "host/terminal_input.h"

#include <termios.h>
#include <unistd.h>

namespace lexora::host {

namespace {

constexpr std::size_t kMaxLine = 4096;

// Echo off on a terminal for as long as it lives; the previous settings
// come back even when the read fails. Ctrl-C would kill the process with the
// echo still off, so while a hidden line is read it no longer raises a
// signal: it ends the line at once, and the reader takes it as an
// interruption.
class EchoOff {
 public:
  explicit EchoOff(int terminal) {
    if (terminal < 0 || ::isatty(terminal) == 0 || ::tcgetattr(terminal, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ISIG);
    // The Enter key still moves to the next line.
    quiet.c_lflag |= ECHONL;
    const bool canInterrupt = saved_.c_cc[VINTR] != _POSIX_VDISABLE;
    if (canInterrupt) quiet.c_cc[VEOL] = saved_.c_cc[VINTR];
    if (::tcsetattr(terminal, TCSAFLUSH, &quiet) == 0) {
      terminal_ = terminal;
      if (canInterrupt) interrupt_ = static_cast<char>(saved_.c_cc[VINTR]);
    }
  }
  ~EchoOff() {
    if (terminal_ >= 0) ::tcsetattr(terminal_, TCSAFLUSH, &saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

  // The character that now ends a line as an interruption, if any.
  std::optional<char> interrupt() const { return interrupt_; }

 private:
  int terminal_ = -1;
  termios saved_{};
  std::optional<char> interrupt_;
};

// One line without its end; no value when the input is over or the line
// ends with `interrupt`.
std::optional<std::string> readLine(std::istream& in, std::optional<char> interrupt = std::nullopt) {
  std::string line;
  bool any = false;
  for (char c; in.get(c);) {
    any = true;
    if (interrupt && c == *interrupt) return std::nullopt;
    if (c == '\n') break;
    if (line.size() < kMaxLine) line.push_back(c);
  }
  if (!any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

LineReader lineReader(std::istream& in, int terminal) {
  return [&in, terminal](bool hidden,
                         const std::function<void()>& showPrompt) -> std::optional<std::string> {
    if (!hidden) {
      showPrompt();
      return readLine(in);
    }
    const EchoOff quiet(terminal);
    showPrompt();
    return readLine(in, quiet.interrupt());
  };
}

}  // namespace lexora::host
