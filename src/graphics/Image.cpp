/*
 * Draws an animated or still texture with its own rectangles, transform, scale, colour and flags.
 * A texture is chosen by pointer or registered id, at construction, by SetTexture or by Load. Init
 * then attaches, rewinds or drops the frame timer according to whether the texture is animated,
 * and restores the default geometry. The timer comes from the manager given to SetTimeManager,
 * else from the graphics host's, and its time picks the frame that GetCurrentTexture returns.
 * Every Draw overload ends in DrawFrame, which chooses a plain, a stretched or a box rendering of
 * that frame.
 */
#include "graphics/Image.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cwchar>

#include "core/SettingsGroup.h"
#include "core/TimeManager.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/GraphicsHost.h"
#include "graphics/Renderer.h"

namespace tarn::graphics {
namespace {

// Shared by every image and read at each AttachTimer, so a change reaches only timers attached
// afterwards.
std::atomic<core::CTimeManager*> g_TimeManager{nullptr};

// A centre value that stands for half the texture's size.
constexpr float kHalfSize = 1000000.0f;

CAnimatedTexture* FindTexture(const std::wstring& id) {
  IResourceSource* resources = GetResourceSource();
  return resources ? resources->GetTexture(id) : nullptr;
}

// Up to four integers separated by white space, as "%i %i %i %i" reads them; fields that
// do not scan stay 0.
misc::Rect<int> ParseRect(const std::wstring& text) {
  int values[4] = {0, 0, 0, 0};
  const wchar_t* cursor = text.c_str();
  for (int& value : values) {
    wchar_t* end = nullptr;
    // Base 0 lets a field be written in hex with 0x or in octal with a leading 0, so "010" reads
    // as 8.
    const long read = std::wcstol(cursor, &end, 0);
    if (end == cursor) break;
    // long may be wider than int, so values past the int range are clamped rather than wrapped.
    value = static_cast<int>(std::max<long>(INT32_MIN, std::min<long>(INT32_MAX, read)));
    cursor = end;
  }
  return {values[0], values[1], values[2], values[3]};
}

}  // namespace

void CImage::SetTimeManager(core::CTimeManager* manager) { g_TimeManager = manager; }

CImage::CImage(CAnimatedTexture* texture) : m_Texture(texture) { Init(); }

CImage::CImage(const std::wstring& textureId) : m_Texture(FindTexture(textureId)) { Init(); }

// The static manager wins over the host's; with neither, no timer is attached and the animation
// methods do nothing.
void CImage::AttachTimer() {
  core::CTimeManager* manager = g_TimeManager;
  IGraphicsHost* host = GetGraphicsHost();
  if (!manager && host) manager = host->GetTimeManager();
  if (manager) m_Timer.Reset(manager->AttachTimer(std::wstring(), nullptr));
}

// The timer is handled before the texture check, so a null texture still drops any timer, while
// the geometry below keeps its old values.
void CImage::Init() {
  if (IsAnimated()) {
    // An existing timer is rewound and given K 1 rather than replaced.
    if (core::CTimer* timer = m_Timer.Get()) {
      timer->SetTime(0.0f);
      timer->SetK(1.0f);
    } else {
      AttachTimer();
    }
  } else if (m_Timer.Get()) {
    m_Timer.Reset();
  }
  if (!m_Texture) return;
  m_Transformation = misc::MatrixIdentity();
  m_Scale = 1.0f;
  m_Color = Color();
  // A zero rectangle becomes the texture's size and -1 source sizes mean the whole texture; this
  // follows the timer step because SetSourceRect reads the frame at the timer's time.
  SetRect(misc::Rect<float>());
  SetSourceRect(misc::Rect<int>(0, 0, -1, -1));
  m_Flags = 0;
}

bool CImage::Load(const core::CSettingsGroup& group) {
  // The reset runs Init, so nothing from an earlier texture or load carries into the values read
  // below.
  SetTexture(group.GetString(L"image_id"), true);
  if (!m_Texture) return false;
  SetRect(misc::Rect<float>(group.GetFloat(L"x"), group.GetFloat(L"y"), group.GetFloat(L"width"),
                            group.GetFloat(L"height")));
  if (group.IsValue(L"src_rect")) SetSourceRect(ParseRect(group.GetString(L"src_rect")));
  const float angle = group.GetFloat(L"angle");
  if (angle != 0.0f) m_Transformation = misc::MatrixRotation(angle);
  group.ReadFloat(L"scale", m_Scale);
  if (group.IsValue(L"color")) m_Color = ParseColor(group.GetString(L"color"));
  if (angle != 0.0f && group.IsValue(L"center_x") && group.IsValue(L"center_y")) {
    const misc::Vector<int> size = GetTextureSize();
    float cx = group.GetFloat(L"center_x");
    float cy = group.GetFloat(L"center_y");
    // The sentinel means the middle: a 64 x 32 texture with both centres at 1000000 turns about
    // (32, 16).
    if (cx == kHalfSize) cx = static_cast<float>(size.X) / 2.0f;
    if (cy == kHalfSize) cy = static_cast<float>(size.Y) / 2.0f;
    // Moving by minus the centre, rotating and moving back turns the image about (cx, cy); a
    // centre of (0, 0) keeps the rotation about the origin set above.
    if (cx != 0.0f || cy != 0.0f)
      m_Transformation = misc::MatrixTranslation(-cx, -cy) * misc::MatrixRotation(angle) *
                         misc::MatrixTranslation(cx, cy);
  }
  return true;
}

void CImage::SetTexture(CAnimatedTexture* texture, bool reset) {
  m_Texture = texture;
  // Without reset, rectangles, colour and flags stay, and an existing timer is kept even when the
  // new texture is still.
  if (reset) {
    Init();
  } else if (IsAnimated() && !m_Timer.Get()) {
    AttachTimer();
  }
}

void CImage::SetTexture(const std::wstring& textureId, bool reset) {
  SetTexture(FindTexture(textureId), reset);
}

misc::Vector<int> CImage::GetTextureSize() const {
  return m_Texture ? misc::Vector<int>(m_Texture->GetWidth(), m_Texture->GetHeight())
                   : misc::Vector<int>(0, 0);
}

void CImage::SetRect(const misc::Rect<float>& rect) {
  m_Rect = rect;
  if (!m_Texture) return;
  // Each zero dimension is filled on its own: Rect(10, 20, 0, 50) on a 64 x 32 texture becomes
  // (10, 20, 64, 50).
  if (m_Rect.Width == 0.0f) m_Rect.Width = static_cast<float>(m_Texture->GetWidth());
  if (m_Rect.Height == 0.0f) m_Rect.Height = static_cast<float>(m_Texture->GetHeight());
}

void CImage::SetSourceRect(const misc::Rect<int>& rect) {
  // Animated images always keep an empty source rectangle, which DrawFrame counts as the whole
  // frame.
  if (IsAnimated()) {
    m_SourceRect = misc::Rect<int>();
    return;
  }
  m_SourceRect = rect;
  // A -1 in either dimension replaces both with the texture size, keeping X and Y, then clips to
  // the current frame's rectangle.
  if ((rect.Width == -1 || rect.Height == -1) && m_Texture) {
    m_SourceRect.Width = m_Texture->GetWidth();
    m_SourceRect.Height = m_Texture->GetHeight();
    if (const CTexture* frame = GetCurrentTexture())
      m_SourceRect = m_SourceRect.GetIntersection(frame->GetRect());
  }
}

bool CImage::IsAnimated() const { return m_Texture && m_Texture->IsAnimated(); }

int CImage::GetFrameCount() const {
  return m_Texture ? static_cast<int>(m_Texture->GetFrameMap().size()) : 0;
}

void CImage::SetTime(float time) {
  if (core::CTimer* timer = m_Timer.Get()) timer->SetTime(time);
}

float CImage::GetTime() const {
  const core::CTimer* timer = m_Timer.Get();
  return timer ? timer->GetTime() : 0.0f;
}

void CImage::SetFrame(int position) {
  // The texture turns a frame position into a time; with no timer SetTime does nothing.
  if (m_Texture) SetTime(m_Texture->GetFrameTime(position));
}

void CImage::PauseAnimation(bool pause) {
  if (core::CTimer* timer = m_Timer.Get()) timer->Pause(pause);
}

void CImage::SetAnimationK(float k) {
  if (core::CTimer* timer = m_Timer.Get()) timer->SetK(k);
}

float CImage::GetAnimationK() const {
  const core::CTimer* timer = m_Timer.Get();
  // Without a timer this reports 1, the value Init gives a timer.
  return timer ? timer->GetK() : 1.0f;
}

int CImage::GetCurrentFrame() const {
  return m_Texture ? m_Texture->GetFrameIndex(GetTime()) : -1;
}

const CTexture* CImage::GetCurrentTexture() const {
  return m_Texture ? m_Texture->GetTexture(GetTime()) : nullptr;
}

void CImage::Draw(CRenderer& renderer) const { DrawFrame(renderer, m_Rect, m_Transformation); }

void CImage::Draw(CRenderer& renderer, const misc::Rect<float>& rect) const {
  DrawFrame(renderer, rect, m_Transformation);
}

void CImage::DrawTransformed(CRenderer& renderer, const misc::Matrix<float>& m) const {
  DrawFrame(renderer, m_Rect, m);
}

void CImage::DrawTransformed(CRenderer& renderer, const misc::Rect<float>& rect,
                             const misc::Matrix<float>& m) const {
  DrawFrame(renderer, rect, m);
}

// rect is taken by value because it is scaled and perhaps truncated here.
void CImage::DrawFrame(CRenderer& renderer, misc::Rect<float> rect,
                       const misc::Matrix<float>& m) const {
  const CTexture* frame = GetCurrentTexture();
  if (!frame) return;
  const misc::Rect<int> bounds = frame->GetRect();
  // Zero size or the frame's own size counts as natural; this is judged before scaling.
  const bool naturalSize = (rect.Width == 0.0f && rect.Height == 0.0f) ||
                           (rect.Width == static_cast<float>(bounds.Width) &&
                            rect.Height == static_cast<float>(bounds.Height));
  const bool wholeSource = m_SourceRect == misc::Rect<int>() || m_SourceRect == bounds;
  // The plain path draws the frame unstretched at rect's corner, so it needs scale 1, natural size
  // and the whole source.
  const bool plain = m_Scale == 1.0f && naturalSize && wholeSource;
  rect.Width *= m_Scale;
  rect.Height *= m_Scale;
  // The guard restores renderer state on return, so the matrix applied below does not reach later
  // drawing.
  CRenderer::CStateGuard guard(renderer);
  renderer.ApplyMatrix(m);
  // std::trunc rounds toward zero: X -1.7 becomes -1 and width 10.9 becomes 10.
  if (m_Flags & FlagIntDest)
    rect = misc::Rect<float>(std::trunc(rect.X), std::trunc(rect.Y), std::trunc(rect.Width),
                             std::trunc(rect.Height));
  // The box flag wins over the plain path.
  if (m_Flags & FlagBoxImage) {
    renderer.RenderTextureBox(frame, rect, m_SourceRect, m_Color);
  } else if (plain) {
    renderer.RenderTexture(frame, rect.X, rect.Y, m_Color);
  } else {
    renderer.RenderTexture(frame, rect, m_SourceRect, m_Color);
  }
}

}  // namespace tarn::graphics
