/*
 * Keeps one cursor for the whole process, holding the object the player carries and the picture
 * drawn for it. SetCursorObject chooses that picture and the setters fill offsets, sizes, font and
 * pre-object picture. Draw reads them each frame: first the pre-object and the carried picture,
 * then the hint text, placed by GetHintPosition so it does not pass the work area's right edge.
 */
#include "qe/Cursor.h"

#include "app/ResourceManager.h"
#include "graphics/Font.h"
#include "graphics/Renderer.h"
#include "gui/Cursor.h"
#include "log/LogLevel.h"
#include "log/SubSystemLogClient.h"
#include "misc/Matrix.h"
#include "misc/NumberCast.h"
#include "misc/StringTable.h"
#include "qe/ObjectsBox.h"
#include "qe/SceneGroup.h"

namespace qe {

using tarn::graphics::CRenderer;
using tarn::misc::FloatVector;
using tarn::misc::IntVector;

namespace {

constexpr int kAlignLeftTop = -1;

}  // namespace

// Made on first use and never deleted; the extra reference keeps the count above zero, so
// releasing the last intrusive_ptr held elsewhere cannot free it.
CCursor& CCursor::Instance() {
  static CCursor* cursor = [] {
    auto* made = new CCursor();
    made->AddRef();  // lives for the whole process, whatever scripts hold
    return made;
  }();
  return *cursor;
}

void CCursor::SetCursorObject(boost::intrusive_ptr<CBaseSceneObject> object) {
  m_Object = std::move(object);
  if (!m_Object) {
    m_Picture = nullptr;
    return;
  }
  if (m_Object->GetType() != CBaseSceneObject::GroupType) {
    m_Picture = m_Object;
    return;
  }
  // When no child picture is chosen, the earlier picture stays as it was.
  if (CBaseSceneObject* picture = PickGroupPicture(static_cast<CSceneGroup&>(*m_Object), L"__cur", L"__inv"))
    m_Picture = picture;
}

void CCursor::ClearCursor(bool reset) {
  m_Object = nullptr;
  m_Picture = nullptr;
  if (!reset) return;
  // Reset returns the switches to the same values the members start with.
  m_DisableHints = false;
  m_ShowHints = true;
  m_HintText.clear();
}

void CCursor::SetHintText(const std::wstring& text, bool) {
  m_HintText = tarn::misc::CStringTable::Instance().FormatByStringsID(text);
}

void CCursor::SetHintFont(const std::wstring& name) {
  tarn::core::CResourceManager* manager = tarn::core::GetResourceManager();
  m_HintFont = manager ? manager->GetFont(name) : nullptr;
  // An empty name clears the font without a warning, and without a resource manager the font is
  // null too.
  if (!m_HintFont && !name.empty())
    tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning,
                                   L"SetHintFont: there is no font \"%s\"; the cursor shows no hints", name);
}

void CCursor::SetPreObject(const std::wstring& textureName) {
  m_PreObject.SetTexture(textureName, true);
  if (!m_PreObject.GetTexture() && !textureName.empty())
    tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning,
                                   L"SetPreObject: there is no picture \"%s\"; none is drawn under a carried thing",
                                   textureName);
}

IntVector CCursor::MousePosition() { return tarn::gui::CCursor::Instance().GetPosition(); }

// Only the right edge is kept. With mouse X 1000, hint offset 10, text width 50 and a work area
// from 0 to 1024, x is 1010; the end, 1060, passes 1024, so x becomes 974. A text wider than the
// area may start left of it.
FloatVector CCursor::GetHintPosition(const IntVector& mouse, float textWidth) const {
  float x = static_cast<float>(mouse.X) + m_HintOffset.X;
  const float right = m_WorkAreaOffset.X + m_WorkAreaSize.X;
  if (x + textWidth > right) x = right - textWidth;
  return {x, static_cast<float>(mouse.Y) + m_HintOffset.Y};
}

void CCursor::DrawPicture(CRenderer& renderer, const IntVector& mouse) const {
  {
    // This guard ends before the carried picture is placed, so the pre-object's translation does
    // not add to the picture's.
    CRenderer::CStateGuard guard(renderer);
    renderer.ApplyMatrix(tarn::misc::MatrixTranslation(static_cast<float>(mouse.X) + m_PreObjectOffset.X,
                                                       static_cast<float>(mouse.Y) + m_PreObjectOffset.Y));
    m_PreObject.Draw(renderer);
  }
  const float width = m_Picture->GetSize().X;
  if (width == 0.0f) return;  // a picture without size has nothing to scale
  CRenderer::CStateGuard guard(renderer);
  // Scales the picture to the cursor's object width and keeps its proportions: a picture 200 wide,
  // with object width 100, is drawn at half size.
  const float scale = m_ObjectWidth / width;
  const FloatVector q(static_cast<float>(tarn::misc::NumberCast<int>(static_cast<float>(mouse.X) + m_ObjectOffset.X)),
                      static_cast<float>(tarn::misc::NumberCast<int>(static_cast<float>(mouse.Y) + m_ObjectOffset.Y)));
  renderer.ApplyMatrix(tarn::misc::MatrixRotation(m_Picture->GetAngle(), q.X, q.Y));
  renderer.ApplyMatrix(tarn::misc::MatrixTranslation(q.X, q.Y));
  renderer.ApplyMatrix(tarn::misc::MatrixScale(scale, scale));
  m_Picture->Draw(&renderer);
}

void CCursor::Draw(CRenderer* renderer, const IntVector& mouse) const {
  if (!renderer) return;
  if (m_Picture) DrawPicture(*renderer, mouse);
  // The hint needs showing on, a font that is still alive and hints not disabled; the carried
  // picture is drawn either way.
  if (!m_ShowHints || !m_HintFont || m_DisableHints) return;
  const FloatVector at = GetHintPosition(mouse, static_cast<float>(m_HintFont->GetStringWidth(m_HintText)));
  renderer->RenderString(m_HintFont, m_HintText, at.X, at.Y, kAlignLeftTop, kAlignLeftTop, 1.0f,
                         tarn::graphics::Color(), tarn::graphics::Color(0, 0, 0, 0));
}

}  // namespace qe
