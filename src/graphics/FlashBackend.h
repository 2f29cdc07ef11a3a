#pragma once
// The movie player that the Flash host drives. No Flash player exists on this platform: the
// default backend has no control to offer, so every movie is refused; a scripted backend plays
// frames and emits movie commands as a test or tool sets them up.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarn::graphics {

// One argument of a movie event: a string or a number.
struct FlashArg {
  bool isString = false;
  std::wstring text;
  double number = 0.0;
  static FlashArg String(std::wstring s) { return {true, std::move(s), 0.0}; }
  static FlashArg Number(double n) { return {false, std::wstring(), n}; }
};

// Where a player reports its events; the arguments come last first, as a dispatch call
// passes them. Returns the event's result code.
class IFlashEvents {
 public:
  static constexpr long DispidReadyStateChange = -609;
  static constexpr long DispidFSCommand = 150;
  static constexpr long DispidProgress = 1958;
  static constexpr long ResultOk = 0;
  static constexpr long ResultMemberNotFound = 0x80020003L;

  virtual ~IFlashEvents() = default;
  virtual long Invoke(long dispatchId, const std::vector<FlashArg>& arguments) = 0;
};

// The control: loads a movie, plays it and paints its current frame.
class IFlashPlayer {
 public:
  virtual ~IFlashPlayer() = default;
  // False when the movie is refused.
  virtual bool PutMovie(const std::wstring& fullPath) = 0;
  virtual void Play() = 0;
  virtual void StopPlay() = 0;
  virtual void GotoFrame(int frame) = 0;
  virtual bool IsPlaying() const = 0;
  virtual int GetTotalFrames() const = 0;
  virtual int GetCurrentFrame() const = 0;
  virtual void SetVariable(const std::wstring& name, const std::wstring& value) = 0;
  virtual std::wstring GetVariable(const std::wstring& name) const = 0;
  virtual void SetObjectRects(int width, int height) = 0;
  // Paints the current frame over 0xAARRGGBB pixels, row by row.
  virtual void Draw(std::uint32_t* pixels, int width, int height) = 0;
  // The events go to the sink from now on; null disconnects.
  virtual void Advise(std::shared_ptr<IFlashEvents> sink) = 0;
};

// The player module: loaded by the first host that needs it, freed when the last goes away.
class IFlashBackend {
 public:
  virtual ~IFlashBackend() = default;
  virtual void LoadModule() = 0;
  virtual void FreeModule() = 0;
  virtual bool IsModuleLoaded() const = 0;
  // A new control, or null when none can be created.
  virtual std::unique_ptr<IFlashPlayer> CreatePlayer() = 0;
};

// The process's backend; null restores the default one, which creates no control.
IFlashBackend& GetFlashBackend();
void SetFlashBackend(IFlashBackend* backend);

}  // namespace tarn::graphics
