#include "qe/ClipObject.h"

#include <algorithm>
#include <cmath>

#include "clips/ClipManager.h"
#include "clips/ClipViewObject.h"
#include "clips/ImageObject.h"
#include "core/SettingsGroup.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/Renderer.h"
#include "misc/Matrix.h"
#include "misc/XmlElement.h"
#include "platform/Text.h"
#include "qe/SceneGroup.h"
#include "qe/TexturePixel.h"

namespace qe {

using tarn::misc::FloatVector;
using tarn::misc::MatrixRotation;
using tarn::misc::MatrixScale;
namespace anim = tarn::misc::anim;

namespace {

constexpr float kMinSize = 0.1f;

bool HasArea(const FloatVector& size) { return std::abs(size.X) > kMinSize && std::abs(size.Y) > kMinSize; }

// The point of the clip that its drawing puts at its place: the middle of its view, which need
// not start at the clip's origin.
FloatVector ViewCentre(const anim::CClip& clip) {
  const tarn::misc::FloatRect& view = clip.GetViewRect();
  return FloatVector(view.X + view.Width / 2, view.Y + view.Height / 2);
}

bool NestedClipHit(const anim::CClipViewObject& view, const FloatVector& p) {
  const anim::CClip& nested = view.GetClip();
  if (!HasArea(nested.GetSize())) return false;
  const FloatVector viewSize = nested.GetViewSize();
  FloatVector local = (p - view.GetPos()) * MatrixRotation(-view.GetAngle()) *
                      MatrixScale(viewSize.X / nested.GetSize().X, viewSize.Y / nested.GetSize().Y);
  // A flipped clip is drawn mirrored about its view's centre: so is the point tested.
  if (nested.GetFlipFlags() & anim::CClip::FlipHorizontal) local.X = -local.X;
  if (nested.GetFlipFlags() & anim::CClip::FlipVertical) local.Y = -local.Y;
  return ClipHitTest(nested, local + ViewCentre(nested));
}

bool ImageHit(const anim::CImageObject& image, const FloatVector& p) {
  // The contour lies around the image's position, not always centred on it; p is in the clip's
  // own coordinates.
  const tarn::misc::Poly4 contour = image.GetPoly();
  const tarn::graphics::CAnimatedTexture* texture = image.GetTexture();
  const FloatVector extent = contour.Points[2] - contour.Points[0];
  if (!image.GetLocation().IsContains(p) || !texture || !HasArea(extent)) return false;
  const tarn::graphics::CTexture* frame = texture->GetTexture(image.GetImageTime());
  if (!frame) return false;
  const int width = frame->GetRect().Width;
  const int height = frame->GetRect().Height;
  const FloatVector centre = (contour.Points[0] + contour.Points[2]) * 0.5f;
  FloatVector q = ((p - image.GetPos()) * MatrixRotation(-image.GetAngle()) - centre) *
                  MatrixScale(static_cast<float>(width) / extent.X, static_cast<float>(height) / extent.Y);
  // The picture is drawn mirrored within its contour by the flip flags: so is the pixel tested.
  if (image.GetFlipFlags() & anim::CClipObject::FlipHorizontal) q.X = -q.X;
  if (image.GetFlipFlags() & anim::CClipObject::FlipVertical) q.Y = -q.Y;
  std::uint32_t pixel = 0;
  return ReadTexturePixel(frame, q.X + static_cast<float>(width / 2), q.Y + static_cast<float>(height / 2),
                          pixel) &&
         (pixel >> 24) != 0;
}

}  // namespace

bool ClipHitTest(const anim::CClip& clip, const FloatVector& p) {
  if (!HasArea(clip.GetSize())) return false;
  for (const anim::CClipObject* object : clip.GetObjectList()) {
    if (!object || !object->IsVisible()) continue;
    if (const auto* view = dynamic_cast<const anim::CClipViewObject*>(object)) {
      if (NestedClipHit(*view, p)) return true;
    } else if (const auto* image = dynamic_cast<const anim::CImageObject*>(object)) {
      if (ImageHit(*image, p)) return true;
    }
  }
  return false;
}

void CClipObject::Update() {
  const CSceneGroup* group = GetParentGroup();
  const bool muted = m_SoundsOff || (group && group->ReadObjectFlag(ObjectFlagHidden)) ||
                     ReadObjectFlag(ObjectFlagHidden);
  if (muted != m_Clip.IsSoundsDisabled()) m_Clip.DisableSounds(muted);
  m_Clip.Update();
}

void CClipObject::Draw(tarn::graphics::CRenderer* renderer) const {
  const FloatVector source = GetSourceSize();
  if (!renderer || source.X == 0.0f || source.Y == 0.0f) return;
  tarn::graphics::CRenderer::CStateGuard guard(*renderer);
  const FloatVector size = GetSize();
  renderer->ApplyMatrix(MatrixScale(size.X / source.X, size.Y / source.Y));
  m_Clip.Draw(*renderer);
}

bool CClipObject::IsContains(const FloatVector& point) const {
  if (!CObject::IsContains(point)) return false;
  if (!m_UseAlpha) return true;
  const FloatVector size = GetSize();
  if (!HasArea(size)) return false;
  const FloatVector viewSize = m_Clip.GetViewSize();
  const FloatVector p = (point - GetPos()) * MatrixRotation(-GetAngle()) *
                        MatrixScale(viewSize.X / size.X, viewSize.Y / size.Y);
  return ClipHitTest(m_Clip, p + ViewCentre(m_Clip));
}

CBaseSceneObject* CClipObject::Clone() const {
  auto* copy = new CClipObject(*this);
  // A copied clip instance is registered without a clip id, so a reload of the definitions would
  // empty it; the copy shows the source's clip, and is reloaded as the source is.
  if (anim::CClipManager* manager = anim::CClipManager::Get())
    if (const std::wstring* id = manager->GetInstanceId(&m_Clip)) manager->SetInstanceId(&copy->m_Clip, *id);
  return copy;
}

void CClipObject::SetClipId(const std::wstring& id) {
  m_ClipId = id;
  // The instance's placement starts afresh, but the colour belongs to the object.
  const tarn::graphics::Color color = m_Clip.GetColor();
  m_Clip.Load(tarn::platform::WideToUtf8(id), true);
  m_Clip.SetColor(color);
  m_Clip.Play();
  SetSourceSize(m_Clip.GetSize());
}

float CClipObject::GetClipTime() const {
  float longest = -1.0f;
  for (const anim::CClipObject* object : m_Clip.GetObjectList())
    if (object && object->GetAnimationType() == anim::AnimationTypeOnce)
      longest = std::max(longest, static_cast<float>(object->GetPeriodTime()));
  return longest;
}

void CClipObject::DisableSounds(bool disable) {
  m_SoundsOff = disable;
  if (disable != m_Clip.IsSoundsDisabled()) m_Clip.DisableSounds(disable);
}

void CClipObject::Save(tarn::misc::CXmlElement& parent, bool lite) const {
  tarn::misc::CXmlElement element(parent, "object");
  CObject::Save(element, lite);
  element.Attr("type", "clip");
  element.WriteAttribute("color", GetColor());
  if (lite) return;
  element.Attr("clip_id", m_ClipId);
  element.Attr("use_alpha", m_UseAlpha);
}

void CClipObject::Load(const tarn::core::CSettingsGroup* element, bool lite) {
  if (!element) return;
  CObject::Load(element, lite);
  SetColor(tarn::graphics::GetColor(*element, L"color"));
  if (lite) return;
  SetClipId(element->GetString(L"clip_id"));
  UseAlpha(element->GetBool(L"use_alpha"));
}

}  // namespace qe
