// HTTP responses: a local server answers the transfer engine's request with the input and
// closes; the engine ends in a final state, and a successful transfer leaves its file.
#include <sys/socket.h>

#include "FuzzSupport.h"
#include "gui/HTTPTransfer.h"
#include "support/LoopbackServer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tarn::test::LoopbackServer;
  tarn::fuzz::ClearWorkFolder();
  const std::string response(reinterpret_cast<const char*>(data), size);
  LoopbackServer server([&response](int fd, LoopbackServer&) {
    LoopbackServer::ReadHttpRequest(fd);
    LoopbackServer::SendAll(fd, response);
    shutdown(fd, SHUT_WR);
  });
  tarn::gui::CHTTPTransfer client(false);
  client.SetTimeout(2000);
  const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(server.Port()) + L"/file.txt";
  TARN_FUZZ_CHECK(client.Get(url, tarn::fuzz::WorkFolder().wstring() + L"\\out.bin", false));
  TARN_FUZZ_CHECK(!client.Status().Busy);
  if (client.Status().GetState() == tarn::gui::StateTransferringSuccessful) {
    TARN_FUZZ_CHECK(std::filesystem::exists(tarn::fuzz::WorkFolder() / "out.bin"));
  }
  return 0;
}
