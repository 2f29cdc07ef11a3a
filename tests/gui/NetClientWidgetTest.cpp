/*
 * Tests for the HTTP and SMTP client widgets. A shared template checks that DoUpdate passes state
 * and progress changes to the parent as a single "changed" action, held back while there is no
 * parent or while paused. A loopback server that answers 404 checks that a real request ends in
 * StateTransferringFailed and is reported on the next DoUpdate.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "gui/HTTPClient.h"
#include "gui/SMTPClient.h"
#include "support/LoopbackServer.h"

namespace tarn::gui {
namespace {

// A parent that records each child action and the last sender.
struct Catcher : CWidget {
  Catcher() : CWidget(L"catcher", 0, 0) {}
  std::vector<std::wstring> actions;
  CWidget* sender = nullptr;
  void OnChildAction(const std::wstring& action, CWidget* from) override {
    actions.push_back(action);
    sender = from;
  }
};

// Drives the notification rules shared by both client widgets.
template <class Client>
void CheckChangedNotification(const boost::intrusive_ptr<Client>& client) {
  client->SetState(StateTransferring);
  // The change made with no parent is not dropped: the single action the parent receives after
  // unpausing comes from this SetState.
  client->DoUpdate();  // no parent yet: the change is kept
  boost::intrusive_ptr<Catcher> parent(new Catcher);
  parent->AddWidget(client);
  client->Pause(true);
  client->DoUpdate();
  EXPECT_TRUE(parent->actions.empty());
  client->Pause(false);
  client->DoUpdate();
  client->DoUpdate();  // nothing moved since
  ASSERT_EQ(parent->actions.size(), 1u);
  EXPECT_EQ(parent->actions[0], L"changed");
  EXPECT_EQ(parent->sender, client.get());
  client->SetState(7);  // out of range: ignored, no change
  client->DoUpdate();
  EXPECT_EQ(parent->actions.size(), 1u);
  // A progress change on its own counts as a move and produces a second "changed".
  client->SetProgress(0.5f);
  client->DoUpdate();
  EXPECT_EQ(parent->actions.size(), 2u);
  EXPECT_EQ(client->GetState(), StateTransferring);
}

TEST(NetClientWidgets, ChangesReachTheParentOncePerMoveUnlessPaused) {
  CheckChangedNotification(CreateHTTPClient(L"http", false));
  CheckChangedNotification(boost::intrusive_ptr<CSMTPClient>(new CSMTPClient(L"mail")));
}

TEST(NetClientWidgets, ARequestReportsThroughTheWidget) {
  ::tarn::test::LoopbackServer server([](int fd, ::tarn::test::LoopbackServer&) {
    ::tarn::test::LoopbackServer::ReadHttpRequest(fd);
    ::tarn::test::LoopbackServer::SendAll(fd,
                                          "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  });
  const HTTPClientPtrT client = CreateHTTPClient(L"http", false);
  boost::intrusive_ptr<Catcher> parent(new Catcher);
  parent->AddWidget(client);
  ASSERT_TRUE(
      client->Get(L"http://127.0.0.1:" + std::to_wstring(server.Port()) + L"/x", L"", true));
  // The transfer runs in the background; the test polls until it is no longer busy, and the state
  // is already final before DoUpdate reports it.
  while (client->GetTransfer().Status().Busy)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(client->GetState(), StateTransferringFailed);
  client->DoUpdate();
  EXPECT_EQ(parent->actions, std::vector<std::wstring>{L"changed"});
}

}  // namespace
}  // namespace tarn::gui
