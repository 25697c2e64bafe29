/*
 * Answers HTTP requests on the loopback address from a fixed route map, and can cut a response
 * short or hold it halfway. One thread accepts, and each connection gets its own thread running
 * Serve. The mutex guards the connection list and the pause state, and changed_ signals both
 * directions: a response tells WaitForPaused that it has stopped, and Release tells it to go on.
 * The destructor also releases, so a paused response does not hold up shutdown.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace kv::test {
namespace {

// How long a request is read and a paused response waits before the
// server gives up: long enough for a machine busy with other work.
constexpr auto kWaitLimit = std::chrono::seconds(60);

// send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that has hung
// up into an error return instead of a SIGPIPE that would end the test program.
bool SendAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t sent = ::send(fd, data, n, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    n -= static_cast<std::size_t>(sent);
  }
  return true;
}

// The request path of "GET <path> HTTP/1.x", read up to the blank line.
std::string ReadRequestPath(int fd) {
  std::string request;
  char buf[1024];
  // The blank line may be split between two reads, so the whole text so far is searched. The wait
  // limit applies to each read, not to the request as a whole.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kWaitLimit).count())) <= 0) return {};
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return {};
    request.append(buf, static_cast<std::size_t>(n));
  }
  const auto sp1 = request.find(' ');
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, giving "/a". Without any space, sp1 + 1 wraps
  // to 0 and the second search fails too, which the next line catches.
  const auto sp2 = request.find(' ', sp1 + 1);
  if (sp1 == std::string::npos || sp2 == std::string::npos) return {};
  return request.substr(sp1 + 1, sp2 - sp1 - 1);
}

}  // namespace

LocalHttpServer::LocalHttpServer(std::map<std::string, HttpRoute> routes)
    : routes_(std::move(routes)) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname then writes the chosen one back into
  // addr.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listenFd_, 16) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    // The destructor does not run when a constructor throws, so the socket is closed here.
    if (listenFd_ >= 0) ::close(listenFd_);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() {
  // The order matters: the flag ends the accept loop and Release wakes paused responses. Once the
  // acceptor is joined, connections_ can no longer grow and is walked without the lock.
  stop_ = true;
  Release();
  acceptor_.join();
  for (auto& t : connections_) t.join();
  ::close(listenFd_);
}

std::string LocalHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

bool LocalHttpServer::WaitForPaused(int count) {
  std::unique_lock lock(mutex_);
  // paused_ is never lowered, so this counts the responses that have paused so far, not those
  // waiting now.
  return changed_.wait_for(lock, kWaitLimit, [&] { return paused_ >= count; });
}

void LocalHttpServer::Release() {
  {
    std::lock_guard lock(mutex_);
    // Stays set, so responses that reach their pause later go straight through.
    released_ = true;
  }
  changed_.notify_all();
}

void LocalHttpServer::AcceptLoop() {
  while (!stop_) {
    pollfd p{listenFd_, POLLIN, 0};
    // The 50 ms timeout brings the loop back to check stop_ when no client connects.
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, fd] {
      Serve(fd);
      ::close(fd);
    });
  }
}

void LocalHttpServer::Serve(int fd) {
  const auto it = routes_.find(ReadRequestPath(fd));
  if (it == routes_.end()) {
    const std::string head = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    SendAll(fd, head.data(), head.size());
    return;
  }
  const HttpRoute& route = it->second;
  std::string head = "HTTP/1.0 " + std::to_string(route.status) +
                     (route.status == 200 ? " OK" : " Moved") + "\r\n";
  if (!route.location.empty()) head += "Location: " + Url(route.location) + "\r\n";
  // Announces the full body even for a route that will be cut, which lets the client notice the
  // loss.
  head += "Content-Length: " + std::to_string(route.body.size()) + "\r\n\r\n";
  if (!SendAll(fd, head.data(), head.size())) return;

  // For a 1000-byte body, cutAt 400 sends 400 bytes and hangs up, while pauseAt 400 sends 400,
  // waits, then sends 600. Zero means unused, and neither offset may exceed the body size.
  std::size_t first = route.body.size();
  if (route.cutAt > 0) first = route.cutAt;
  if (route.pauseAt > 0) first = route.pauseAt;
  if (!SendAll(fd, route.body.data(), first) || route.cutAt > 0) return;
  if (route.pauseAt > 0) {
    std::unique_lock lock(mutex_);
    ++paused_;
    changed_.notify_all();
    // The result is ignored: if nobody releases within the limit, the rest is sent anyway.
    changed_.wait_for(lock, kWaitLimit, [&] { return released_; });
  }
  SendAll(fd, route.body.data() + first, route.body.size() - first);
}

}  // namespace kv::test
