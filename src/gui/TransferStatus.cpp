/*
 * The setters flag a change for the main thread to take. The worker wrapper runs one thread and
 * first joins any earlier one.
 */
#include "gui/TransferStatus.h"

namespace tarn::gui {

void CTransferStatus::SetState(int state) {
  if (state < StateConnecting || state > StateCancelled) return;
  m_State = state;
  m_Changed = true;
}

void CTransferStatus::SetProgress(float value) {
  m_Progress = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
  m_Changed = true;
}

bool CTransferStatus::TakeChange() {
  if (m_Paused) return false;
  // The read and the clear happen in one step, so each change is reported once.
  return m_Changed.exchange(false);
}

void CTransferWorker::Start(std::function<void()> work) {
  Join();
  m_Thread = std::thread(std::move(work));
}

void CTransferWorker::Join() {
  if (m_Thread.joinable() && m_Thread.get_id() != std::this_thread::get_id()) m_Thread.join();
}

}  // namespace tarn::gui
