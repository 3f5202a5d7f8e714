// A relay on 127.0.0.1 in front of a test server's Unix socket: it passes
// everything until told to hold, then reads and passes nothing more while
// keeping every connection open (a stuck pooler, a network that swallows
// the replies). Its thread waits in short polls and ends with the relay.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

class PgRelay {
 public:
  explicit PgRelay(const std::string& serverDir) : socketPath_(serverDir + "/.s.PGSQL.5432") {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    ::listen(listen_, 64);
    thread_ = std::thread([this] { loop(); });
  }
  ~PgRelay() {
    ending_ = true;
    thread_.join();
    for (const auto& [client, server] : pairs_) {
      ::close(client);
      ::close(server);
    }
    ::close(listen_);
  }
  PgRelay(const PgRelay&) = delete;
  PgRelay& operator=(const PgRelay&) = delete;

  int port() const { return port_; }
  // The target through the relay, for a login with a password.
  std::string target(const std::string& db, const std::string& user, const std::string& password) const {
    return "host=127.0.0.1 port=" + std::to_string(port_) + " dbname=" + db + " user=" + user +
           " password=" + password;
  }
  void hold() { holding_ = true; }
  void release() { holding_ = false; }

 private:
  int connectServer() const {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, socketPath_.c_str(), sizeof a.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }

  // false when the connection closed.
  static bool pass(int from, int to) {
    char buffer[65536];
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n <= 0) return false;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(to, buffer + done, static_cast<std::size_t>(n - done));
      if (w <= 0) return false;
      done += w;
    }
    return true;
  }

  void loop() {
    while (!ending_) {
      std::vector<pollfd> fds{{listen_, POLLIN, 0}};
      const bool holding = holding_;
      if (!holding)
        for (const auto& [client, server] : pairs_) {
          fds.push_back({client, POLLIN, 0});
          fds.push_back({server, POLLIN, 0});
        }
      if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
      // A pair accepted below was not polled: it waits for the next round.
      const std::size_t polled = (fds.size() - 1) / 2;
      if ((fds[0].revents & POLLIN) != 0) {
        const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        const int server = client >= 0 ? connectServer() : -1;
        if (server >= 0) pairs_.emplace_back(client, server);
        else if (client >= 0) ::close(client);
      }
      if (holding) continue;
      for (std::size_t i = 0; i < polled; ++i) {
        const auto [client, server] = pairs_[i];
        const bool ok = ((fds[1 + 2 * i].revents & (POLLIN | POLLHUP)) == 0 || pass(client, server)) &&
                        ((fds[2 + 2 * i].revents & (POLLIN | POLLHUP)) == 0 || pass(server, client));
        if (ok) continue;
        ::close(client);
        ::close(server);
        pairs_[i] = {-1, -1};
      }
      std::erase(pairs_, std::pair{-1, -1});
    }
  }

  std::string socketPath_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> holding_{false};
  std::atomic<bool> ending_{false};
  std::vector<std::pair<int, int>> pairs_;
  std::thread thread_;
};

}  // namespace test_support
