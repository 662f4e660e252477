#pragma once

#include <string>
#include <utility>
#include <variant>

namespace lexora {

// What kind of failure, so that an edge (HTTP, command line) can answer it
// the right way.
enum class ErrorKind {
  Invalid,       // the input was refused
  Unauthorized,  // no valid credentials or session
  Forbidden,     // the role lacks the right
  Conflict,      // the state does not allow it (already done, version changed)
  Gone,          // the record was deleted meanwhile: bringing it back needs a yes
  Failure,       // the system failed (disk, database)
};

// A failure reported to the user: a French message, ready to show.
struct Error {
  std::string message;
  ErrorKind kind = ErrorKind::Invalid;
};

// The outcome of an operation that can fail at the edges of the system; a
// failure left unread is a failure lost, so the compiler insists on a look.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Error error) : state_(std::move(error)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  const T& value() const& { return std::get<T>(state_); }
  T& value() & { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  const T& operator*() const& { return value(); }
  const T* operator->() const { return &value(); }

  const std::string& error() const { return std::get<Error>(state_).message; }
  ErrorKind errorKind() const { return std::get<Error>(state_).kind; }
  const Error& failure() const { return std::get<Error>(state_); }

 private:
  std::variant<T, Error> state_;
};

struct Done {};

// For operations whose only outcome is success or a message.
using Status = Result<Done>;

}  // namespace lexora
