#pragma once
// Plays a Flash movie inside the game: drives the player control, paints its frames into an
// ARGB surface drawn as an ordinary texture, plays a companion sound and forwards the movie's
// commands to a Lua function.
#include <memory>
#include <string>

#include "graphics/FlashBackend.h"
#include "lua/Lua.h"
#include "misc/Vector.h"

namespace tarn::sound {
class CAudioManager;
}

namespace tarn::graphics {

class CTexture;

class CFlash {
 public:
  enum State : int { Paused = 0, Playing = 1, Stopped = 2 };

  CFlash(const std::wstring& path, int width, int height, const std::wstring& soundName);
  virtual ~CFlash();
  CFlash(const CFlash&) = delete;
  CFlash& operator=(const CFlash&) = delete;

  bool LoadMovie(const std::wstring& path, int width, int height, const std::wstring& soundName);
  misc::Vector<int> GetMovieSize() const { return {m_Width, m_Height}; }
  void Play();
  void Stop();
  int GetFramesCount() const;
  int GetCurrentFrame() const;
  void SetVariable(const std::wstring& name, const std::wstring& value);
  std::wstring GetVariable(const std::wstring& name) const;
  // The movie's texture (null before a movie was loaded), repainted first when asked.
  CTexture* GetDrawingTexture(bool redraw);
  void CheckFinished();
  // Later movie commands call that Lua function of the host while the host lives.
  void SetFSCommandCallback(lua::CLua* host, const std::string& function);
  State GetState() const { return m_State; }

  // Pauses (nesting) or resumes every live host.
  static void PauseAll(bool pause);
  // The audio manager that plays the companion sounds; null plays none.
  static void SetAudioManager(sound::CAudioManager* audio);

 private:
  class CFlashSink;

  void Pause();
  void Paint();
  void Resume();
  void OnFSCommand(const std::string& command, const std::string& arguments);

  std::shared_ptr<CFlashSink> m_Sink;
  std::unique_ptr<IFlashPlayer> m_Player;
  State m_State = Stopped;
  int m_Width = 0;
  int m_Height = 0;
  int m_PauseCount = 0;
  std::unique_ptr<CTexture> m_Texture;
  std::wstring m_SoundName;
  unsigned m_SoundInstance = static_cast<unsigned>(-1);
  lua::CLuaRef m_CallbackHost;
  std::string m_CallbackFunction;
};

}  // namespace tarn::graphics
