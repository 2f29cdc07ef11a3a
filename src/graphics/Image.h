#pragma once
// A drawable picture: an animated texture with destination and source rectangles, a
// transformation, a scale, a colour and drawing flags. An image of an animated texture owns
// the timer that picks its frame; an image of a still picture has none.
#include <string>

#include "core/TimerWrapper.h"
#include "corvane/LifeMark.h"
#include "graphics/Color.h"
#include "misc/Matrix.h"
#include "misc/Rect.h"
#include "misc/Vector.h"

namespace tarn::core {
class CSettingsGroup;
class CTimeManager;
}  // namespace tarn::core

namespace tarn::graphics {

class CAnimatedTexture;
class CRenderer;
class CTexture;

class CImage {
 public:
  static constexpr int FlagBoxImage = 1;  // drawn as a 3 x 3 box
  static constexpr int FlagIntDest = 2;   // destination truncated to whole pixels

  // The time manager that the timers of animated images run under instead of the
  // application's (null: the application's).
  static void SetTimeManager(core::CTimeManager* manager);

  explicit CImage(CAnimatedTexture* texture = nullptr);
  // The texture registered under id in the resource manager, if any.
  explicit CImage(const std::wstring& textureId);

  void Init();
  bool Load(const core::CSettingsGroup& group);

  void SetTexture(CAnimatedTexture* texture, bool reset);
  void SetTexture(const std::wstring& textureId, bool reset);
  CAnimatedTexture* GetTexture() const { return m_Texture; }
  misc::Vector<int> GetTextureSize() const;

  void SetRect(const misc::Rect<float>& rect);
  const misc::Rect<float>& GetRect() const { return m_Rect; }
  void SetSourceRect(const misc::Rect<int>& rect);
  const misc::Rect<int>& GetSourceRect() const { return m_SourceRect; }
  void SetTransformationMatrix(const misc::Matrix<float>& m) { m_Transformation = m; }
  const misc::Matrix<float>& GetTransformationMatrix() const { return m_Transformation; }
  void SetScale(float scale) { m_Scale = scale; }
  float GetScale() const { return m_Scale; }
  void SetColor(const Color& color) { m_Color = color; }
  const Color& GetColor() const { return m_Color; }
  void SetFlags(int flags) { m_Flags = flags; }
  int GetFlags() const { return m_Flags; }

  bool IsAnimated() const;
  int GetFrameCount() const;
  void SetTime(float time);
  float GetTime() const;
  void SetFrame(int position);
  void PauseAnimation(bool pause);
  void SetAnimationK(float k);
  float GetAnimationK() const;

  void Draw(CRenderer& renderer) const;
  void Draw(CRenderer& renderer, const misc::Rect<float>& rect) const;
  void DrawTransformed(CRenderer& renderer, const misc::Matrix<float>& m) const;
  void DrawTransformed(CRenderer& renderer, const misc::Rect<float>& rect,
                       const misc::Matrix<float>& m) const;

  // The frame shown now (-1 without texture) and its texture (null without texture).
  int GetCurrentFrame() const;
  const CTexture* GetCurrentTexture() const;

 private:
  void AttachTimer();
  void DrawFrame(CRenderer& renderer, misc::Rect<float> rect, const misc::Matrix<float>& m) const;

  core::CTimerWrapper m_Timer;
  corvane::LifeWatch<CAnimatedTexture> m_Texture;  // from the resource table: null once removed
  misc::Rect<float> m_Rect;
  misc::Rect<int> m_SourceRect;
  misc::Matrix<float> m_Transformation = misc::MatrixIdentity();
  float m_Scale = 1.0f;
  Color m_Color;
  int m_Flags = 0;
};

}  // namespace tarn::graphics
