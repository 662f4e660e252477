#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <thread>

namespace lexora::testing {

struct ConnectOptions {
  std::string from;        // a loopback source address such as 127.0.0.2; any when empty
  int receiveBuffer = 0;   // bytes; the system's default when 0
};

// A connection to a server on 127.0.0.1, written and read by hand so that
// tests can send any bytes at all, malformed heads included.
class RawConnection {
 public:
  explicit RawConnection(std::uint16_t port, const ConnectOptions& options = {})
      : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    // No test waits this long unless the server hangs.
    const timeval patience{10, 0};
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    if (options.receiveBuffer > 0) {
      ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &options.receiveBuffer, sizeof options.receiveBuffer);
    }
    if (!options.from.empty()) {
      sockaddr_in source{};
      source.sin_family = AF_INET;
      ::inet_pton(AF_INET, options.from.c_str(), &source.sin_addr);
      ::bind(socket_, reinterpret_cast<const sockaddr*>(&source), sizeof source);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawConnection() { ::close(socket_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }

  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      const auto sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
  }

  // Ends the request side, as a client does that has nothing more to send.
  void finishSending() { ::shutdown(socket_, SHUT_WR); }

  // True when the server has answered or closed, without waiting.
  bool hasReplied() {
    pollfd ready{socket_, POLLIN, 0};
    return ::poll(&ready, 1, 0) > 0;
  }

  // True when the server answers or closes within that time.
  bool repliesWithin(std::chrono::milliseconds patience) {
    pollfd ready{socket_, POLLIN, 0};
    return ::poll(&ready, 1, static_cast<int>(patience.count())) > 0;
  }

  // Everything the server sends until it closes, read `chunk` bytes at a
  // time with a pause after each: a slow reader.
  std::string receiveSlowly(std::size_t chunk, std::chrono::milliseconds pause) {
    std::string received;
    std::string buffer(chunk, '\0');
    while (true) {
      const auto size = ::recv(socket_, buffer.data(), buffer.size(), 0);
      if (size <= 0) return received;
      received.append(buffer.data(), static_cast<std::size_t>(size));
      std::this_thread::sleep_for(pause);
    }
  }

  // Everything the server sends until it closes the connection.
  std::string receiveAll() {
    std::string received;
    char chunk[4096];
    while (true) {
      const auto size = ::recv(socket_, chunk, sizeof chunk, 0);
      if (size <= 0) return received;
      received.append(chunk, static_cast<std::size_t>(size));
    }
  }

 private:
  int socket_;
  bool connected_ = false;
};

struct HttpReply {
  int status = 0;  // 0 when the server closed without answering
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  std::string header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
  }
};

inline HttpReply parseReply(const std::string& raw) {
  HttpReply reply;
  const auto headEnd = raw.find("\r\n\r\n");
  if (raw.rfind("HTTP/1.1 ", 0) != 0 || headEnd == std::string::npos) return reply;
  reply.status = std::stoi(raw.substr(9, 3));
  std::size_t line = raw.find("\r\n") + 2;
  while (line < headEnd) {
    const auto end = raw.find("\r\n", line);
    const std::string text = raw.substr(line, end - line);
    const auto colon = text.find(':');
    std::string name = text.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    reply.headers[name] = text.substr(text.find_first_not_of(' ', colon + 1));
    line = end + 2;
  }
  reply.body = raw.substr(headEnd + 4);
  return reply;
}

// Sends the bytes on a new connection and reads the reply to the end.
inline HttpReply exchange(std::uint16_t port, std::string_view request) {
  RawConnection connection(port);
  connection.send(request);
  return parseReply(connection.receiveAll());
}

}  // namespace lexora::testing
