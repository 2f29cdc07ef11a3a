#pragma once
// The first main window of the game: shows the branding splash, then counts the resources
// still to load, starts the loader thread, drives the progress clip "loading_progress" from
// the loaded count, and starts the game once: when the story clip "loading_story" has
// played to its end, or on a click once the progress clip has faded out and a profile exists.
#include "core/TimerWrapper.h"
#include "game/Branch.h"
#include "gui/Window.h"

namespace tarn::core {
class CSettingsGroup;
}
namespace tarn::misc::anim {
class CClip;
}

namespace game {

class CLoadWindow : public tarn::gui::CWindow {
 public:
  CLoadWindow();
  ~CLoadWindow() override;

  bool OnMouseDown(const tarn::misc::IntVector& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
  void Load(const tarn::core::CSettingsGroup& node, const tarn::core::CSettingsGroup& templates) override;
  void DoUpdate() override;
  void StartGame();

  bool IsStarted() const { return m_Started; }
  bool IsReady() const { return m_Ready; }
  int GetEntriesToLoad() const { return m_EntriesToLoad; }

  // The longest period of the clip's objects that play once; -1 when none does.
  static float GetClipLength(const tarn::misc::anim::CClip& clip);
  // count plus the "font", "sound" and "image" entries below group (a counted entry's own
  // children are not searched).
  static int CountLoadEntries(const tarn::core::CSettingsGroup& group, int count);

 private:
  void BeginLoading();
  void FadeProgress(float now);

  // Held, so that a script removing a child leaves no dangling pointer here.
  boost::intrusive_ptr<CBranch> m_Branch;
  bool m_Started = false;
  bool m_Counted = false;
  tarn::gui::WidgetPtrT m_ProgressWidget;
  tarn::misc::anim::CClip* m_ProgressClip = nullptr;  // belongs to m_ProgressWidget
  int m_ProgressLength = 0;
  int m_EntriesToLoad = 0;
  float m_StoryLength = 0.0f;
  float m_FadeStart = -1.0f;
  bool m_Ready = false;
  tarn::core::CTimerWrapper m_StoryTimer;
};

}  // namespace game
