#pragma once
// The protocol engine of the mail client widget: sends one message over SMTP (no
// authentication, no encryption) on a worker thread, reporting state and progress. A
// dialogue fails once it moves less than its least rate (1 KiB in 30 s by default), so a
// large mail on a slow link goes out while a server answering a byte at a time does not
// hold it; an abort is seen within a few milliseconds. The worker is joined before the
// object goes away.
#include <ctime>
#include <functional>
#include <string>

#include "gui/MailMessage.h"
#include "gui/TransferStatus.h"
#include "platform/Socket.h"

namespace tarn::gui {

class CSMTPTransfer {
 public:
  static constexpr int DefaultPort = 25;
  static constexpr int MessageSlice = 1024;
  static constexpr std::size_t MaxReply = 64 * 1024;
  static constexpr int DefaultLeastRateBytes = 1024;
  static constexpr int DefaultLeastRatePeriod = 30000;

  CSMTPTransfer();
  ~CSMTPTransfer();
  CSMTPTransfer(const CSMTPTransfer&) = delete;
  CSMTPTransfer& operator=(const CSMTPTransfer&) = delete;

  // Starts the dialogue on a new thread. False, with a log line and nothing sent, while
  // another mail is being sent or when IsMailHeaderSafe refuses the fields (the state is
  // then StateConnectingFailed).
  bool Send(const MailFields& mail);
  // Raises abort and waits until the running dialogue has ended, which it does within a
  // few milliseconds.
  void Abort();

  CTransferStatus& Status() { return m_Status; }
  const CTransferStatus& Status() const { return m_Status; }
  void SetPort(int port) { m_Port = port; }
  void SetTimeout(int milliseconds) { m_Socket.SetTimeout(milliseconds); }
  // The least progress of later mails: a dialogue that moves fewer than bytes in any period
  // of that many milliseconds fails, with a log line.
  void SetLeastRate(int bytes, int milliseconds) {
    m_LeastRateBytes = bytes;
    m_LeastRatePeriod = milliseconds;
  }
  // The clock that dates the message (the system time by default).
  void SetClock(std::function<std::time_t()> clock) { m_Clock = std::move(clock); }

 private:
  void RunSession();
  bool Exchange(const std::string& command, const char* expected);
  bool SendText(std::string_view text);
  // A whole reply, and its code ("" when its last line has none).
  bool ReadReply(std::string& reply, std::string& code);
  bool CheckReply(const char* expected);
  bool SendMessage(const std::string& message);
  void End(int state);
  bool Fail(int state);
  // Logs the socket's error, unless an abort caused it.
  void LogSocketError();

  platform::CSocket m_Socket;
  MailFields m_Mail;
  std::string m_Pending;
  int m_Port = DefaultPort;
  int m_LeastRateBytes = DefaultLeastRateBytes;
  int m_LeastRatePeriod = DefaultLeastRatePeriod;
  std::function<std::time_t()> m_Clock;
  CTransferStatus m_Status;
  CTransferWorker m_Worker;
};

}  // namespace tarn::gui
