/*
 * Implements the image clip object: an image id is resolved to a texture through the resource
 * manager, and the texture is drawn stretched over the four corners of the object's Location.
 * Every setter that changes position, contour, angle or flip flags marks the drawn corners dirty,
 * and Draw rebuilds them only when needed, so several changes between frames cost one rebuild. The
 * object's own timer chooses the texture frame, and Play rewinds it to zero.
 */
#include "clips/ImageObject.h"

#include <utility>

#include "app/ResourceManager.h"
#include "core/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "graphics/Texture.h"
#include "misc/XmlElement.h"
#include "platform/Text.h"

namespace tarn::misc::anim {

const char* CImageObject::GetClassType() {
  static const char* const type = "image";
  return type;
}

CImageObject::CImageObject(const std::string& imageId) : m_Timer(NewTimer()) {
  // The texture is set first because ResetPoly sizes the contour from it; if no texture is found,
  // the contour keeps its default.
  SetImage(imageId);
  ResetPoly();
  SetAngle(0.0f);
  SetPos(FloatVector());
}

void CImageObject::SetImage(const std::string& id) {
  core::CResourceManager* resources = core::GetResourceManager();
  // Without a resource manager the texture is null and Draw shows nothing, but the id is still
  // stored so that Reload can look it up again.
  m_Texture = resources ? resources->GetTexture(platform::Utf8ToWide(id)) : nullptr;
  m_ImageId = id;
}

float CImageObject::GetImageTime() const {
  const core::CTimer* timer = m_Timer.Get();
  return timer ? timer->GetTime() : 0.0f;
}

void CImageObject::DoSetPos(const FloatVector& pos) {
  m_Location.Pos = pos;
  m_PolyDirty = true;
}

void CImageObject::SetPoly(const Poly4& poly) {
  m_Location.Contour = poly;
  m_PolyDirty = true;
}

void CImageObject::ResetPoly() {
  if (!m_Texture) return;
  const float w = static_cast<float>(m_Texture->GetWidth());
  const float h = static_cast<float>(m_Texture->GetHeight());
  // Centres a contour of the texture's pixel size on the origin: a 64×32 texture gives a rectangle
  // at (-32, -16) that is 64 wide and 32 high.
  SetPoly(Poly4FromRect(FloatRect(-w / 2, -h / 2, w, h)));
}

void CImageObject::SetAngle(float angle) {
  m_Location.Angle = angle;
  m_PolyDirty = true;
}

void CImageObject::SetFlipFlags(int flags) {
  m_FlipFlags = flags;
  m_PolyDirty = true;
}

void CImageObject::Draw(graphics::CRenderer& renderer) {
  if (!IsVisible() || !m_Texture) return;
  if (m_PolyDirty) {
    m_DrawnPoly = m_Location.GetPoly();
    auto& p = m_DrawnPoly.Points;
    // Flipping exchanges corners and leaves the location unchanged. Vertical swaps corners 0 and 3
    // and corners 1 and 2; horizontal swaps 0 and 1 and 3 and 2. With both flags set, both swaps
    // run one after the other.
    if (m_FlipFlags & FlipVertical) {
      std::swap(p[0], p[3]);
      std::swap(p[1], p[2]);
    }
    if (m_FlipFlags & FlipHorizontal) {
      std::swap(p[0], p[1]);
      std::swap(p[3], p[2]);
    }
    m_PolyDirty = false;
  }
  if (m_Additive) {
    // The blend mode is changed inside a pushed renderer state, and the PopState after drawing
    // restores the previous mode.
    renderer.PushState();
    renderer.SetBlendMode(1);
  }
  const auto& p = m_DrawnPoly.Points;
  renderer.RenderDistortedTexture(m_Texture->GetTexture(GetImageTime()), p[0], p[1], p[2], p[3], m_Color);
  if (m_Additive) renderer.PopState();
}

void CImageObject::Load(const core::CSettingsGroup& element, const LoadPathHelper& paths) {
  SetImage(element.GetNarrowString(L"i_id"));
  CClipObject::Load(element, paths);
}

void CImageObject::SaveProperties(CXmlElement& element) const {
  CClipObject::SaveProperties(element);
  element.Attr("i_id", XmlEscapeAnsi(m_ImageId));
}

void CImageObject::Play() {
  CClipObject::Play();
  // The timer may be absent, so it is checked before the frame time is rewound.
  if (core::CTimer* timer = m_Timer.Get()) timer->SetTime(0.0f);
}

}  // namespace tarn::misc::anim
