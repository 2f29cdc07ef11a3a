/*
 * Sets up the connection to the logging service and delivers lines through it. The constructor
 * reads log.ini, the TARN_LOG_STDERR level and the host name; when asked to connect, it finds the
 * service socket, creates a shared block and two semaphores under one GUID, registers their names
 * and sends a hello payload. Each Write mirrors the line to standard error, hands it to the
 * collector and, while m_Enabled holds, builds a record for Send, which serialises writers on
 * m_Lock and waits on the write semaphore. A send timeout or destruction clears m_Enabled for
 * good. The names are unlinked only once, and only by the creating process.
 */
#include "log/LogClient.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "log/LogWire.h"
#include "platform/Folders.h"
#include "platform/Guid.h"
#include "platform/Ini.h"
#include "platform/Switches.h"
#include "platform/Text.h"

namespace tarn::core {
namespace {

// Used both as the length asked of the ini reader and as the byte capacity the recipient list is
// cut to.
constexpr std::size_t kIniValueLength = 255;
constexpr std::size_t kComputerNameLength = 1024;

// The lowest level that TARN_LOG_STDERR asks to see; none when it is not a whole number,
// which is said on standard error, where the lines were asked for.
std::int32_t MirrorLevelRequested(std::int32_t none) {
  const char* text = platform::ReadSwitch(platform::Switch::LogStderr);
  // An unset or empty variable turns mirroring off without a warning.
  if (!text || !*text) return none;
  char* end = nullptr;
  const long level = std::strtol(text, &end, 10);
  // strtol stops at the first non-digit, so "20" gives 20, while "20x" leaves end at 'x' and "-1"
  // is out of range; both fall through to the warning.
  if (*end == '\0' && level >= 0 && level <= 1000) return static_cast<std::int32_t>(level);
  std::fprintf(stderr, "TARN_LOG_STDERR is \"%s\", not a level from 0 to 1000: only critical lines are shown\n",
               text);
  return none;
}

std::wstring ReadComputerName() {
  // One byte more than gethostname may fill, and zeroed, so a truncated name that comes back
  // without a terminator still ends in NUL.
  char name[kComputerNameLength + 1] = {};
  if (gethostname(name, kComputerNameLength) != 0) return {};
  return platform::Utf8ToWide(name).substr(0, kComputerNameLength);
}

// The UTF-8 text cut to fit a terminated buffer of `capacity` bytes, at a character boundary.
std::string CutUtf8(std::string text, std::size_t capacity) {
  if (text.size() < capacity) return text;
  // The last byte is kept for the terminator and the cut moves back over continuation bytes. For
  // example, "abéc" is 5 bytes; with capacity 4, end starts at 3, which is the 0xA9 continuation
  // byte of é, so end moves to 2 and the result is "ab".
  std::size_t end = capacity - 1;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// Empty (no service reachable) when the session has no private runtime folder.
std::string ServiceSocketPath() {
  const std::string folder = platform::WideToUtf8(platform::GetRuntimeFolder());
  return folder.empty() ? folder : folder + "/" + CLogClient::kServiceSocketName;
}

void Mirror(const wchar_t* channel, std::int32_t level, const wchar_t* text) {
  // Gives, for example, "[core 20] text", written with a single fwrite so that it appears as one
  // line.
  const std::string line = "[" + platform::WideToUtf8(channel) + " " + std::to_string(level) +
                           "] " + platform::WideToUtf8(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

// The recipients start with the local-machine entry, and ReadIni appends to it. ReadIni runs
// before Connect because the registration carries m_Recipients and the hello carries m_Project,
// and both can come from the ini.
CLogClient::CLogClient(std::wstring project, bool connect, std::chrono::milliseconds sendTimeout)
    : m_Recipients{kLocalMachine},
      m_Project(std::move(project)),
      m_ComputerName(ReadComputerName()),
      m_MirrorLevel(MirrorLevelRequested(kNoMirror)),
      m_SendTimeout(sendTimeout) {
  ReadIni();
  if (connect) Connect();
}

CLogClient::~CLogClient() {
  // Holding m_Lock lets a send in progress finish before the objects go. A Send that is waiting
  // for the lock then sees m_Enabled cleared at its second check.
  std::lock_guard<std::mutex> lock(m_Lock);
  m_Enabled.store(false);
  ReleaseSharedObjects();
}

void CLogClient::ReadIni() {
  const std::wstring file = L"log.ini";  // in the current folder, not the executable's
  const std::wstring project =
      platform::GetPrivateProfileString(L"general", L"project", L"", kIniValueLength, file);
  // A non-empty project in the ini replaces the one given to the constructor.
  if (!project.empty()) m_Project = project;
  const std::wstring recipients =
      platform::GetPrivateProfileString(L"general", L"recepient", L"", kIniValueLength, file);
  if (recipients.empty()) return;
  // For example, "a,b" adds "a" and "b" after ".". The value is cut to 254 bytes at a character
  // boundary before it is split.
  for (std::string& name :
       logwire::SplitRecipients(CutUtf8(platform::WideToUtf8(recipients), kIniValueLength))) {
    m_Recipients.push_back(std::move(name));
  }
}

bool CLogClient::Connect() {
  if (IsEnabled()) return true;
  // Look for the service first, so that a run without it creates nothing.
  auto service = platform::CLocalDatagramSender::Connect(ServiceSocketPath());
  if (!service) return false;
  // Runs in the constructor: no other thread sees the client yet, so no lock is taken.
  if (!CreateSharedObjects() || !RegisterWithService(*service)) {
    ReleaseSharedObjects();
    return false;
  }
  // The hello is the first payload, so it is sent while m_PayloadsSent is 0 and unlinks nothing.
  // Its result becomes Connect's result.
  return SendHello();
}

bool CLogClient::CreateSharedObjects() {
  const auto uuid = platform::CreateGuidString();
  if (!uuid) return false;
  m_BlockName = "/" + *uuid + "_file";
  m_ReadEventName = "/" + *uuid + "_readevent";
  m_WriteEventName = "/" + *uuid + "_writeevent";
  m_Creator = getpid();
  // This is set before anything is created, so that ReleaseSharedObjects after a partial failure
  // unlinks whatever was made.
  m_NamesLinked.store(true);

  m_Block = platform::CSharedMemoryBlock::Create(m_BlockName, logwire::kBlockSize);
  if (!m_Block) return false;
  // The write semaphore starts at 1, so the first Send does not wait. The read semaphore is
  // created only when the write one was.
  m_WriteEvent = platform::CNamedSemaphore::Create(m_WriteEventName, 1);
  if (m_WriteEvent) m_ReadEvent = platform::CNamedSemaphore::Create(m_ReadEventName, 0);
  if (!m_WriteEvent || !m_ReadEvent) {
    std::fputs("failed on CreateEvent()\n", stdout);
    return false;
  }
  return true;
}

bool CLogClient::RegisterWithService(platform::CLocalDatagramSender& service) {
  const std::string message =
      logwire::BuildRegistration(static_cast<std::uint32_t>(getpid()), m_BlockName,
                                 m_ReadEventName, m_WriteEventName, m_Recipients);
  const bool sent = service.Send(message.data(), message.size());
  if (!sent) std::fputs("failed on WriteFile()\n", stdout);
  // A failed registration leaves the client disabled, and Connect then releases the objects.
  m_Enabled.store(sent);
  return sent;
}

bool CLogClient::SendHello() {
  const std::string hello = logwire::BuildHello(m_ComputerName, m_Project);
  return Send(hello.data(), hello.size());
}

bool CLogClient::Write(const wchar_t* channel, std::int32_t level, const wchar_t* text) {
  // A null channel or null text is written as empty. Mirroring and the collector run even when the
  // client is disabled, so the return value reflects only the service.
  channel = channel ? channel : L"";
  text = text ? text : L"";
  if (IsMirrored(level)) Mirror(channel, level, text);
  // The atomic check skips the lock when no collector is set. Holding the lock makes SetCollector
  // wait while a collector call is running.
  if (IsCollecting()) {
    std::lock_guard<std::mutex> lock(m_CollectorLock);
    if (m_Collector) m_Collector(channel, level, text);
  }
  if (!IsEnabled()) return false;
  const std::string record = logwire::BuildRecord(logwire::LocalTimeNow(), channel, level, text);
  return Send(record.data(), record.size());
}

void CLogClient::ShowOnStderr(std::int32_t level, const std::string& text) const {
  // With a mirror level of 20, ShowOnStderr(20, …) prints nothing because Write already shows that
  // line, while ShowOnStderr(10, …) prints. At Critical level and above it never prints.
  if (IsMirrored(level) || IsCollecting()) return;
  const std::string line = text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void CLogClient::SetCollector(Collector collector) {
  std::lock_guard<std::mutex> lock(m_CollectorLock);
  m_Collector = std::move(collector);
  m_Collecting.store(static_cast<bool>(m_Collector));
}

bool CLogClient::Send(const void* data, std::size_t length) {
  if (!IsEnabled()) return false;
  std::lock_guard<std::mutex> lock(m_Lock);
  // The flag is checked again under the lock, because the first check ran without it.
  if (!IsEnabled()) return false;  // another thread timed out while this one waited for the lock
  const auto waited = m_WriteEvent->Wait(m_SendTimeout);
  if (waited == platform::CNamedSemaphore::WaitResult::TimedOut) {
    // The service is taken to have stopped: the client stays disabled and the names are removed.
    m_Enabled.store(false);
    UnlinkNames();
    return false;
  }
  // Only the service gives the write semaphore back: it has opened every object by now.
  if (waited == platform::CNamedSemaphore::WaitResult::Signalled && m_PayloadsSent > 0) {
    UnlinkNames();
  }
  // The block is filled before the read semaphore is posted, so the service never sees a
  // half-written payload.
  logwire::PlacePayload(m_Block->Data(), data, length);
  m_ReadEvent->Post();
  ++m_PayloadsSent;
  return true;
}

void CLogClient::UnlinkNames() {
  // The exchange makes a second call return at once; the pid check keeps a forked child from
  // unlinking the parent's names.
  if (getpid() != m_Creator || !m_NamesLinked.exchange(false)) return;
  for (auto* semaphore : {&m_ReadEvent, &m_WriteEvent}) {
    if (*semaphore) (*semaphore)->Unlink();
  }
  if (m_Block) m_Block->Unlink();
}

void CLogClient::ReleaseSharedObjects() {
  // The names are removed while the objects are still open, and the objects are then closed.
  UnlinkNames();
  m_ReadEvent.reset();
  m_WriteEvent.reset();
  m_Block.reset();
}

namespace {
CLogClient* g_LogClient = nullptr;
}

CLogClient& GetLogClient() {
  // A function-local static, so the client is created once even when threads race on the first
  // call. It is never deleted; at exit only the names are removed.
  static CLogClient* client = [] {
    g_LogClient = new CLogClient(L"untitled_project", true);
    std::atexit([] { g_LogClient->UnlinkNames(); });
    return g_LogClient;
  }();
  return *client;
}

}  // namespace tarn::core
