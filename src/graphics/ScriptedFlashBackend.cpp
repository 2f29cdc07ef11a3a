/*
 * Stands in for a movie player with scripted movies: each player a backend creates adds itself to
 * the backend's player list on construction and removes itself on destruction. PutMovie picks a
 * movie from the backend by path suffix, and Play starts it only once one is chosen. AdvanceFrames
 * steps every live player one frame at a time; a player that reaches a frame with scheduled events
 * sends them to its advised sink and collects the returned values. Draw paints the current frame
 * number so tests can read it back.
 */
#include "graphics/ScriptedFlashBackend.h"

#include <algorithm>

namespace tarn::graphics {

class CScriptedFlashBackend::CPlayer : public IFlashPlayer {
 public:
  explicit CPlayer(CScriptedFlashBackend& backend) : m_Backend(backend) {
    m_Backend.m_Players.push_back(this);
  }
  ~CPlayer() override {
    auto& players = m_Backend.m_Players;
    players.erase(std::remove(players.begin(), players.end(), this), players.end());
  }

  bool PutMovie(const std::wstring& fullPath) override {
    for (const auto& [name, movie] : m_Backend.m_Movies) {
      // The first movie whose name ends fullPath is taken, so "intro.swf" matches
      // "movies/intro.swf".
      if (fullPath.size() >= name.size() &&
          fullPath.compare(fullPath.size() - name.size(), name.size(), name) == 0) {
        m_Movie = &movie;
        m_Frame = 0;
        return true;
      }
    }
    return false;
  }
  void Play() override { m_Playing = m_Movie != nullptr; }
  void StopPlay() override { m_Playing = false; }
  void GotoFrame(int frame) override { m_Frame = std::max(0, frame); }
  bool IsPlaying() const override { return m_Playing; }
  int GetTotalFrames() const override { return m_Movie ? m_Movie->frames : 0; }
  int GetCurrentFrame() const override { return m_Frame; }
  void SetVariable(const std::wstring& name, const std::wstring& value) override {
    m_Variables[name] = value;
  }
  std::wstring GetVariable(const std::wstring& name) const override {
    const auto it = m_Variables.find(name);
    return it == m_Variables.end() ? std::wstring() : it->second;
  }
  void SetObjectRects(int, int) override {}
  // Every pixel shows the frame number in blue, opaque.
  void Draw(std::uint32_t* pixels, int width, int height) override {
    std::fill(pixels, pixels + static_cast<size_t>(width) * height,
              0xFF000000u | static_cast<std::uint32_t>(m_Frame & 0xFF));
  }
  void Advise(std::shared_ptr<IFlashEvents> sink) override { m_Sink = std::move(sink); }

  // One frame on; false when this player was destroyed by an event handler.
  bool Advance(std::vector<long>& results) {
    if (!m_Playing || !m_Movie) return true;
    // On the last frame (frames 3, frame 2), a looping movie wraps to frame 0 and still fires
    // frame 0's events; any other movie stays on frame 2 and stops.
    if (m_Frame + 1 >= m_Movie->frames) {
      m_Frame = m_Movie->loop ? 0 : m_Frame;
      m_Playing = m_Movie->loop;
      if (!m_Playing) return true;
    } else {
      ++m_Frame;
    }
    const auto events = m_Movie->events.find(m_Frame);
    if (events == m_Movie->events.end()) return true;
    // Events and sink are copied because a handler may destroy this player, taking m_Sink and
    // m_Backend with it.
    const std::vector<ScriptedMovie::Event> pending = events->second;
    std::shared_ptr<IFlashEvents> sink = m_Sink;
    CScriptedFlashBackend& backend = m_Backend;
    for (const ScriptedMovie::Event& event : pending) {
      if (!sink) break;
      results.push_back(sink->Invoke(event.dispatchId, event.arguments));
      // Once the destructor has removed this player, no member may be touched, so the loop ends
      // here.
      if (std::find(backend.m_Players.begin(), backend.m_Players.end(), this) ==
          backend.m_Players.end())
        return false;
    }
    return true;
  }

 private:
  CScriptedFlashBackend& m_Backend;
  const ScriptedMovie* m_Movie = nullptr;
  int m_Frame = 0;
  bool m_Playing = false;
  std::map<std::wstring, std::wstring> m_Variables;
  std::shared_ptr<IFlashEvents> m_Sink;
};

CScriptedFlashBackend::~CScriptedFlashBackend() = default;

std::vector<long> CScriptedFlashBackend::AdvanceFrames(int frames) {
  std::vector<long> results;
  for (int f = 0; f < frames; ++f) {
    // A copy, since handlers can create or destroy players; those created now wait for the next
    // frame, and destroyed ones are skipped below.
    const std::vector<CPlayer*> players = m_Players;
    for (CPlayer* player : players) {
      if (std::find(m_Players.begin(), m_Players.end(), player) != m_Players.end())
        player->Advance(results);
    }
  }
  return results;
}

void CScriptedFlashBackend::LoadModule() {
  m_Loaded = true;
  ++m_Loads;
}

void CScriptedFlashBackend::FreeModule() { m_Loaded = false; }

std::unique_ptr<IFlashPlayer> CScriptedFlashBackend::CreatePlayer() {
  // The player keeps a reference to this backend, so the backend must outlive it.
  return std::make_unique<CPlayer>(*this);
}

}  // namespace tarn::graphics
