/*
 * Checks the logging client against a fake logging service that the test runs itself. The fake
 * service binds a datagram socket in the test's runtime folder and reads the client's registration
 * from it. It then opens the shared block and the two named semaphores that the registration
 * names. After that, each payload is handed over in strict turns: the client posts the read event,
 * the service takes the payload, and the service posts the write event to let the next one
 * through. Other tests capture standard error to check which lines are mirrored there when no
 * service listens.
 */
#include "log/LogClient.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "log/LogWire.h"
#include "log/SubSystemLogClient.h"
#include "platform/Ipc.h"

namespace tarn::core {
namespace {

using namespace std::chrono_literals;
using platform::CNamedSemaphore;

std::uint32_t ReadU32(const unsigned char* bytes) {
  // Little-endian: bytes 04 03 02 01 give 0x01020304. The top byte is widened first because
  // shifting a byte of 0x80 or more left by 24 as an int would overflow.
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// A logging service of our own, listening where the client looks for it.
class FakeService {
 public:
  // What one registration datagram held: the process id word, then every NUL-ended string after
  // it, in order.
  struct Registration {
    std::uint32_t processId = 0;
    std::vector<std::string> strings;  // block, read event, write event, recipients, ""
  };

  // If the bind fails, m_Socket stays empty and Accept reports false, so a test fails cleanly
  // instead of hanging.
  explicit FakeService(const std::string& folder)
      : m_Socket(platform::CLocalDatagramReceiver::Bind(folder + "/" +
                                                        CLogClient::kServiceSocketName)) {}

  // Reads the registration and opens the objects it names.
  bool Accept() {
    if (!m_Socket) return false;
    // Gives the client two seconds to register; without a datagram, or with one shorter than the
    // id word, there is nothing to read.
    const auto datagram = m_Socket->Receive(2000ms);
    if (!datagram || datagram->size() < 4) return false;
    registration.processId = ReadU32(datagram->data());
    std::string current;
    for (std::size_t i = 4; i < datagram->size(); ++i) {
      // Each NUL ends one string, so ".\0alpha\0,b\0\0" yields ".", "alpha", ",b" and the empty
      // end marker. Bytes after the last NUL are dropped.
      if ((*datagram)[i]) {
        current += static_cast<char>((*datagram)[i]);
      } else {
        registration.strings.push_back(std::move(current));
        current.clear();
      }
    }
    // Needs the three object names, at least one recipient and the empty string that ends the
    // list.
    if (registration.strings.size() < 5) return false;
    m_Block = platform::CSharedMemoryBlock::Open(registration.strings[0], logwire::kBlockSize);
    m_ReadEvent = CNamedSemaphore::Open(registration.strings[1]);
    m_WriteEvent = CNamedSemaphore::Open(registration.strings[2]);
    return m_Block && m_ReadEvent && m_WriteEvent;
  }

  // The next payload and its length word; nothing when none came in time.
  std::optional<std::pair<std::uint32_t, std::string>> Take() {
    // The client posts the read event only after a payload is in the block, so timing out here
    // means nothing was sent.
    if (m_ReadEvent->Wait(2000ms) != CNamedSemaphore::WaitResult::Signalled) return std::nullopt;
    const std::uint32_t length = ReadU32(m_Block->Data());
    const auto* payload = reinterpret_cast<const char*>(m_Block->Data() + 4);
    // The length word may exceed kMaxPayload (see PayloadOverTheCapKeepsItsLengthWord), so the
    // copy is capped to stay inside the block.
    return std::make_pair(length, std::string(payload, std::min<std::size_t>(length, logwire::kMaxPayload)));
  }

  // Until this post, the client's next write waits on the write event; left out, the client times
  // out and disables itself.
  void Acknowledge() { m_WriteEvent->Post(); }

  // Whether any of the registered names can still be opened.
  bool NamesExist() const {
    // The tests expect false once the exchange has run.
    return platform::CSharedMemoryBlock::Open(registration.strings[0], logwire::kBlockSize) ||
           CNamedSemaphore::Open(registration.strings[1]) ||
           CNamedSemaphore::Open(registration.strings[2]);
  }

  Registration registration;

 private:
  std::optional<platform::CLocalDatagramReceiver> m_Socket;
  std::optional<platform::CSharedMemoryBlock> m_Block;
  std::optional<CNamedSemaphore> m_ReadEvent;
  std::optional<CNamedSemaphore> m_WriteEvent;
};

// Runs each test in a fresh folder that is both the runtime folder and the current folder.
class LogClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so the template has to be a writable array.
    char pattern[] = "/tmp/tarnlog.XXXXXX";  // short: socket paths are limited to 108 bytes
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_Folder = pattern;
    m_OldFolder = std::filesystem::current_path();
    std::filesystem::current_path(m_Folder);
    // Points the client's search for the service socket at the folder where FakeService binds.
    setenv("XDG_RUNTIME_DIR", m_Folder.c_str(), 1);
    // An inherited mirror setting would add lines to the standard error that some tests capture.
    unsetenv("TARN_LOG_STDERR");
  }
  void TearDown() override {
    // Leaves the folder before deleting it.
    std::filesystem::current_path(m_OldFolder);
    std::filesystem::remove_all(m_Folder);
  }
  void WriteIni(const std::string& text) { std::ofstream(m_Folder + "/log.ini") << text; }

  std::string m_Folder;
  std::filesystem::path m_OldFolder;
};

TEST_F(LogClientTest, WithoutServiceEveryCallReturnsAtOnce) {
  // Even with a ten-second timeout, every call must return at once when nobody is listening.
  CLogClient client(L"untitled_project", true, 10000ms);
  EXPECT_FALSE(client.IsEnabled());
  EXPECT_FALSE(client.IsListening());
  EXPECT_FALSE(client.Write(L"core", Info, L"lost"));
  EXPECT_FALSE(client.Send("x", 1));
}

TEST_F(LogClientTest, RegistersSaysHelloAndSendsRecords) {
  // The project name from the ini replaces the one given to the constructor, as the hello below
  // shows.
  WriteIni("[General]\nproject = demo\nrecepient=alpha,beta\n");
  FakeService service(m_Folder);
  CLogClient client(L"untitled_project", true);
  ASSERT_TRUE(service.Accept());
  ASSERT_TRUE(client.IsEnabled());

  const auto& strings = service.registration.strings;
  EXPECT_EQ(service.registration.processId, static_cast<std::uint32_t>(getpid()));
  // Every name shares the same 36 characters after the leading slash and differs only in its
  // suffix.
  const std::string id = strings[0].substr(1, 36);
  EXPECT_EQ(strings[0], "/" + id + "_file");
  EXPECT_EQ(strings[1], "/" + id + "_readevent");
  EXPECT_EQ(strings[2], "/" + id + "_writeevent");
  // "." always comes first, then the ini recipients in order, then the empty end marker.
  EXPECT_EQ(std::vector<std::string>(strings.begin() + 3, strings.end()),
            (std::vector<std::string>{".", "alpha", "beta", ""}));

  const auto hello = service.Take();
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->second, logwire::BuildHello(client.GetComputerName(), L"demo"));
  EXPECT_EQ(hello->first, hello->second.size());
  service.Acknowledge();

  CSubSystemLogClient channel(L"gui", &client);
  channel.LogFormat(Warning, L"%s has %d items", L"list", 3);
  const auto record = service.Take();
  ASSERT_TRUE(record);
  // The time is {} here and real in the sent record. Bytes 4 to 19 hold the eight 16-bit time
  // fields (4 + 8 × 2 = 20), so only the length word and everything from byte 20 on are compared.
  const std::string expected = logwire::BuildRecord({}, L"gui", Warning, L"list has 3 items");
  EXPECT_EQ(record->first, expected.size());
  EXPECT_EQ(record->second.substr(0, 4), expected.substr(0, 4));  // the length R again
  EXPECT_EQ(record->second.substr(20), expected.substr(20));      // all behind the time
  EXPECT_FALSE(service.NamesExist()) << "names stay once the service has opened them";
}

// The hello is never acknowledged, so the first Write waits the 50 ms timeout for the write event,
// fails, and switches the client off for good.
TEST_F(LogClientTest, ServiceThatStopsAnsweringDisablesTheClient) {
  FakeService service(m_Folder);
  CLogClient client(L"untitled_project", true, 50ms);
  ASSERT_TRUE(service.Accept());
  const auto hello = service.Take();  // taken, but never acknowledged
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->second, logwire::BuildHello(client.GetComputerName(), L"untitled_project"));

  EXPECT_FALSE(client.Write(L"core", Error, L"waits for the timeout and is dropped"));
  EXPECT_FALSE(client.IsEnabled());
  EXPECT_FALSE(client.Write(L"core", Error, L"returns at once"));
  EXPECT_FALSE(service.NamesExist());
}

// Four threads share one client. Each record's length word must match its own size, so no two
// records overlap in the block.
TEST_F(LogClientTest, RecordsFromManyThreadsArriveWhole) {
  FakeService service(m_Folder);
  CLogClient client(L"untitled_project", true);
  ASSERT_TRUE(service.Accept());
  ASSERT_TRUE(service.Take());
  service.Acknowledge();

  constexpr int kThreads = 4, kLines = 50;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&client, t] {
      CSubSystemLogClient channel(L"misc", &client);
      for (int i = 0; i < kLines; ++i) channel.LogFormat(Info, "thread %d line %d", t, i);
    });
  }
  int received = 0;
  for (; received < kThreads * kLines; ++received) {
    const auto record = service.Take();
    ASSERT_TRUE(record);
    ASSERT_EQ(record->first, record->second.size());
    ASSERT_EQ(ReadU32(reinterpret_cast<const unsigned char*>(record->second.data())), record->first);
    service.Acknowledge();
  }
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(received, kThreads * kLines);
}

// "1" is the lowest level mirrored, so Info (10) and Error (30) both reach standard error even
// though no service exists.
TEST_F(LogClientTest, MirrorsEveryLineToStandardErrorBeforeTheEnabledTest) {
  setenv("TARN_LOG_STDERR", "1", 1);
  CLogClient client(L"untitled_project", true);
  CSubSystemLogClient channel(L"core", &client);
  ASSERT_FALSE(client.IsEnabled());
  EXPECT_TRUE(channel.IsListening());

  ::testing::internal::CaptureStderr();
  channel.LogString(Info, "caf\xC3\xA9");
  channel.LogFormat(Error, L"%s=%d", L"x", 5);
  const std::string output = ::testing::internal::GetCapturedStderr();
  // Each mirrored line is "[channel level] text"; the wide format text arrives as narrow text.
  EXPECT_EQ(output, "[core 10] caf\xC3\xA9\n[core 30] x=5\n");
}

// The switch names the lowest level shown; what is no level shows only what always shows, and
// says so.
TEST_F(LogClientTest, TheSwitchNamesTheLowestLevelShown) {
  // Trace is 0, Info 10, Warning 20 and Critical 40. A value that isn't a number from 0 to 1000
  // prints one warning and then mirrors only critical lines; an empty value mirrors the same lines
  // without the warning.
  const std::pair<const char*, const char*> cases[] = {
      {"0", "[core 0] trace\n[core 10] info\n[core 20] warning\n[core 40] critical\n"},
      {"1", "[core 10] info\n[core 20] warning\n[core 40] critical\n"},
      {"20", "[core 20] warning\n[core 40] critical\n"},
      {"yes",
       "TARN_LOG_STDERR is \"yes\", not a level from 0 to 1000: only critical lines are shown\n[core 40] critical\n"},
      {"", "[core 40] critical\n"}};
  for (const auto& [value, shown] : cases) {
    setenv("TARN_LOG_STDERR", value, 1);
    ::testing::internal::CaptureStderr();
    // The setting is in place before each client is made; each case uses a fresh client inside its
    // own capture.
    CLogClient client(L"untitled_project", true);
    CSubSystemLogClient channel(L"core", &client);
    channel.LogString(Trace, "trace");
    channel.LogFormat(Info, L"%s", L"info");
    channel.LogString(Warning, "warning");
    channel.LogString(Critical, "critical");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), shown) << "TARN_LOG_STDERR=" << value;
  }
}

// A critical line says why the program stops: it reaches standard error even with no service
// and no mirror, and the lines below it still go nowhere.
TEST_F(LogClientTest, CriticalLinesAlwaysReachStandardError) {
  // With neither a service nor a mirror, Error (30) goes nowhere, while Critical (40) and Fatal
  // (50) are still printed.
  CLogClient client(L"untitled_project", true);
  CSubSystemLogClient channel(L"core", &client);
  ASSERT_FALSE(channel.IsListening());
  ::testing::internal::CaptureStderr();
  channel.LogString(Error, "lost");
  channel.LogFormat(Critical, L"%s is missing; shutting down", L"branch/branch.xml");
  channel.LogString(Fatal, "stop");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[core 40] branch/branch.xml is missing; shutting down\n[core 50] stop\n");
}

}  // namespace
}  // namespace tarn::core
