#include "clips/ClipViewObject.h"

#include <cmath>

#include "core/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "log/SubSystemLogClient.h"
#include "misc/XmlElement.h"

namespace tarn::misc::anim {
namespace {

// How deep clips may nest: a definition that embeds itself, directly or through others,
// would otherwise load without end.
constexpr int kMaxNesting = 16;
int g_Nesting = 0;

Poly4 CentredRect(const FloatVector& size) {
  return Poly4FromRect(FloatRect(-size.X / 2, -size.Y / 2, size.X, size.Y));
}

}  // namespace

const char* CClipViewObject::GetClassType() {
  static const char* const type = "clip";
  return type;
}

CClipViewObject::CClipViewObject(const std::string& clipId) { SetClip(clipId); }

// The embedded clip holds this object's place, size, angle, colour, flips and muting, so the
// clip loads without a reset: another clip shown here keeps them. An object of no size (a new
// one) takes the clip's view size.
void CClipViewObject::SetClip(const std::string& id) {
  m_ClipId = id;
  if (g_Nesting >= kMaxNesting) {
    // An empty id names no clip (the loader makes every nested clip so before it reads its
    // clip_id): nothing nests there, so there is nothing to report.
    if (!id.empty()) GetLog().LogFormat(core::Error, "Clip '%s' nests too deeply and stays empty", id);
    m_Clip.Load(core::CSettingsGroup::GetEmptyGroup(), false);
  } else {
    ++g_Nesting;
    m_Clip.Load(id, false);
    --g_Nesting;
  }
  if (m_Clip.GetSize().X == 0.0f && m_Clip.GetSize().Y == 0.0f) m_Clip.SetSize(m_Clip.GetViewSize());
}

void CClipViewObject::Draw(graphics::CRenderer& renderer) {
  if (IsVisible()) m_Clip.Draw(renderer);
}

void CClipViewObject::SetPoly(const Poly4& poly) {
  m_Clip.SetSize({std::fabs(poly.Points[2].X - poly.Points[0].X), std::fabs(poly.Points[2].Y - poly.Points[0].Y)});
}

Poly4 CClipViewObject::GetPoly() const { return CentredRect(m_Clip.GetSize()); }

void CClipViewObject::ResetPoly() { SetPoly(CentredRect(m_Clip.GetViewSize())); }

void CClipViewObject::Load(const core::CSettingsGroup& element, const LoadPathHelper& paths) {
  SetClip(element.GetNarrowString(L"clip_id"));
  CClipObject::Load(element, paths);
}

void CClipViewObject::SaveProperties(CXmlElement& element) const {
  element.Attr("clip_id", XmlEscapeAnsi(m_ClipId));
  CClipObject::SaveProperties(element);
}

void CClipViewObject::DisableSounds(bool disable) {
  CClipObject::DisableSounds(disable);
  m_Clip.DisableSounds(disable);
}

void CClipViewObject::SetTime(int time, bool update) {
  CClipObject::SetTime(time, update);
  m_Clip.SetTime(time);
}

void CClipViewObject::MoveTime(int time, bool update) {
  CClipObject::MoveTime(time, update);
  m_Clip.MoveTime(time);
}

void CClipViewObject::Play() {
  CClipObject::Play();
  m_Clip.Play();
}

void CClipViewObject::Pause() {
  CClipObject::Pause();
  m_Clip.Pause();
}

void CClipViewObject::Stop() {
  CClipObject::Stop();
  m_Clip.Stop();
}

}  // namespace tarn::misc::anim
