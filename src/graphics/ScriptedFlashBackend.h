#pragma once
// A Flash backend whose movies are scripts: a number of frames and the events that a frame
// emits when it is reached. Used by tests and tools where no real player exists.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/FlashBackend.h"

namespace tarn::graphics {

struct ScriptedMovie {
  struct Event {
    long dispatchId = IFlashEvents::DispidFSCommand;
    std::vector<FlashArg> arguments;  // last argument first
  };
  int frames = 1;
  bool loop = false;
  std::map<int, std::vector<Event>> events;  // by frame index
};

class CScriptedFlashBackend : public IFlashBackend {
 public:
  ~CScriptedFlashBackend() override;

  // A movie that every path ending in name loads.
  void AddMovie(const std::wstring& name, ScriptedMovie movie) {
    m_Movies[name] = std::move(movie);
  }
  // Moves every playing movie on by that many frames; events are emitted as frames are reached
  // (a handler may destroy players meanwhile). Returns the results of the events in order.
  std::vector<long> AdvanceFrames(int frames);
  int GetPlayerCount() const { return static_cast<int>(m_Players.size()); }

  void LoadModule() override;
  void FreeModule() override;
  bool IsModuleLoaded() const override { return m_Loaded; }
  int GetModuleLoads() const { return m_Loads; }
  std::unique_ptr<IFlashPlayer> CreatePlayer() override;

 private:
  class CPlayer;
  friend class CPlayer;

  std::map<std::wstring, ScriptedMovie> m_Movies;
  std::vector<CPlayer*> m_Players;
  bool m_Loaded = false;
  int m_Loads = 0;
};

}  // namespace tarn::graphics
