// SMTP replies: a local mail server sends the input as all its replies and stops talking;
// the client ends the dialogue in a final state whatever the replies say.
#include <sys/socket.h>

#include <chrono>
#include <thread>

#include "FuzzSupport.h"
#include "gui/SMTPTransfer.h"
#include "support/LoopbackServer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tarn::test::LoopbackServer;
  const std::string replies(reinterpret_cast<const char*>(data), size);
  LoopbackServer server([&replies](int fd, LoopbackServer&) {
    LoopbackServer::SendAll(fd, replies);
    shutdown(fd, SHUT_WR);
    char sink[4096];
    while (recv(fd, sink, sizeof sink, 0) > 0) {
    }
  });
  tarn::gui::CSMTPTransfer client;
  client.SetClock([] { return std::time_t{0}; });
  client.SetPort(server.Port());
  client.SetTimeout(2000);
  const tarn::gui::MailFields mail{L"127.0.0.1", L"to@x.test", L"me@y.test", L"Hello", L"Hi\nthere", L""};
  TARN_FUZZ_CHECK(client.Send(mail));
  while (client.Status().Busy) std::this_thread::sleep_for(std::chrono::microseconds(200));
  const int state = client.Status().GetState();
  TARN_FUZZ_CHECK(state != tarn::gui::StateConnecting && state != tarn::gui::StateTransferring);
  return 0;
}
