#pragma once
// The quest's inventory cursor: the object the player carries with the mouse, the
// pictures drawn for it, and the hint text shown beside the mouse.
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "graphics/Font.h"
#include "graphics/Image.h"
#include "misc/RefCountedObj.h"
#include "misc/Vector.h"
#include "qe/BaseSceneObject.h"

namespace tarn::graphics {
class CFont;
class CRenderer;
}  // namespace tarn::graphics

namespace qe {

class CCursor : public tarn::misc::CRefCountedObj {
 public:
  static CCursor& Instance();

  // The picture is the object itself, or for a group its child "__cur", else "__inv",
  // else the first visible child, else the first child (kept as it was without children).
  void SetCursorObject(boost::intrusive_ptr<CBaseSceneObject> object);
  CBaseSceneObject* GetCursorObject() const { return m_Object.get(); }
  CBaseSceneObject* GetCursorPicture() const { return m_Picture.get(); }
  // Drops the object and its picture; with reset also the hint text and switches.
  void ClearCursor(bool reset);
  // References to the string table in the text are resolved; the flag has no effect.
  void SetHintText(const std::wstring& text, bool flag = false);
  const std::wstring& GetHintText() const { return m_HintText; }
  void SetHintFont(const std::wstring& name);
  void SetHintFont(const tarn::graphics::CFont* font) { m_HintFont = font; }
  void SetObjectWidth(float width) { m_ObjectWidth = width; }
  void SetObjectOffset(const tarn::misc::FloatVector& offset) { m_ObjectOffset = offset; }
  void SetPreObjectOffset(const tarn::misc::FloatVector& offset) { m_PreObjectOffset = offset; }
  void SetCursorObjectScale(const tarn::misc::FloatVector& scale) { m_ObjectScale = scale; }
  void SetHintOffset(const tarn::misc::FloatVector& offset) { m_HintOffset = offset; }
  const tarn::misc::FloatVector& GetHintOffset() const { return m_HintOffset; }
  void SetWorkAreaSize(const tarn::misc::FloatVector& size) { m_WorkAreaSize = size; }
  void SetWorkAreaOffset(const tarn::misc::FloatVector& offset) { m_WorkAreaOffset = offset; }
  bool GetShowHints() const { return m_ShowHints; }
  void SetShowHints(bool show) { m_ShowHints = show; }
  bool GetDisableHints() const { return m_DisableHints; }
  void SetDisableHints(bool disable) { m_DisableHints = disable; }
  bool GetIsDrag() const { return m_Drag; }
  void SetIsDrag(bool drag) { m_Drag = drag; }
  void SetPreObject(const std::wstring& textureName);
  // Draws the carried picture and the hint at the mouse position.
  void Draw(tarn::graphics::CRenderer* renderer) const { Draw(renderer, MousePosition()); }
  void Draw(tarn::graphics::CRenderer* renderer, const tarn::misc::IntVector& mouse) const;
  // Where the hint text starts for a mouse position and a text width: moved left so
  // that it ends at the work area's right edge rather than pass it.
  tarn::misc::FloatVector GetHintPosition(const tarn::misc::IntVector& mouse, float textWidth) const;

 private:
  static tarn::misc::IntVector MousePosition();
  void DrawPicture(tarn::graphics::CRenderer& renderer, const tarn::misc::IntVector& mouse) const;

  boost::intrusive_ptr<CBaseSceneObject> m_Object;
  boost::intrusive_ptr<CBaseSceneObject> m_Picture;
  tarn::misc::FloatVector m_WorkAreaSize{1024.0f, 768.0f};
  tarn::misc::FloatVector m_WorkAreaOffset{0.0f, 0.0f};
  tarn::misc::FloatVector m_HintOffset{10.0f, 10.0f};
  bool m_Drag = false;
  bool m_ShowHints = true;
  bool m_DisableHints = false;
  std::wstring m_HintText;
  corvane::LifeWatch<const tarn::graphics::CFont> m_HintFont;  // null once removed from the table
  tarn::misc::FloatVector m_ObjectScale{1.0f, 1.0f};
  tarn::misc::FloatVector m_ObjectOffset{0.0f, 0.0f};
  tarn::misc::FloatVector m_PreObjectOffset{0.0f, 0.0f};
  tarn::graphics::CImage m_PreObject;
  float m_ObjectWidth = 100.0f;
};

#define g_Cursor (::qe::CCursor::Instance())

}  // namespace qe
