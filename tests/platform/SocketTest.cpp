#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/Socket.h"
#include "platform/LogSink.h"
#include "support/LoopbackServer.h"

namespace tarn::platform {
namespace {

using test::LoopbackServer;

// Receives until data arrives or an error is reported.
int RecvSome(CSocket& socket, char* buffer, int length) {
  // A count of 0 with no error means nothing has arrived yet. The loop spins without sleeping and
  // ends only on data or on an error such as ErrorPeerClosed.
  int count = 0;
  while (count == 0 && socket.GetError() == 0) count = socket.Recv(buffer, length);
  return count;
}

TEST(Socket, ExchangesBytesAndIsCloseOnExec) {
  LoopbackServer server([](int fd, LoopbackServer&) {
    const std::string line = LoopbackServer::ReadUntil(fd, "\n");
    LoopbackServer::SendAll(fd, "echo " + line);
  });
  CSocket socket;
  ASSERT_TRUE(socket.Connect(L"127.0.0.1", server.Port()));
  // With FD_CLOEXEC set, a program started by exec does not inherit the connection.
  EXPECT_NE(fcntl(socket.GetHandle(), F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(socket.Send("ping\n", 5), 5);
  EXPECT_EQ(socket.GetError(), 0);
  char buffer[64];
  std::string reply;
  // The reply "echo ping\n" is 10 bytes and may come over several reads, so reading goes on until
  // all ten are in.
  while (reply.size() < 10) {
    const int count = RecvSome(socket, buffer, sizeof buffer);
    ASSERT_EQ(socket.GetError(), 0);
    reply.append(buffer, count);
  }
  EXPECT_EQ(reply, "echo ping\n");
  // The server has closed: the next read reports the closed connection.
  EXPECT_EQ(RecvSome(socket, buffer, sizeof buffer), 0);
  EXPECT_EQ(socket.GetError(), CSocket::ErrorPeerClosed);
}

TEST(Socket, RecvThatWaitsReturnsZeroAndLeavesTheDataForTheNextCall) {
  LoopbackServer server([](int fd, LoopbackServer& self) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    LoopbackServer::SendAll(fd, "late");
    self.WaitForStop();
  });
  CSocket socket;
  ASSERT_TRUE(socket.Connect(L"127.0.0.1", server.Port()));
  char buffer[16];
  // The server sleeps 50 ms before sending, so this read answers 0 with no error. The 4 bytes
  // "late" are left for the next call.
  EXPECT_EQ(socket.Recv(buffer, sizeof buffer), 0);
  EXPECT_EQ(socket.GetError(), 0);
  EXPECT_EQ(socket.Recv(buffer, sizeof buffer), 4);
  EXPECT_EQ(std::string(buffer, 4), "late");
}

TEST(Socket, SilentPeerEndsTheWaitWithATimeOut) {
  LoopbackServer server([](int, LoopbackServer& self) { self.WaitForStop(); });
  CSocket socket;
  // The peer never sends, so after 50 ms Recv gives up and reports ETIMEDOUT instead of the
  // 0-without-error of a plain wait.
  socket.SetTimeout(50);
  ASSERT_TRUE(socket.Connect(L"127.0.0.1", server.Port()));
  char buffer[16];
  EXPECT_EQ(socket.Recv(buffer, sizeof buffer), 0);
  EXPECT_EQ(socket.GetError(), ETIMEDOUT);
}

TEST(Socket, CancelFlagEndsALongWait) {
  LoopbackServer server([](int, LoopbackServer& self) { self.WaitForStop(); });
  std::atomic<bool> cancel{false};
  CSocket socket;
  // No time-out is set here. The flag, raised by the other thread after 30 ms, is what ends the
  // read with ECANCELED, well inside the 5 second bound.
  socket.SetCancelFlag(&cancel);
  ASSERT_TRUE(socket.Connect(L"127.0.0.1", server.Port()));
  std::thread raise([&cancel] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    cancel = true;
  });
  char buffer[16];
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(socket.Recv(buffer, sizeof buffer), 0);
  raise.join();
  EXPECT_EQ(socket.GetError(), ECANCELED);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(Socket, ConnectFailsForRefusedAndBadPorts) {
  CSocket socket;
  socket.SetTimeout(2000);
  EXPECT_FALSE(socket.Connect(L"127.0.0.1", test::ClosedLoopbackPort()));
  EXPECT_EQ(socket.GetHandle(), -1);
  // The sink is a lambda with no capture, so the text it gathers has to live in a static.
  static std::string log;
  const LogSinkT before = GetLogSink();
  SetLogSink([](LogChannel, LogLevel, const std::string& text) { log += text + "\n"; });
  // Ports 0 and 70000 lie outside 1 to 65535. The log must show the failure and no "Resolving host
  // name" line.
  for (int port : {0, 70000}) {
    log.clear();
    EXPECT_FALSE(socket.Connect(L"127.0.0.1", port));
    EXPECT_NE(log.find("Connection to server: failed"), std::string::npos) << port << log;
    EXPECT_EQ(log.find("Resolving host name"), std::string::npos) << port << log;
  }
  SetLogSink(before);
  char buffer[4];
  // After the failed connects, a read answers 0 with a nonzero error instead of waiting.
  EXPECT_EQ(socket.Recv(buffer, 4), 0);
  EXPECT_NE(socket.GetError(), 0);
}

TEST(Socket, ResolvesNamesAndConnectsThroughTheProxy) {
  LoopbackServer server([](int fd, LoopbackServer&) { LoopbackServer::SendAll(fd, "x"); });
  CSocket socket;
  // Names under .invalid never resolve, yet Connect succeeds, because the connection goes to the
  // proxy at the loopback server, which sends the one byte "x".
  socket.SetProxy(L"localhost", server.Port());
  ASSERT_TRUE(socket.Connect(L"far.away.invalid", 80));
  char buffer[4];
  EXPECT_EQ(RecvSome(socket, buffer, 4), 1);
}

}  // namespace
}  // namespace tarn::platform
