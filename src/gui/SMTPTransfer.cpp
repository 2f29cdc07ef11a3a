#include "gui/SMTPTransfer.h"

#include "log/SubSystemLogClient.h"
#include "platform/Text.h"

namespace tarn::gui {

namespace {

// True when reply holds a complete reply, ended by the line feed of its last line: a line
// that is not continued ("NNN-" continues one). length receives the reply's length and
// lastLine the start of its last line.
bool IsCompleteReply(std::string_view reply, std::size_t& length, std::size_t& lastLine) {
  std::size_t start = 0;
  while (true) {
    const std::size_t end = reply.find('\n', start);
    if (end == std::string_view::npos) return false;
    const std::string_view line = reply.substr(start, end - start);
    if (line.size() < 4 || line[3] != '-') {
      length = end + 1;
      lastLine = start;
      return true;
    }
    start = end + 1;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The code of a reply is that of its last line: exactly three digits, then a blank or the
// end of the line. Empty when the line has no such code.
std::string_view ReplyCode(std::string_view lastLine) {
  if (lastLine.size() < 3 || !IsDigit(lastLine[0]) || !IsDigit(lastLine[1]) ||
      !IsDigit(lastLine[2]))
    return {};
  const char next = lastLine.size() > 3 ? lastLine[3] : '\n';
  return next == ' ' || next == '\r' || next == '\n' ? lastLine.substr(0, 3) : std::string_view();
}

}  // namespace

CSMTPTransfer::CSMTPTransfer() : m_Clock([] { return std::time(nullptr); }) {
  m_Socket.SetCancelFlag(&m_Status.Abort);
}

CSMTPTransfer::~CSMTPTransfer() { Abort(); }

bool CSMTPTransfer::Send(const MailFields& mail) {
  if (m_Status.Busy.exchange(true)) {
    GetLog().LogString(core::Warning, L"SMTP client: a mail is still being sent; new one refused");
    return false;
  }
  m_Worker.Join();
  m_Status.Abort = false;
  m_Status.Pause(false);
  if (!IsMailHeaderSafe(mail)) {
    GetLog().LogString(core::Error,
                       L"SMTP client: a header value holds a control character, or the "
                       L"recipient an angle bracket");
    End(StateConnectingFailed);
    return false;
  }
  m_Mail = mail;
  // Set here as well as by the worker, so that a script reading them right after Send never
  // sees the end of the previous mail.
  m_Status.SetProgress(0.0f);
  m_Status.SetState(StateConnecting);
  m_Worker.Start([this] { RunSession(); });
  return true;
}

void CSMTPTransfer::Abort() {
  m_Status.Abort = true;
  m_Worker.Join();
}

void CSMTPTransfer::End(int state) {
  m_Status.SetState(state);
  m_Socket.Close();
  m_Pending.clear();
  m_Status.Busy = false;
}

bool CSMTPTransfer::Fail(int state) {
  End(m_Status.Abort ? StateCancelled : state);
  return false;
}

void CSMTPTransfer::LogSocketError() {
  // A wait that the script's abort ended is no error: the state tells that it was cancelled.
  if (m_Status.Abort) return;
  if (m_Socket.GetError() == platform::CSocket::ErrorTooSlow)
    GetLog().LogFormat(core::Error, "SMTP client: stopped: fewer than %d bytes came or went in %d ms",
                       m_LeastRateBytes, m_LeastRatePeriod);
  else
    GetLog().LogFormat(core::Error, "SMTP client: %s",
                       platform::CSocket::DescribeError(m_Socket.GetError()));
}

bool CSMTPTransfer::SendText(std::string_view text) {
  m_Socket.Send(text.data(), static_cast<int>(text.size()));
  if (m_Socket.GetError() == 0) return true;
  LogSocketError();
  return false;
}

bool CSMTPTransfer::ReadReply(std::string& reply, std::string& code) {
  char block[256];
  std::size_t length = 0;
  std::size_t lastLine = 0;
  while (!IsCompleteReply(m_Pending, length, lastLine)) {
    if (m_Pending.size() > MaxReply) {
      GetLog().LogString(core::Error, L"SMTP client: server reply too long");
      return false;
    }
    const int count = m_Socket.Recv(block, static_cast<int>(sizeof block));
    if (m_Socket.GetError() != 0) {
      LogSocketError();
      return false;
    }
    m_Pending.append(block, static_cast<std::size_t>(count));
  }
  reply = m_Pending.substr(0, length);
  code = ReplyCode(std::string_view(reply).substr(lastLine));
  m_Pending.erase(0, length);
  return true;
}

bool CSMTPTransfer::CheckReply(const char* expected) {
  std::string reply, code;
  if (!ReadReply(reply, code)) return false;
  if (*expected != '\0' && code != expected) {
    GetLog().LogString(core::Error, reply);
    return false;
  }
  return true;
}

bool CSMTPTransfer::Exchange(const std::string& command, const char* expected) {
  return SendText(command) && CheckReply(expected);
}

bool CSMTPTransfer::SendMessage(const std::string& message) {
  const std::size_t length = message.size();
  for (std::size_t at = 0; at <= length; at += MessageSlice) {
    const std::size_t end = at + MessageSlice < length ? at + MessageSlice : length;
    m_Socket.Send(message.data() + at, static_cast<int>(end - at));
    if (m_Status.Abort) return Fail(StateCancelled);
    if (m_Socket.GetError() != 0) {
      LogSocketError();
      return Fail(StateTransferringFailed);
    }
    m_Status.SetProgress(static_cast<float>(static_cast<double>(end) / length));
  }
  return true;
}

void CSMTPTransfer::RunSession() {
  m_Socket.Startup();
  m_Socket.SetLeastRate(m_LeastRateBytes, m_LeastRatePeriod);
  m_Status.SetProgress(0.0f);
  m_Status.SetState(StateConnecting);
  if (!m_Socket.Connect(m_Mail.Server, m_Port) || !CheckReply("220"))
    return void(Fail(StateConnectingFailed));
  if (m_Status.Abort) return End(StateCancelled);
  if (!Exchange("EHLO " + platform::WideToUtf8(m_Mail.Server) + "\r\n", "250"))
    return void(Fail(StateConnectingFailed));
  if (m_Status.Abort) return End(StateCancelled);
  m_Status.SetState(StateConnectingSuccessful);
  m_Status.SetState(StateTransferring);
  const std::string commands[] = {
      "MAIL FROM: <>\r\n", "RCPT TO: <" + platform::WideToUtf8(m_Mail.To) + ">\r\n", "DATA\r\n"};
  const char* const replies[] = {"250", "250", "354"};
  for (int i = 0; i < 3; ++i) {
    if (!Exchange(commands[i], replies[i])) return void(Fail(StateTransferringFailed));
    if (m_Status.Abort) return End(StateCancelled);
  }
  if (!SendMessage(BuildMailMessage(m_Mail, m_Clock()))) return;
  if (!CheckReply("250")) return void(Fail(StateTransferringFailed));
  if (SendText("QUIT\r\n")) CheckReply("");
  End(StateTransferringSuccessful);
}

}  // namespace tarn::gui
