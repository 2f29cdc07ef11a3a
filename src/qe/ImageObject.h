#pragma once
// A picture placed in a scene, hit-tested by its pixels (or by a mask texture).
#include <string>

#include "graphics/Image.h"
#include "qe/Object.h"

namespace tarn::graphics {
class CAnimatedTexture;
}

namespace qe {

class CImageObject : public CObject {
 public:
  CImageObject() = default;
  CImageObject(const CImageObject&) = default;

  std::wstring GetSourceId() const override { return m_ImageId; }
  tarn::graphics::Color GetColor() const override { return GetOwnColor(); }
  void SetColor(const tarn::graphics::Color& color) override { SetOwnColor(color); }
  void Draw(tarn::graphics::CRenderer* renderer) const override;
  bool IsContains(const tarn::misc::FloatVector& point) const override;
  void Save(tarn::misc::CXmlElement& parent, bool lite) const override;
  void Load(const tarn::core::CSettingsGroup* element, bool lite) override;
  CBaseSceneObject* Clone() const override { return new CImageObject(*this); }

  // Takes the texture of that id and its "_mask" companion from the resource manager.
  void SetTextureId(const std::wstring& id);
  void PlayFromStart();
  float GetTotalTime() const;
  const tarn::graphics::CImage& GetImage() const { return m_Image; }

 private:
  tarn::graphics::CImage m_Image;
  std::wstring m_ImageId;
  corvane::LifeWatch<tarn::graphics::CAnimatedTexture> m_Mask;  // null once removed from the table
  tarn::misc::FloatVector m_MaskSize{0.0f, 0.0f};
  // Hit tests run on every click: the missing picture is said at the first.
  mutable bool m_TextureErrorSaid = false;
};

}  // namespace qe
