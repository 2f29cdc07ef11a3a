// The log client's settings "log.ini" (section "general", keys "project" and "recepient"):
// read from the file as the client reads it and from memory, the same way both ways; the
// local machine stays the first recipient, no recipient is empty, and the messages built
// from the names fit where they go.
#include "FuzzSupport.h"
#include "log/LogClient.h"
#include "log/LogWire.h"
#include "platform/Ini.h"
#include "platform/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarn::core;
  tarn::fuzz::WriteFile("log.ini", data, size);
  const CLogClient client(L"untitled_project", false);
  const std::vector<std::string>& recipients = client.GetRecipients();
  TARN_FUZZ_CHECK(!recipients.empty() && recipients.front() == CLogClient::kLocalMachine);
  for (const std::string& name : recipients) TARN_FUZZ_CHECK(!name.empty());
  TARN_FUZZ_CHECK(!client.GetProjectName().empty() && client.GetProjectName().size() < 255);

  // A file without a byte-order mark is UTF-8 text.
  if (size < 2 || data[0] < 0xEF) {
    const std::wstring text = tarn::platform::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
    const std::wstring project = tarn::platform::GetProfileStringFromText(text, L"general", L"project", L"", 255);
    TARN_FUZZ_CHECK(project.empty() || project == client.GetProjectName());
  }

  const std::string registration = logwire::BuildRegistration(1, "/b_file", "/b_readevent", "/b_writeevent", recipients);
  TARN_FUZZ_CHECK(registration.size() <= logwire::kRegistrationCapacity);
  TARN_FUZZ_CHECK(logwire::BuildHello(client.GetComputerName(), client.GetProjectName()).size() <= logwire::kMaxPayload);
  return 0;
}
