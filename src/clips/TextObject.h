#pragma once
// The clip object that draws a localised text inside its bound rectangle, over an optional
// back image. The bound rectangle grows to fit the text, and the object's polygon and keys
// grow with it about the anchor that the text flags name.
#include <string>

#include "clips/ClipObject.h"
#include "corvane/LifeMark.h"
#include "misc/Rect.h"

namespace tarn::graphics {
class CAnimatedTexture;
class CFont;
}

namespace tarn::misc::anim {

class CTextObject : public CClipObject {
 public:
  static constexpr unsigned TextFlagJustificationLeft = 0x1;
  static constexpr unsigned TextFlagJustificationHCenter = 0x2;
  static constexpr unsigned TextFlagJustificationRight = 0x4;
  static constexpr unsigned TextFlagJustificationTop = 0x8;
  static constexpr unsigned TextFlagJustificationVCenter = 0x10;
  static constexpr unsigned TextFlagJustificationBottom = 0x20;
  static constexpr unsigned TextFlagAnchorLeft = 0x40;
  static constexpr unsigned TextFlagAnchorHCenter = 0x80;
  static constexpr unsigned TextFlagAnchorRight = 0x100;
  static constexpr unsigned TextFlagAnchorTop = 0x200;
  static constexpr unsigned TextFlagAnchorVCenter = 0x400;
  static constexpr unsigned TextFlagAnchorBottom = 0x800;
  static constexpr unsigned TextFlagWordBreak = 0x1000;
  static constexpr unsigned DefaultTextFlags = TextFlagWordBreak | TextFlagAnchorVCenter | TextFlagAnchorHCenter |
                                               TextFlagJustificationVCenter | TextFlagJustificationHCenter;

  // The margin of the back image around the bound rectangle.
  struct Insets {
    float Left = 5.0f;
    float Top = 5.0f;
    float Right = 5.0f;
    float Bottom = 5.0f;
  };

  static const char* GetClassType();
  // The renderer's text flags for text object flags; the anchor bits are dropped.
  static int MapTextFlags(unsigned flags);
  // Resizes the location's contour by (sx, sy) about the edge or centre that the anchor
  // flags name; the position keeps its relative place in the resized contour.
  static void Scale(Location& location, float sx, float sy, unsigned flags);

  CTextObject() = default;
  CTextObject(const CTextObject& other) = default;

  void SetText(const std::wstring& text);
  const std::wstring& GetText() const { return m_Text; }
  const std::wstring& GetInitialText() const { return m_InitialText; }
  void SetFont(graphics::CFont* font);
  // Keeps the current font when no font has this id.
  void SetFont(const std::string& id);
  graphics::CFont* GetFont() const { return m_Font; }
  std::string GetFontId() const;
  void SetBackImage(graphics::CAnimatedTexture* texture);
  void SetBackImage(const std::string& id);
  graphics::CAnimatedTexture* GetBackImage() const { return m_BackImage; }
  const std::string& GetBackImageId() const { return m_BackImageId; }
  void SetBackColor(const graphics::Color& color) { m_BackColor = color; }
  const graphics::Color& GetBackColor() const { return m_BackColor; }
  void SetBoundRect(const FloatRect& rect, bool scaleKeys);
  const FloatRect& GetBoundRect() const { return m_Bound; }
  void SetInsets(const Insets& insets) { m_Insets = insets; }
  const Insets& GetInsets() const { return m_Insets; }
  void SetTextFlags(unsigned flags) { m_TextFlags = flags; }
  unsigned GetTextFlags() const { return m_TextFlags; }
  void AddTextFlags(unsigned flags) { m_TextFlags |= flags; }
  void RemTextFlags(unsigned flags) { m_TextFlags &= ~flags; }
  void UpdateSize();

  void Draw(graphics::CRenderer& renderer) override;
  FloatVector GetPos() const override { return m_Location.Pos; }
  void DoSetPos(const FloatVector& pos) override { m_Location.Pos = pos; }
  void SetPoly(const Poly4& poly) override { m_Location.Contour = poly; }
  Poly4 GetPoly() const override { return m_Location.Contour; }
  void ResetPoly() override;
  void SetAngle(float angle) override { m_Location.Angle = angle; }
  float GetAngle() const override { return m_Location.Angle; }
  void SetColor(const graphics::Color& color) override { m_Color = color; }
  graphics::Color GetColor() const override { return m_Color; }
  void SetAdditiveBlend(bool additive) override { m_Additive = additive; }
  bool IsAdditiveBlend() const override { return m_Additive; }
  int GetFlipFlags() const override { return m_FlipFlags; }
  void SetFlipFlags(int flags) override { m_FlipFlags = flags; }
  int GetCustomFlags() const override { return 0; }
  void SetCustomFlags(int) override {}
  Location GetLocation() const override { return m_Location; }
  void Load(const core::CSettingsGroup& element, const LoadPathHelper& paths) override;
  void SaveProperties(CXmlElement& element) const override;
  const char* GetType() const override { return GetClassType(); }
  CClipObject* Clone() const override { return new CTextObject(*this); }

 private:
  Location m_Location;
  graphics::Color m_Color;
  bool m_Additive = false;
  int m_FlipFlags = 0;
  corvane::LifeWatch<graphics::CFont> m_Font;  // from the resource table: null once removed
  std::wstring m_InitialText;
  std::wstring m_Text;
  unsigned m_TextFlags = DefaultTextFlags;
  FloatRect m_Bound;
  Insets m_Insets;
  corvane::LifeWatch<graphics::CAnimatedTexture> m_BackImage;
  std::string m_BackImageId;
  graphics::Color m_BackColor;
};

}  // namespace tarn::misc::anim
