/*
 * Declares the clip object that shows one texture resource, found by its string id and stretched
 * over a four-cornered polygon. Position, contour and angle are kept together in one Location.
 * Colour, additive blending and flip flags change only how the object is drawn. The corners that
 * are actually drawn are cached and rebuilt only after a geometry or flip setter has marked them
 * dirty. Clone makes a member-wise copy through the defaulted copy constructor.
 */
#pragma once
// The clip object that draws a texture resource stretched onto its polygon.
#include <string>

#include "clips/ClipObject.h"
#include "core/TimerWrapper.h"
#include "corvane/LifeMark.h"

namespace tarn::graphics {
class CAnimatedTexture;
}

namespace tarn::misc::anim {

class CImageObject : public CClipObject {
 public:
  static const char* GetClassType();

  explicit CImageObject(const std::string& imageId = std::string());
  CImageObject(const CImageObject& other) = default;

  void SetImage(const std::string& id);
  const std::string& GetImageId() const { return m_ImageId; }
  graphics::CAnimatedTexture* GetTexture() const { return m_Texture; }
  // The time of the timer that picks the texture's frame.
  float GetImageTime() const;

  void Draw(graphics::CRenderer& renderer) override;
  std::string GetResourceId() const override { return m_ImageId; }
  FloatVector GetPos() const override { return m_Location.Pos; }
  void DoSetPos(const FloatVector& pos) override;
  void SetPoly(const Poly4& poly) override;
  Poly4 GetPoly() const override { return m_Location.Contour; }
  void ResetPoly() override;
  void SetAngle(float angle) override;
  float GetAngle() const override { return m_Location.Angle; }
  void SetColor(const graphics::Color& color) override { m_Color = color; }
  graphics::Color GetColor() const override { return m_Color; }
  void SetAdditiveBlend(bool additive) override { m_Additive = additive; }
  bool IsAdditiveBlend() const override { return m_Additive; }
  int GetFlipFlags() const override { return m_FlipFlags; }
  void SetFlipFlags(int flags) override;
  // Image objects have no custom flags: reading always gives 0 and writing does nothing.
  int GetCustomFlags() const override { return 0; }
  void SetCustomFlags(int) override {}
  Location GetLocation() const override { return m_Location; }
  // Reload looks up the texture again from the stored id; the geometry stays as it is.
  void Reload() override { SetImage(m_ImageId); }
  void Load(const core::CSettingsGroup& element, const LoadPathHelper& paths) override;
  void SaveProperties(CXmlElement& element) const override;
  const char* GetType() const override { return GetClassType(); }
  CClipObject* Clone() const override { return new CImageObject(*this); }
  void Play() override;

 private:
  corvane::LifeWatch<graphics::CAnimatedTexture> m_Texture;  // null once removed from the table
  std::string m_ImageId;
  // Holds Pos, Contour and Angle. GetPoly returns the contour, not the flipped corners that are
  // drawn.
  Location m_Location;
  graphics::Color m_Color;
  core::CTimerWrapper m_Timer;
  bool m_Additive = false;
  int m_FlipFlags = 0;
  // Corners of the location with the flips applied. They are valid only while m_PolyDirty is
  // false.
  Poly4 m_DrawnPoly;
  // The constructor calls SetAngle and SetPos, which leave this set, so the first Draw builds the
  // cache.
  bool m_PolyDirty = false;
};

}  // namespace tarn::misc::anim
