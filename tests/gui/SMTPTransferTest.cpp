/*
 * Drives CSMTPTransfer against a scripted loopback mail server and checks the commands it sends,
 * the message text and the state it ends in. The client works in the background after Send
 * returns. The tests poll Status().Busy or the state, and read the server's recorded commands and
 * message only once the client is done. The cases cover success, sending twice, refusals at each
 * step, reply codes, a slow or silent server, Abort, and fields that would alter a command or
 * header. The last tests call the message helpers BuildMailMessage, EncodeMailBase64, DotStuff and
 * FormatMailDate directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "gui/SMTPTransfer.h"
#include "misc/Base64.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"

namespace tarn::gui {
namespace {

namespace fs = std::filesystem;
using ::tarn::graphics::test::CaptureLog;
using ::tarn::test::LoopbackServer;
using namespace std::chrono_literals;

// A scripted mail server: a greeting, then one reply per command line, the message after
// DATA read up to its end mark. It keeps the command lines and the last message.
class MailServer {
 public:
  using Replies = std::function<std::string(const std::string& line)>;

  // The LoopbackServer is given the number of connections to accept and runs Talk for each one;
  // greeting and replies are captured by value so that they outlive the constructor's arguments.
  MailServer(std::string greeting, Replies replies, int connections = 1)
      : m_Server([this, greeting, replies](
                     int fd, LoopbackServer& self) { Talk(fd, self, greeting, replies); },
                 connections) {}

  // The EHLO reply has several lines, "250-" before "250 ", and is split by "|" into two writes,
  // so the client must join a reply across reads. DATA gets 354, QUIT gets 221, and every other
  // line gets 250.
  static std::string Standard(const std::string& line) {
    if (line.rfind("EHLO", 0) == 0) return "250-mail.test greets you\r\n|250 SIZE 1000\r\n";
    if (line == "DATA\r\n") return "354 go ahead\r\n";
    if (line == "QUIT\r\n") return "221 bye\r\n";
    return "250 ok\r\n";
  }

  int Port() const { return m_Server.Port(); }
  int Accepted() const { return m_Server.Accepted(); }
  // Every command line with its CRLF, appended across all connections.
  std::string Commands;
  // The last message after DATA, up to and including the "\r\n.\r\n" end mark.
  std::string Message;

 private:
  // A "|" in a reply splits it into two writes, so that the client sees it in pieces.
  static void Reply(int fd, const std::string& reply) {
    // With no "|", substr(0, npos) sends the whole reply and the function returns.
    const std::size_t split = reply.find('|');
    LoopbackServer::SendAll(fd, reply.substr(0, split));
    if (split == std::string::npos) return;
    // The pause makes the second piece arrive in a read of its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    LoopbackServer::SendAll(fd, reply.substr(split + 1));
  }

  void Talk(int fd, LoopbackServer& self, const std::string& greeting, const Replies& replies) {
    // An empty greeting makes a server that accepts but never speaks, holding the connection until
    // the server stops.
    if (greeting.empty()) return self.WaitForStop();
    Reply(fd, greeting);
    while (true) {
      const std::string line = LoopbackServer::ReadUntil(fd, "\r\n");
      // An empty line means the client closed the connection.
      if (line.empty()) return;
      Commands += line;
      const std::string reply = replies(line);
      // An empty reply stalls the dialogue in the same way, after the command has been recorded.
      if (reply.empty()) return self.WaitForStop();
      Reply(fd, reply);
      // The message is read only when DATA was accepted, so a refused DATA leaves Message empty.
      if (line == "DATA\r\n" && reply.rfind("354", 0) == 0) {
        Message = LoopbackServer::ReadUntil(fd, "\r\n.\r\n");
        Reply(fd, "250 queued\r\n");
      }
      if (line == "QUIT\r\n") return;
    }
  }

  LoopbackServer m_Server;
};

class SMTPTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep the folders of parallel or successive tests apart.
    m_Folder = fs::temp_directory_path() /
               ("tarn_smtp_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(m_Folder);
    // A clock fixed at 0 makes the Date header the same in every run.
    m_Client.SetClock([] { return std::time_t{0}; });
  }
  void TearDown() override { fs::remove_all(m_Folder); }

  std::wstring WriteFile(const char* name, const std::string& bytes) {
    // Binary mode keeps the bytes exactly as written, embedded zeros included.
    std::ofstream(m_Folder / name, std::ios::binary) << bytes;
    return (m_Folder / name).wstring();
  }
  MailFields Mail(const std::wstring& attachment = L"") const {
    // The fields, in order: server, recipient, sender, subject, body and attachment path.
    return {L"127.0.0.1", L"to@x.test", L"me@y.test", L"Hello", L"Hi", attachment};
  }
  void SendAndWait(MailServer& server, const MailFields& mail) {
    m_Client.SetPort(server.Port());
    // Send returns false only when it refuses to start. The loop then waits with no limit of its
    // own and relies on the client's timeout.
    ASSERT_TRUE(m_Client.Send(mail));
    while (m_Client.Status().Busy) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  fs::path m_Folder;
  CSMTPTransfer m_Client;
};

TEST_F(SMTPTransferTest, SendsTheMessageWithAnAttachment) {
  MailServer server("220 mail.test ready\r\n", MailServer::Standard);
  // The explicit length of 10 keeps the embedded zero bytes, which would otherwise end the
  // literal.
  const std::wstring file = WriteFile("save.xml", std::string("\xFF\xFE"
                                                              "a\0b\0\0\0z\0",
                                                              10));
  SendAndWait(server, Mail(file));
  EXPECT_EQ(m_Client.Status().GetState(), StateTransferringSuccessful);
  EXPECT_FLOAT_EQ(m_Client.Status().GetProgress(), 1.0f);
  EXPECT_EQ(server.Commands,
            "EHLO 127.0.0.1\r\nMAIL FROM: <>\r\nRCPT TO: <to@x.test>\r\nDATA\r\nQUIT\r\n");
  const std::string boundary = "----------DA160DF1380FFA3";
  // The body and the attachment each go out base64-encoded in a part of their own; the attachment
  // takes the file's name, and its type follows the .xml extension.
  EXPECT_EQ(server.Message,
            "DATE: Thu, 01 Jan 1970 00:00:00 +0000\r\n"
            "FROM: me@y.test\r\nTo: to@x.test\r\nSubject: Hello\r\nMIME-Version: 1.0\r\n"
            "Content-Type: multipart/mixed; boundary=\"" +
                boundary +
                "\"\r\n\r\n"
                "--" +
                boundary +
                "\r\n"
                "Content-Type: text/plain; charset=utf-8\r\n"
                "Content-Transfer-Encoding: base64\r\n\r\n"
                "SGk=\r\n"
                "--" +
                boundary +
                "\r\n"
                "Content-Type: application/xml; name=\"save.xml\"\r\n"
                "Content-transfer-encoding: base64\r\n"
                "Content-Disposition: attachment; filename=\"save.xml\"\r\n\r\n"
                "YWI=\r\n\r\n"
                "--" +
                boundary +
                "--\r\n"
                "\r\n.\r\n");
}

TEST_F(SMTPTransferTest, CanSendAgainAfterASuccessfulSend) {
  MailServer server("220 ready\r\n", MailServer::Standard, 2);
  SendAndWait(server, Mail());
  const auto start = std::chrono::steady_clock::now();
  // Abort after a finished transfer returns at once and leaves the success state in place.
  m_Client.Abort();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(m_Client.Status().GetState(), StateTransferringSuccessful);
  MailFields longMail = Mail();
  longMail.Body = std::wstring(3000, L'z');  // the message goes out in several slices
  SendAndWait(server, longMail);
  EXPECT_EQ(m_Client.Status().GetState(), StateTransferringSuccessful);
  EXPECT_FLOAT_EQ(m_Client.Status().GetProgress(), 1.0f);
  EXPECT_EQ(server.Accepted(), 2);
  // The server got exactly what the builder produces for time 0, which is what the fixed clock
  // returns. A body of 3000 bytes grows to 4000 base64 characters, hence the size check.
  EXPECT_EQ(server.Message, BuildMailMessage(longMail, 0));
  EXPECT_GT(server.Message.size(), 4000u);
}

// A script polls the state right after Send: it must not see the previous mail's end.
TEST_F(SMTPTransferTest, ANewMailReadsAsConnectingFromItsStart) {
  MailServer server("220 ready\r\n", MailServer::Standard);
  SendAndWait(server, Mail());
  ASSERT_EQ(m_Client.Status().GetState(), StateTransferringSuccessful);
  MailServer silent("", MailServer::Standard);
  m_Client.SetPort(silent.Port());
  ASSERT_TRUE(m_Client.Send(Mail()));
  // Right after Send the state is already Connecting with no progress, although the silent server
  // has not answered.
  EXPECT_EQ(m_Client.Status().GetState(), StateConnecting);
  EXPECT_FLOAT_EQ(m_Client.Status().GetProgress(), 0.0f);
  m_Client.Abort();
  // Abort on a live transfer ends in Cancelled.
  EXPECT_EQ(m_Client.Status().GetState(), StateCancelled);
}

TEST_F(SMTPTransferTest, RefusalsEndInTheStateOfTheirStep) {
  struct Case {
    const char* greeting;
    const char* refused;  // command prefix answered with 550
    int state;
    const char* commands;
  };
  // A 554 greeting fails before any command is sent. A refused EHLO still counts as connecting,
  // while refusals from RCPT onwards count as transferring. No QUIT follows a refusal in these
  // command lists.
  const Case cases[] = {
      {"554 go away\r\n", "", StateConnectingFailed, ""},
      {"220 ok\r\n", "EHLO", StateConnectingFailed, "EHLO 127.0.0.1\r\n"},
      {"220 ok\r\n", "RCPT", StateTransferringFailed,
       "EHLO 127.0.0.1\r\nMAIL FROM: <>\r\nRCPT TO: <to@x.test>\r\n"},
      {"220 ok\r\n", "DATA", StateTransferringFailed,
       "EHLO 127.0.0.1\r\nMAIL FROM: <>\r\nRCPT TO: <to@x.test>\r\nDATA\r\n"},
  };
  for (const Case& c : cases) {
    const std::string refused = c.refused;
    MailServer server(c.greeting, [refused](const std::string& line) {
      // Only a line starting with the refused prefix gets 550; all other lines get the standard
      // replies.
      if (!refused.empty() && line.rfind(refused, 0) == 0) return std::string("550 no\r\n");
      return MailServer::Standard(line);
    });
    SendAndWait(server, Mail());
    EXPECT_EQ(m_Client.Status().GetState(), c.state) << c.greeting << c.refused;
    EXPECT_EQ(server.Commands, c.commands) << c.greeting << c.refused;
  }
}

// The code of a reply is that of its last line, and exactly three digits.
TEST_F(SMTPTransferTest, TheLastLineOfAReplyGivesItsCode) {
  struct Case {
    const char* reply;  // to RCPT TO
    int state;
  };
  // A reply counts by the code on its last line, which must be exactly three digits. "2500", "25"
  // and "250x" fail and a bare "250" passes. A 550 continuation line before a final 250 also
  // passes, even when it arrives in two writes.
  const Case cases[] = {
      {"250-first\r\n550 no such user\r\n", StateTransferringFailed},
      {"2500 ok\r\n", StateTransferringFailed},
      {"25 ok\r\n", StateTransferringFailed},
      {"250x\r\n", StateTransferringFailed},
      {"550-first\r\n|250 accepted after all\r\n", StateTransferringSuccessful},
      {"250\r\n", StateTransferringSuccessful},
  };
  for (const Case& c : cases) {
    const std::string reply = c.reply;
    MailServer server("220 ok\r\n", [reply](const std::string& line) {
      return line.rfind("RCPT", 0) == 0 ? reply : MailServer::Standard(line);
    });
    SendAndWait(server, Mail());
    EXPECT_EQ(m_Client.Status().GetState(), c.state) << c.reply;
    // DATA goes out only after RCPT was accepted.
    EXPECT_EQ(server.Commands.find("DATA") != std::string::npos,
              c.state == StateTransferringSuccessful)
        << c.reply;
  }
}

// A server answering a byte at a time never lets a single wait run out; moving less than the
// least rate ends the dialogue, in the failed state and with one line saying why.
TEST_F(SMTPTransferTest, ADrippingServerFailsAtTheLeastRate) {
  LoopbackServer server([](int fd, LoopbackServer& self) {
    // One byte every 50 ms is 6 bytes in 300 ms, far below the least rate of 100 bytes per 300 ms,
    // while no single wait between bytes runs out.
    self.Trickle(fd, "220 ready, at long last" + std::string(1000, '.') + "\r\n", 50ms);
  });
  m_Client.SetLeastRate(100, 300);
  const std::string log = CaptureLog([&] {
    m_Client.SetPort(server.Port());
    ASSERT_TRUE(m_Client.Send(Mail()));
    while (m_Client.Status().Busy) std::this_thread::sleep_for(5ms);
  });
  // Stopping the server ends the trickle once the client has given up.
  server.Stop();
  EXPECT_EQ(m_Client.Status().GetState(), StateConnectingFailed);
  EXPECT_NE(log.find("SMTP client: stopped: fewer than 100 bytes came or went in 300 ms"),
            std::string::npos)
      << log;
  // Exactly one log line, so the failure is reported only once.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

TEST_F(SMTPTransferTest, SilentServerTimesOutAndAbortCancels) {
  MailServer silent("", MailServer::Standard);
  // A 100 ms timeout ends the wait for the greeting of the silent server.
  m_Client.SetTimeout(100);
  SendAndWait(silent, Mail());
  EXPECT_EQ(m_Client.Status().GetState(), StateConnectingFailed);

  MailServer stalls("220 ok\r\n", [](const std::string& line) {
    return line.rfind("MAIL", 0) == 0 ? std::string() : MailServer::Standard(line);
  });
  m_Client.SetTimeout(10000);
  m_Client.SetPort(stalls.Port());
  ASSERT_TRUE(m_Client.Send(Mail()));
  while (m_Client.Status().GetState() != StateTransferring) std::this_thread::yield();
  const auto start = std::chrono::steady_clock::now();
  const std::string log = CaptureLog([&] { m_Client.Abort(); });
  // Abort returns well within the 10 s timeout, so it does not wait for the stalled reply.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(m_Client.Status().GetState(), StateCancelled);
  EXPECT_EQ(log.find("SMTP client"), std::string::npos) << log;  // an abort is no error
}

TEST_F(SMTPTransferTest, ValuesThatWouldChangeACommandOrAHeaderAreRefused) {
  MailServer server("220 ok\r\n", MailServer::Standard);
  m_Client.SetPort(server.Port());
  MailFields mail = Mail();
  mail.Subject = L"Hi\r\nBcc: victim@x.test";
  // A line break in the subject would begin a new header line, so Send refuses before connecting
  // and leaves the client idle in ConnectingFailed.
  EXPECT_FALSE(m_Client.Send(mail));
  EXPECT_EQ(m_Client.Status().GetState(), StateConnectingFailed);
  EXPECT_FALSE(m_Client.Status().Busy);
  mail = Mail();
  // A ">" followed by a line break would close the address and start another command.
  mail.To = L"a@b>\r\nRCPT TO: <c@d";
  EXPECT_FALSE(m_Client.Send(mail));
  mail.To = L"a@b> NOTIFY=NEVER";  // would add a parameter to RCPT TO
  EXPECT_FALSE(m_Client.Send(mail));
  EXPECT_EQ(m_Client.Status().GetState(), StateConnectingFailed);
  // None of the refused sends opened a connection.
  EXPECT_EQ(server.Accepted(), 0);
}

TEST(MailMessage, LongContentIsWrappedAndMissingAttachmentsKeepTheirHeaders) {
  std::string bytes;
  // Byte values i * 7 wrap at 256, and since 7 is odd every byte value appears among the first
  // 256.
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i * 7);
  const std::string wrapped = EncodeMailBase64(bytes);
  std::string joined;
  std::size_t start = 0;
  // The loop also takes the piece after the last CRLF; start then ends at size + 2, past the end.
  while (start <= wrapped.size()) {
    std::size_t end = wrapped.find("\r\n", start);
    if (end == std::string::npos) end = wrapped.size();
    EXPECT_LE(end - start, 76u);
    joined += wrapped.substr(start, end - start);
    start = end + 2;
  }
  // Removing the line breaks gives exactly the unwrapped encoding, so wrapping only inserts CRLFs.
  EXPECT_EQ(joined, misc::CBase64().Encode(bytes.data(), bytes.size()));

  MailFields mail{L"s", L"t", L"f", L"x", L"", L"no\\such\\folder\\log \"1\".txt"};
  std::string message;
  // A missing attachment is logged, and its part goes out with its headers but no content.
  const std::string log = CaptureLog([&] { message = BuildMailMessage(mail, 0); });
  EXPECT_NE(log.find("SMTP client: cannot read the attachment \"no\\such\\folder\\log \"1\".txt\"; its part "
                     "goes out empty"),
            std::string::npos)
      << log;
  // Only the name after the last backslash is used, with each quote escaped by a backslash inside
  // the quoted header value.
  EXPECT_NE(message.find("name=\"log \\\"1\\\".txt\"\r\nContent-transfer-encoding: base64\r\n"),
            std::string::npos);
  // The blank line after the headers is followed by an empty body and then the line break before
  // the boundary.
  EXPECT_NE(message.find("filename=\"log \\\"1\\\".txt\"\r\n\r\n\r\n\r\n--"), std::string::npos);
}

// No 8-bit byte goes into a header from the subject or the sender's name: they become encoded
// words, none of which splits a character.
TEST(MailMessage, ASubjectOrSenderNameBeyondAsciiGoesOutAsEncodedWords) {
  // Plain ASCII stays as it is, "=" and "?" included. The second case mixes two- and three-byte
  // characters. Forty é, 80 bytes of UTF-8, become two encoded words on a folded line, with the
  // break falling between characters.
  const std::pair<std::wstring, std::string> cases[] = {
      {L"Plain = ASCII ?", "Plain = ASCII ?"},
      {L"Gr\u00fc\u00dfe \u2013 \u2603", "=?UTF-8?B?R3LDvMOfZSDigJMg4piD?="},
      {std::wstring(40, L'\u00e9'),
       "=?UTF-8?B?w6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6k=?=\r\n"
       " =?UTF-8?B?w6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOp?="},
  };
  // The subject must sit between the header before it and the header after it.
  for (const auto& [subject, expected] : cases) {
    const MailFields mail{L"s", L"t", L"f", subject, L"b", L""};
    EXPECT_NE(BuildMailMessage(mail, 0).find("\r\nSubject: " + expected + "\r\nMIME-Version"), std::string::npos)
        << expected;
  }
  // In the sender only a name beyond ASCII is encoded; the address stays as it is.
  const std::pair<std::wstring, std::string> senders[] = {
      {L"Game <game@x.test>", "Game <game@x.test>"},
      {L"G\u00e4m\u00e9 <game@x.test>", "=?UTF-8?B?R8OkbcOp?= <game@x.test>"},
      {L" \"\u00d6laf\" <o@x.test>", "=?UTF-8?B?w5ZsYWY=?= <o@x.test>"},
  };
  for (const auto& [from, expected] : senders) {
    const MailFields mail{L"s", L"t", from, L"x", L"b", L""};
    EXPECT_NE(BuildMailMessage(mail, 0).find("\r\nFROM: " + expected + "\r\nTo: "), std::string::npos) << expected;
  }
}

TEST(MailMessage, DotStuffingAndDates) {
  // A dot is doubled at the start of the text and after every CRLF; a dot inside a line stays
  // single.
  EXPECT_EQ(DotStuff(".a\r\n..b\r\nc.d\r\n."), "..a\r\n...b\r\nc.d\r\n..");
  // Seconds since the epoch come out in UTC with a +0000 offset.
  EXPECT_EQ(FormatMailDate(0), "Thu, 01 Jan 1970 00:00:00 +0000");
  EXPECT_EQ(FormatMailDate(1000000000), "Sun, 09 Sep 2001 01:46:40 +0000");
}

}  // namespace
}  // namespace tarn::gui
