#pragma once
// A scripted TCP server on 127.0.0.1 for client tests: it accepts a number of
// connections one after another and runs the handler on each on its own thread.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tarn::test {

class LoopbackServer {
 public:
  using Handler = std::function<void(int fd, LoopbackServer& server)>;

  explicit LoopbackServer(Handler handler, int connections = 1) : m_Handler(std::move(handler)) {
    m_Listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_Listen, 4);
    socklen_t size = sizeof address;
    getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &size);
    m_Port = ntohs(address.sin_port);
    m_Thread = std::thread([this, connections] {
      for (int i = 0; i < connections; ++i) {
        const int fd = accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        ++m_Accepted;
        m_Handler(fd, *this);
        close(fd);
      }
    });
  }

  ~LoopbackServer() {
    Stop();
    shutdown(m_Listen, SHUT_RDWR);
    m_Thread.join();
    close(m_Listen);
  }

  int Port() const { return m_Port; }
  int Accepted() const { return m_Accepted; }

  // Ends every WaitForStop, so that a stalling handler lets go.
  void Stop() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stopped = true;
    m_Wake.notify_all();
  }
  void WaitForStop() { StoppedWithin(std::chrono::seconds(20)); }
  // Waits up to limit for a stop; true when stopped.
  bool StoppedWithin(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Wake.wait_for(lock, limit, [this] { return m_Stopped; });
  }
  // Sends the bytes one at a time, one every interval, until they are all sent or the
  // server is stopped: a peer that never quite stalls.
  void Trickle(int fd, const std::string& bytes, std::chrono::milliseconds interval) {
    for (char c : bytes) {
      if (send(fd, &c, 1, MSG_NOSIGNAL) != 1 || StoppedWithin(interval)) return;
    }
  }

  static void SendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t count = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (count <= 0) return;
      sent += static_cast<std::size_t>(count);
    }
  }

  // Reads until the text ends with marker (or the peer stops); returns all read.
  static std::string ReadUntil(int fd, const std::string& marker) {
    std::string text;
    char c;
    while (text.size() < marker.size() ||
           text.compare(text.size() - marker.size(), marker.size(), marker) != 0) {
      if (recv(fd, &c, 1, 0) != 1) break;
      text += c;
    }
    return text;
  }

  // An HTTP request: the head and as many body bytes as its Content-Length announces.
  static std::string ReadHttpRequest(int fd) {
    std::string request = ReadUntil(fd, "\r\n\r\n");
    const std::size_t at = request.find("Content-Length: ");
    if (at == std::string::npos) return request;
    std::size_t length = std::stoul(request.substr(at + 16));
    char c;
    while (length > 0 && recv(fd, &c, 1, 0) == 1) {
      request += c;
      --length;
    }
    return request;
  }

 private:
  Handler m_Handler;
  int m_Listen = -1;
  int m_Port = 0;
  std::atomic<int> m_Accepted{0};
  std::thread m_Thread;
  std::mutex m_Mutex;
  std::condition_variable m_Wake;
  bool m_Stopped = false;
};

// A port on 127.0.0.1 where nothing listens.
inline int ClosedLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

}  // namespace tarn::test
