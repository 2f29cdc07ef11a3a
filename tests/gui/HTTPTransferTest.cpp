/*
 * Drives CHTTPTransfer end to end against LoopbackServer instances on 127.0.0.1. Each server
 * handler reads the request and writes a scripted answer, sometimes trickled or left stalled. The
 * test then runs Get or Post on the caller's thread or on a worker, and checks the final state in
 * Status(), the saved file, the raw request the server saw, and the lines captured from the log.
 * The fixture gives each test its own temporary folder. Asynchronous requests are awaited by
 * polling Status().Busy. The last test checks CTransferStatus on its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "gui/HTTPTransfer.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"

namespace tarn::gui {
namespace {

namespace fs = std::filesystem;
using ::tarn::graphics::test::CaptureLog;
using ::tarn::test::LoopbackServer;
using namespace std::chrono_literals;

class HTTPTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name in the folder name keep parallel test processes apart.
    m_Folder = fs::temp_directory_path() /
               ("tarn_http_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removing first clears leftovers from an earlier run that ended before TearDown.
    fs::remove_all(m_Folder);
    fs::create_directories(m_Folder);
  }
  void TearDown() override { fs::remove_all(m_Folder); }

  std::wstring Destination(const char* name = "out.bin") const {
    return (m_Folder / name).wstring();
  }
  // The narrow path is widened byte by byte, so only ASCII paths come out as written.
  static std::wstring Url(const LoopbackServer& server, const char* path = "/file.txt") {
    return L"http://127.0.0.1:" + std::to_wstring(server.Port()) +
           std::wstring(path, path + strlen(path));
  }
  static std::string ReadFile(const std::wstring& path) {
    // Binary mode returns CR LF bytes unchanged, so saved bodies compare exactly.
    std::ifstream in(fs::path(path), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path m_Folder;
};

// A server answering one request with a fixed response, keeping the request it read.
struct Answer {
  // Request is declared before Server. It is therefore constructed before the handler can write it
  // and destroyed after Server. With stallAfter the connection stays open until the server stops,
  // so the client never sees its end.
  explicit Answer(std::string response, bool stallAfter = false)
      : Server([this, response, stallAfter](int fd, LoopbackServer& self) {
          Request = LoopbackServer::ReadHttpRequest(fd);
          LoopbackServer::SendAll(fd, response);
          if (stallAfter) self.WaitForStop();
        }) {}
  std::string Request;
  LoopbackServer Server;
};

TEST_F(HTTPTransferTest, GetWithContentLengthSavesTheBody) {
  const std::string body(600, 'b');
  Answer answer("HTTP/1.1 200 OK\r\nContent-Length: 600\r\n\r\n" + body);
  CHTTPTransfer client(false);
  // The space escapes to %20 and the backslashes become separators. The file is read back from
  // "sub/out.bin", which also shows the missing subfolder gets created.
  ASSERT_TRUE(
      client.Get(Url(answer.Server, "/a dir\\file.txt"), Destination("sub\\out.bin"), false));
  EXPECT_EQ(client.Status().GetState(), StateTransferringSuccessful);
  EXPECT_FLOAT_EQ(client.Status().GetProgress(), 1.0f);
  EXPECT_FALSE(client.Status().Busy);
  EXPECT_EQ(ReadFile(Destination("sub/out.bin")), body);
  const std::string firstLine = answer.Request.substr(0, answer.Request.find("\r\n"));
  EXPECT_EQ(firstLine, "GET HTTP://127.0.0.1:" + std::to_string(answer.Server.Port()) +
                           "/a%20dir/file.txt HTTP/1.1");
  // The Host header carries no port, though the request line does.
  EXPECT_NE(answer.Request.find("\r\nHost: 127.0.0.1\r\n"), std::string::npos);
}

TEST_F(HTTPTransferTest, PostSendsTheBodyAndDecodesAChunkedAnswer) {
  Answer answer(
      "HTTP/1.1 201 Created\r\nTransfer-Encoding: chunked\r\n\r\n"
      "5\r\nhello\r\n7\r\n, world\r\n0\r\n\r\n");
  CHTTPTransfer client(false);
  const std::string data(3000, 'x');  // more than two request slices
  ASSERT_TRUE(client.Post(Url(answer.Server), "k=" + data, Destination(), false));
  EXPECT_EQ(client.Status().GetState(), StateTransferringSuccessful);
  EXPECT_EQ(ReadFile(Destination()), "hello, world");
  EXPECT_EQ(answer.Request.substr(0, 5), "POST ");
  // 3002 is the 2 bytes of "k=" plus the 3000 data bytes.
  EXPECT_NE(answer.Request.find("Content-Length: 3002\r\n"), std::string::npos);
  EXPECT_EQ(answer.Request.substr(answer.Request.size() - 3002), "k=" + std::string(3000, 'x'));
}

TEST_F(HTTPTransferTest, BodyWithoutLengthRunsToTheEndOfTheConnection) {
  // HTTP/1.0 with neither a length nor chunking: the body is whatever arrives before the server
  // closes.
  Answer answer("HTTP/1.0 200 OK\r\nServer: t\r\n\r\nall of it");
  CHTTPTransfer client(false);
  ASSERT_TRUE(client.Get(Url(answer.Server), Destination(), false));
  EXPECT_EQ(client.Status().GetState(), StateTransferringSuccessful);
  EXPECT_EQ(ReadFile(Destination()), "all of it");
}

// The final status decides, and one that is no success is logged.
TEST_F(HTTPTransferTest, StatusDecidesSuccessAndOnlySuccessWritesTheFile) {
  struct Case {
    const char* response;
    int state;
    bool written;
    int status;
  };
  // The 100 Continue head is skipped and the 200 after it decides. A truncated body, a truncated
  // chunk, a bad chunk size, a cut-off head and a non-HTTP line all fail with no file written.
  const Case cases[] = {
      {"HTTP/1.1 204 No Content\r\n\r\n", StateTransferringSuccessful, true, 204},
      {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
       StateTransferringSuccessful, true, 200},
      {"HTTP/1.1 301 Moved\r\nLocation: /x\r\nContent-Length: 3\r\n\r\nabc",
       StateTransferringFailed, false, 301},
      {"HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n",
       StateTransferringFailed, false, 302},
      {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", StateTransferringFailed, false,
       404},
      {"HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\n", StateTransferringFailed, false,
       101},
      {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort", StateTransferringFailed, false, 200},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", StateTransferringFailed,
       false, 200},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nq\r\n", StateTransferringFailed,
       false, 200},
      {"HTTP/1.1 200 OK\r\nContent-Len", StateTransferringFailed, false, 0},
      {"garbage\r\n\r\n", StateTransferringFailed, false, 0},
  };
  for (const Case& c : cases) {
    // Every case writes the same path, so the old file is removed for `written` to reflect this
    // case alone.
    fs::remove(Destination());
    Answer answer(c.response);
    CHTTPTransfer client(false);
    const std::string log = CaptureLog(
        [&] { ASSERT_TRUE(client.Get(Url(answer.Server), Destination(), false)); });
    EXPECT_EQ(client.Status().GetState(), c.state) << c.response;
    EXPECT_EQ(fs::exists(Destination()), c.written) << c.response;
    // Only a parsed status outside 2xx is logged. For example, 301 is logged, while a short 200
    // body and an unparsed head (status 0) are not.
    const bool refused = c.status != 0 && (c.status < 200 || c.status >= 300);
    EXPECT_EQ(log.find("answered with status " + std::to_string(c.status)) != std::string::npos,
              refused)
        << c.response << log;
  }
}

TEST_F(HTTPTransferTest, OversizedHeadIsRefused) {
  // One header line past kMaxHeaderLine fails on its own.
  Answer answer("HTTP/1.1 200 OK\r\nX-Long: " + std::string(kMaxHeaderLine + 10, 'a') + "\r\n\r\n");
  CHTTPTransfer client(false);
  ASSERT_TRUE(client.Get(Url(answer.Server), Destination(), false));
  EXPECT_EQ(client.Status().GetState(), StateTransferringFailed);
  std::string manyLines = "HTTP/1.1 200 OK\r\n";
  while (manyLines.size() <= kMaxResponseHead) manyLines += "X-A: b\r\n";
  Answer many(manyLines + "\r\n");
  ASSERT_TRUE(client.Get(Url(many.Server), Destination(), false));
  EXPECT_EQ(client.Status().GetState(), StateTransferringFailed);
  EXPECT_FALSE(fs::exists(Destination()));
}

TEST_F(HTTPTransferTest, AnnouncedBodyBeyondTheLimitIsLoggedAsTooLarge) {
  // The announced length is one past kMaxResponseBody. It must be reported as too large, not
  // malformed, matching the parser's TooLarge flag.
  Answer answer("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kMaxResponseBody + 1) +
                "\r\n\r\nabc");
  CHTTPTransfer client(false);
  const std::string log =
      CaptureLog([&] { ASSERT_TRUE(client.Get(Url(answer.Server), Destination(), false)); });
  EXPECT_EQ(client.Status().GetState(), StateTransferringFailed);
  EXPECT_NE(log.find("response body too large"), std::string::npos) << log;
  EXPECT_EQ(log.find("malformed"), std::string::npos) << log;
}

TEST_F(HTTPTransferTest, StallingServerEndsInTimeOut) {
  Answer answer("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart", true);
  CHTTPTransfer client(false);
  // The server stays silent after sending "part", so the 100 ms wait runs out.
  client.SetTimeout(100);
  ASSERT_TRUE(client.Get(Url(answer.Server), Destination(), false));
  EXPECT_EQ(client.Status().GetState(), StateTransferringFailed);
  // 4 bytes of the announced 100 arrived, so progress stays at 4 / 100 = 0.04.
  EXPECT_NEAR(client.Status().GetProgress(), 0.04f, 1e-6);
  EXPECT_FALSE(fs::exists(Destination()));
}

// A download that keeps coming finishes however long it takes: the time limit bounds only a
// request on the caller's thread, which it holds.
TEST_F(HTTPTransferTest, ASlowSteadyDownloadFinishesPastTheTimeLimit) {
  const std::string body = "all of it, one byte at a time";
  LoopbackServer server([&body](int fd, LoopbackServer& self) {
    LoopbackServer::ReadHttpRequest(fd);
    self.Trickle(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
                 10ms);
  });
  CHTTPTransfer client(false);
  client.SetTimeLimit(200);  // shorter than the whole answer takes to arrive
  // Passing true runs the request on a worker, so the time limit does not apply.
  ASSERT_TRUE(client.Get(Url(server), Destination(), true));
  while (client.Status().Busy) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(client.Status().GetState(), StateTransferringSuccessful);
  EXPECT_EQ(ReadFile(Destination()), body);
}

// A peer dripping a byte at a time never lets a single wait run out; moving less than the
// least rate ends the request, in the failed state and with one line saying why. A request on
// the caller's thread also ends at its time limit.
TEST_F(HTTPTransferTest, ADrippingPeerFailsAtTheLeastRateOrTheTimeLimit) {
  const struct {
    bool asynchronous;
    int leastBytes;
    int timeLimit;
    const char* why;
  } cases[] = {
      {true, 100, 100, "receive stopped: fewer than 100 bytes came or went in 300 ms"},
      {false, 100, 100000, "receive stopped: fewer than 100 bytes came or went in 300 ms"},
      {false, 1, 300, "receive stopped: the request took longer than 300 ms"},
  };
  for (const auto& c : cases) {
    LoopbackServer server([](int fd, LoopbackServer& self) {
      LoopbackServer::ReadHttpRequest(fd);
      self.Trickle(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(100000, 'x'),
                   50ms);
    });
    CHTTPTransfer client(false);
    // 100 bytes per 300 ms window, as the expected message states.
    client.SetLeastRate(c.leastBytes, 300);
    client.SetTimeLimit(c.timeLimit);
    const std::string log = CaptureLog([&] {
      ASSERT_TRUE(client.Get(Url(server), Destination(), c.asynchronous));
      while (client.Status().Busy) std::this_thread::sleep_for(5ms);
    });
    // Stopping the server ends its trickle before the checks run.
    server.Stop();
    EXPECT_EQ(client.Status().GetState(), StateTransferringFailed) << c.why;
    EXPECT_NE(log.find("HTTP client: " + std::string(c.why)), std::string::npos) << log;
    // Exactly one log line: the reason is reported once.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_FALSE(fs::exists(Destination()));
  }
}

// A large post to a peer that takes it in slowly but steadily goes out. Bytes count as moved
// once the peer has them, not while the system still holds them to send: the wait for the
// answer, after the last bytes were handed over, is progress while the peer still reads, for
// the least rate and for the time a single wait may take alike.
TEST_F(HTTPTransferTest, ALargePostToASlowSteadyPeerGoesOut) {
  // 2 << 20 is 2097152 bytes; at 4096 bytes per read and 5 ms each, that is 512 reads, or about
  // 2.56 s.
  constexpr std::size_t kBody = 2 << 20;  // at least 2.5 s at the peer's pace
  std::atomic<std::size_t> received{0};
  LoopbackServer server([&received](int fd, LoopbackServer&) {
    const int small = 16 * 1024;
    // A small receive buffer keeps the client from handing the whole body to the system at once,
    // so its sends keep blocking on the peer's pace.
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    LoopbackServer::ReadUntil(fd, "\r\n\r\n");
    char block[4096];
    while (received < kBody) {
      const ssize_t count = recv(fd, block, sizeof block, 0);
      // A client that gave up closes the connection; the loop returns and `received` stays short
      // of kBody.
      if (count <= 0) return;
      received += static_cast<std::size_t>(count);
      std::this_thread::sleep_for(5ms);
    }
    LoopbackServer::SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  });
  CHTTPTransfer client(false);
  client.SetLeastRate(4096, 1000);
  // A 1 s timeout is well below the 2.5 s upload, so this passes only if each wait counts the
  // peer's steady reading as progress.
  client.SetTimeout(1000);
  ASSERT_TRUE(client.Post(Url(server), std::string(kBody, 'p'), Destination(), true));
  while (client.Status().Busy) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(client.Status().GetState(), StateTransferringSuccessful);
  EXPECT_EQ(received, kBody);
}

TEST_F(HTTPTransferTest, RefusedConnectionAndInjectedOrHttpsUrlFailToConnect) {
  CHTTPTransfer client(false);
  const std::wstring closed =
      L"http://127.0.0.1:" + std::to_wstring(test::ClosedLoopbackPort()) + L"/";
  // A closed port is refused when connecting.
  ASSERT_TRUE(client.Get(closed, Destination(), false));
  EXPECT_EQ(client.Status().GetState(), StateConnectingFailed);

  // An empty host also fails at the connecting stage.
  ASSERT_TRUE(client.Get(L"http:///no-host", Destination(), false));
  EXPECT_EQ(client.Status().GetState(), StateConnectingFailed);

  LoopbackServer server([](int, LoopbackServer&) {});
  // The CR LF path makes the target invalid, so the request is refused before connecting.
  ASSERT_TRUE(client.Get(Url(server, "/x\r\nX-Evil: 1"), Destination(), false));
  EXPECT_EQ(client.Status().GetState(), StateConnectingFailed);
  // An https URL is never sent in the clear.
  const std::wstring secure = L"https://127.0.0.1:" + std::to_wstring(server.Port()) + L"/";
  ASSERT_TRUE(client.Post(secure, "password=secret", Destination(), false));
  EXPECT_EQ(client.Status().GetState(), StateConnectingFailed);
  // Zero accepted connections show that neither the injected request nor the https request opened
  // a socket.
  EXPECT_EQ(server.Accepted(), 0);
}

TEST_F(HTTPTransferTest, AbortEndsARunningRequestAndRefusesNone) {
  Answer answer("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", true);
  CHTTPTransfer client(false);
  ASSERT_TRUE(client.Get(Url(answer.Server), Destination(), true));
  // A second request while one is busy returns false and leaves the first running.
  EXPECT_FALSE(client.Get(Url(answer.Server), Destination(), true));  // one at a time
  while (client.Status().GetState() != StateTransferring) std::this_thread::yield();
  const auto start = std::chrono::steady_clock::now();
  client.Abort();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(client.Status().GetState(), StateCancelled);
  EXPECT_FALSE(client.Status().Busy);
}

// A script polls the state right after starting: it must not see the previous request's end.
TEST_F(HTTPTransferTest, ANewRequestReadsAsConnectingFromItsStart) {
  Answer first("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  CHTTPTransfer client(false);
  ASSERT_TRUE(client.Get(Url(first.Server), Destination(), false));
  ASSERT_EQ(client.Status().GetState(), StateTransferringSuccessful);
  LoopbackServer silent([](int, LoopbackServer& self) { self.WaitForStop(); });
  ASSERT_TRUE(client.Get(Url(silent), Destination(), true));
  // The state reads as connecting with progress 0 as soon as Get returns, although the silent
  // server never answers.
  EXPECT_EQ(client.Status().GetState(), StateConnecting);
  EXPECT_FLOAT_EQ(client.Status().GetProgress(), 0.0f);
  client.Abort();
  EXPECT_EQ(client.Status().GetState(), StateCancelled);
}

// A large body goes out from the worker, slice by slice, so an abort ends it at once.
TEST_F(HTTPTransferTest, AbortEndsALargePostThatThePeerDoesNotRead) {
  LoopbackServer server([](int, LoopbackServer& self) { self.WaitForStop(); });
  CHTTPTransfer client(false);
  // 16 MiB to a peer that never reads fills the socket buffers, so the worker blocks mid-send.
  ASSERT_TRUE(client.Post(Url(server), std::string(16 << 20, 'p'), Destination(), true));
  while (client.Status().GetState() != StateTransferring) std::this_thread::yield();
  // The pause gives the worker time to be blocked in a send when Abort comes.
  std::this_thread::sleep_for(50ms);
  const auto start = std::chrono::steady_clock::now();
  client.Abort();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(client.Status().GetState(), StateCancelled);
  server.Stop();
}

TEST_F(HTTPTransferTest, ProxyFromTheEnvironmentCarriesTheRequest) {
  Answer proxy("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nvp");
  setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Server.Port())).c_str(), 1);
  // Passing true lets the client take its proxy from http_proxy.
  CHTTPTransfer client(true);
  ASSERT_TRUE(client.Get(L"http://far.away.invalid/page", Destination(), false));
  // Unsetting right after the synchronous Get keeps later tests from seeing the proxy.
  unsetenv("http_proxy");
  EXPECT_EQ(client.Status().GetState(), StateTransferringSuccessful);
  // The proxy receives the absolute upper-cased URL with the default port 80. The .invalid host
  // never has to resolve, because the connection goes to the proxy.
  EXPECT_EQ(proxy.Request.substr(0, proxy.Request.find("\r\n")),
            "GET HTTP://FAR.AWAY.INVALID:80/page HTTP/1.1");
}

TEST(TransferStatus, StateProgressAndChangeFlag) {
  CTransferStatus status;
  status.SetState(StateTransferring);
  // Values outside the known states are ignored, so the state stays StateTransferring.
  status.SetState(7);
  status.SetState(-1);
  EXPECT_EQ(status.GetState(), StateTransferring);
  // Progress is clamped to 1, and NaN reads as 0.
  status.SetProgress(1.5f);
  EXPECT_FLOAT_EQ(status.GetProgress(), 1.0f);
  status.SetProgress(std::nanf(""));
  EXPECT_FLOAT_EQ(status.GetProgress(), 0.0f);
  // While paused, a change is recorded but TakeChange returns false. After resuming, it returns
  // true once and then clears.
  status.Pause(true);
  EXPECT_FALSE(status.TakeChange());
  EXPECT_TRUE(status.HasChange());
  status.Pause(false);
  EXPECT_TRUE(status.TakeChange());
  EXPECT_FALSE(status.TakeChange());
}

}  // namespace
}  // namespace tarn::gui
