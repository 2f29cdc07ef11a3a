#pragma once
// The state, progress and control flags that a network client's worker thread shares
// with the main thread, and the worker thread itself. Every flag is atomic: the worker
// writes state, progress, busy and changed; the main thread reads them and writes abort
// and paused.
#include <atomic>
#include <functional>
#include <thread>

namespace tarn::gui {

enum TransferState : int {
  StateConnecting = 0,
  StateConnectingFailed = 1,
  StateConnectingSuccessful = 2,
  StateTransferring = 3,
  StateTransferringFailed = 4,
  StateTransferringSuccessful = 5,
  StateCancelled = 6,
};

// The states under a client class's own name, as scripts see them on each client.
struct TransferStateNames {
  static constexpr int StateConnecting = gui::StateConnecting;
  static constexpr int StateConnectingFailed = gui::StateConnectingFailed;
  static constexpr int StateConnectingSuccessful = gui::StateConnectingSuccessful;
  static constexpr int StateTransferring = gui::StateTransferring;
  static constexpr int StateTransferringFailed = gui::StateTransferringFailed;
  static constexpr int StateTransferringSuccessful = gui::StateTransferringSuccessful;
  static constexpr int StateCancelled = gui::StateCancelled;
};

class CTransferStatus {
 public:
  int GetState() const { return m_State.load(); }
  float GetProgress() const { return m_Progress.load(); }
  // Values outside the seven states are ignored.
  void SetState(int state);
  // Clamped to 0..1 (NaN gives 0).
  void SetProgress(float value);

  void Pause(bool paused) { m_Paused = paused; }
  bool IsPaused() const { return m_Paused.load(); }
  // True once per change of state or progress, unless paused (the change is then kept).
  bool TakeChange();
  bool HasChange() const { return m_Changed.load(); }

  std::atomic<bool> Abort{false};
  std::atomic<bool> Busy{false};

 private:
  std::atomic<int> m_State{StateConnecting};
  std::atomic<float> m_Progress{0.0f};
  std::atomic<bool> m_Paused{false};
  std::atomic<bool> m_Changed{false};
};

// One worker thread at a time, joined before the next starts and before destruction.
class CTransferWorker {
 public:
  CTransferWorker() = default;
  ~CTransferWorker() { Join(); }
  CTransferWorker(const CTransferWorker&) = delete;
  CTransferWorker& operator=(const CTransferWorker&) = delete;

  void Start(std::function<void()> work);
  // Waits for the running worker, if any; nothing when called from the worker itself.
  void Join();

 private:
  std::thread m_Thread;
};

}  // namespace tarn::gui
