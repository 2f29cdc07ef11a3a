/*
 * Draws an image object by scaling its texture from the texture's own size to the object's size.
 * It hit-tests a point by mapping it into texture pixels and reading the pixel there, from the
 * "_mask" texture when one exists and otherwise from the picture itself. SetTextureId sets the
 * source size and the mask that both of these depend on.
 */
#include "qe/ImageObject.h"

#include <cmath>

#include "app/ResourceManager.h"
#include "core/SettingsGroup.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/Renderer.h"
#include "log/LogLevel.h"
#include "log/SubSystemLogClient.h"
#include "misc/Matrix.h"
#include "misc/XmlElement.h"
#include "platform/Text.h"
#include "qe/TexturePixel.h"

namespace qe {

using tarn::graphics::CAnimatedTexture;
using tarn::misc::FloatVector;

namespace {

CAnimatedTexture* FindTexture(const std::wstring& id) {
  tarn::core::CResourceManager* manager = tarn::core::GetResourceManager();
  return manager ? manager->GetTexture(id) : nullptr;
}

}  // namespace

void CImageObject::Draw(tarn::graphics::CRenderer* renderer) const {
  const FloatVector source = GetSourceSize();
  // A zero source size means no texture was found, and the scale below would divide by it.
  if (!renderer || !m_Image.GetTexture() || source.X == 0.0f || source.Y == 0.0f) return;
  tarn::graphics::CRenderer::CStateGuard guard(*renderer);
  const FloatVector size = GetSize();
  const FloatVector scale(size.X / source.X, size.Y / source.Y);
  // For a 100x50 source drawn at 200x100, the scale is (2, 2) and the shift is (-100, -50), half
  // the drawn size.
  renderer->ApplyMatrix(tarn::misc::MatrixTranslation(-(source.X / 2) * scale.X, -(source.Y / 2) * scale.Y));
  renderer->ApplyMatrix(tarn::misc::MatrixScale(scale.X, scale.Y));
  m_Image.Draw(*renderer);
}

bool CImageObject::IsContains(const FloatVector& point) const {
  if (!CObject::IsContains(point)) return false;
  const FloatVector d = point - GetPos();
  const FloatVector source = GetSourceSize();
  const FloatVector size = GetSize();
  const float a = GetAngle();
  // Undoes the rotation, converts object units to texture pixels and moves the origin to the
  // texture's corner. With angle 0, a source 100 wide, a size of 200 and an offset of 40, u = 40 *
  // 100 / 200 + 50 = 70.
  const float u = (d.X * std::cos(a) + d.Y * std::sin(a)) * source.X / size.X + source.X / 2;
  const float v = (d.Y * std::cos(a) - d.X * std::sin(a)) * source.Y / size.Y + source.Y / 2;
  const CAnimatedTexture* picture = m_Image.GetTexture();
  if (!picture) {
    if (m_TextureErrorSaid) return false;
    m_TextureErrorSaid = true;
    tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning, "Error using texture tex_id=%s (object \"%s\")",
                                   tarn::platform::WideToUtf8(m_ImageId), tarn::platform::WideToUtf8(GetIdRef()));
    return false;
  }
  // Written as !(u < size) so that a NaN coordinate also misses; a point past the mask's size
  // misses.
  if (m_Mask && (!(u < m_MaskSize.X) || !(v < m_MaskSize.Y))) return false;
  const CAnimatedTexture* tested = m_Mask ? m_Mask : picture;
  const float frameTime = picture->GetFrameTime(m_Image.GetCurrentFrame());
  std::uint32_t pixel = 0;
  if (!ReadTexturePixel(tested->GetTexture(frameTime), u, v, pixel)) return false;
  // A mask pixel counts by its lowest byte and a picture pixel by its highest; zero there is a
  // miss.
  return (m_Mask ? (pixel & 0xFFu) : (pixel >> 24)) != 0;
}

void CImageObject::SetTextureId(const std::wstring& id) {
  m_ImageId = id;
  m_Image.SetTexture(FindTexture(id), true);
  const CAnimatedTexture* picture = m_Image.GetTexture();
  SetSourceSize(picture ? FloatVector(static_cast<float>(picture->GetWidth()),
                                      static_cast<float>(picture->GetHeight()))
                        : FloatVector(0.0f, 0.0f));
  // Looked up again for each id, so a new id without a companion mask clears the old one.
  m_Mask = FindTexture(id + L"_mask");
  m_MaskSize = m_Mask ? FloatVector(static_cast<float>(m_Mask->GetWidth()), static_cast<float>(m_Mask->GetHeight()))
                      : FloatVector(0.0f, 0.0f);
}

void CImageObject::PlayFromStart() {
  if (m_Image.IsAnimated()) m_Image.SetTime(0.0f);
}

float CImageObject::GetTotalTime() const {
  const CAnimatedTexture* picture = m_Image.GetTexture();
  return picture ? picture->AnimTime : 0.0f;
}

void CImageObject::Save(tarn::misc::CXmlElement& parent, bool lite) const {
  tarn::misc::CXmlElement element(parent, "object");
  CObject::Save(element, lite);
  element.Attr("type", "image");
  element.WriteAttribute("color", GetColor());
  // Lite saves omit the image id and lite loads skip SetTextureId, so a texture already set stays
  // in place.
  if (!lite) element.Attr("image_id", m_ImageId);
}

void CImageObject::Load(const tarn::core::CSettingsGroup* element, bool lite) {
  if (!element) return;
  CObject::Load(element, lite);
  SetColor(tarn::graphics::GetColor(*element, L"color"));
  if (!lite) SetTextureId(element->GetString(L"image_id"));
}

}  // namespace qe
