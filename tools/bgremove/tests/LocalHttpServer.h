// A small HTTP/1.0 server on 127.0.0.1 for the download tests. It serves
// fixed routes, one thread per connection, and stops when it is destroyed.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kv::test {

struct HttpRoute {
  int status = 200;
  std::string body;
  std::string location;      // for redirects
  std::size_t cutAt = 0;     // when > 0: announce the whole body, send this much, hang up
  std::size_t pauseAt = 0;   // when > 0: send this much, then wait for Release()
};

class LocalHttpServer {
 public:
  explicit LocalHttpServer(std::map<std::string, HttpRoute> routes);
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  std::string Url(const std::string& path) const;

  // Blocks until `count` responses wait at their pause point (bounded);
  // true when they did.
  bool WaitForPaused(int count);
  // Lets every paused response go on.
  void Release();

 private:
  void AcceptLoop();
  void Serve(int fd);

  std::map<std::string, HttpRoute> routes_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::thread> connections_;
  int paused_ = 0;
  bool released_ = false;
};

}  // namespace kv::test
