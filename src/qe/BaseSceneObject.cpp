/*
 * Implements what all scene objects share: editor and object flag bits, four script slots, the
 * parent group link, the rotated bounding quad, and drawing for the game and the editor. Drawing
 * applies a rotation about the object's position and a translation to it before the object's own
 * Draw, inside a renderer state guard. Save and Load handle the same attributes. In lite mode they
 * stop after the flags, id, hint and user data, and the selection bit is never stored.
 */
#include "qe/BaseSceneObject.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "misc/Matrix.h"
#include "misc/NumberCast.h"
#include "misc/Rect.h"
#include "misc/XmlElement.h"
#include "misc/XmlWriter.h"
#include "qe/Area.h"
#include "qe/QuestXml.h"
#include "qe/SceneGroup.h"

namespace qe {

// The atomic add gives distinct serials, starting at 1, to concurrent callers. Relaxed ordering
// orders nothing else.
std::uint64_t CObjectSerial::Next() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

using tarn::graphics::Color;
using tarn::graphics::CRenderer;
using tarn::misc::FloatVector;

namespace {

// Attribute names for Save and Load, indexed by script slot. Both arrays must hold ScriptCount
// entries in the same order.
const char* const kScriptNames[CBaseSceneObject::ScriptCount] = {"s1", "s2", "s3", "s4"};
const wchar_t* const kScriptValueNames[CBaseSceneObject::ScriptCount] = {L"s1", L"s2", L"s3", L"s4"};

bool IsScriptIndex(int index) { return index >= 0 && index < CBaseSceneObject::ScriptCount; }

}  // namespace

void CBaseSceneObject::SetSelected(bool selected) {
  if (selected)
    RaiseFlag(FlagSelected);
  else
    ClearFlag(FlagSelected);
}

void CBaseSceneObject::RaiseFlag(int mask) {
  if (!ReadFlag(mask)) m_EditorFlags |= mask;
}

void CBaseSceneObject::ClearFlag(int mask) {
  if (ReadFlag(mask)) m_EditorFlags &= ~mask;
}

void CBaseSceneObject::RaiseObjectFlag(int mask) {
  if (!ReadObjectFlag(mask)) m_ObjectFlags |= mask;
}

void CBaseSceneObject::ClearObjectFlag(int mask) {
  if (ReadObjectFlag(mask)) m_ObjectFlags &= ~mask;
}

std::string CBaseSceneObject::GetLuaScript(int index) const {
  // An index out of range gives an empty string, and SetLuaScript ignores it.
  return IsScriptIndex(index) ? m_Scripts[static_cast<std::size_t>(index)] : std::string();
}

void CBaseSceneObject::SetLuaScript(const std::string& script, int index) {
  if (IsScriptIndex(index)) m_Scripts[static_cast<std::size_t>(index)] = script;
}

void CBaseSceneObject::SetParentGroup(CSceneGroup* group) { m_ParentGroup.Reset(group); }

bool CBaseSceneObject::IsParentGroupVisible() const {
  const CSceneGroup* group = GetParentGroup();
  // An object without a group counts as visible. Only the direct parent's FlagInvisible is
  // checked.
  return !group || !group->ReadFlag(FlagInvisible);
}

tarn::misc::Poly4 CBaseSceneObject::GetPoly() const {
  const FloatVector pos = GetPos();
  const FloatVector size = GetSize();
  const FloatVector a = pos - size * 0.5f;
  const FloatVector b = pos + size * 0.5f;
  // min and abs keep the rectangle valid for negative sizes. For example, size (-10, 4) at (0,0)
  // gives a rectangle from (-5,-2), 10 by 4.
  const tarn::misc::FloatRect rect(std::min(a.X, b.X), std::min(a.Y, b.Y), std::abs(size.X),
                                   std::abs(size.Y));
  return tarn::misc::Poly4FromRect(rect) * tarn::misc::MatrixRotation(GetAngle(), pos.X, pos.Y);
}

void CBaseSceneObject::PlaceOnRenderer(CRenderer& renderer) const {
  const FloatVector pos = GetPos();
  renderer.ApplyMatrix(tarn::misc::MatrixRotation(GetAngle(), pos.X, pos.Y));
  renderer.ApplyMatrix(tarn::misc::MatrixTranslation(pos.X, pos.Y));
}

void CBaseSceneObject::DrawContent(CRenderer* renderer) const {
  if (!renderer) return;
  PlaceOnRenderer(*renderer);
  Draw(renderer);
}

void CBaseSceneObject::DrawGame(CRenderer* renderer) const {
  if (!renderer) return;
  CRenderer::CStateGuard guard(*renderer);
  Color color = GetColor();
  // The alpha override scales the colour's alpha: 200 with m_Alpha 0.5 gives 100. A value of -1 or
  // less leaves the colour as it is. The result multiplies the renderer's current colour, so an
  // outer tint combines with it.
  if (m_Alpha > -1.0f) color.Alpha = tarn::misc::NumberCast<int>(static_cast<float>(color.Alpha) * m_Alpha);
  renderer->SetColor(renderer->GetColor() * color);
  DrawContent(renderer);
}

void CBaseSceneObject::DrawForEditorWith(CRenderer& renderer, const Color& color) const {
  CRenderer::CStateGuard guard(renderer);
  renderer.SetColor(color);
  PlaceOnRenderer(renderer);
  Draw(&renderer);
}

void CBaseSceneObject::DoDrawForEditor(CRenderer* renderer) const {
  if (!renderer) return;
  CRenderer::CStateGuard guard(*renderer);
  Color color = GetColor();
  const bool selected = ReadFlag(FlagSelected);
  // A hidden object, by its own flag or its parent group's, is drawn only while selected, at alpha
  // 100.
  if (!ReadFlag(FlagInvisible) && IsParentGroupVisible()) {
    DrawForEditorWith(*renderer, color);
  } else if (selected) {
    color.Alpha = 100;
    DrawForEditorWith(*renderer, color);
  }
  // Areas get no box, since they draw their own outline. Unselected objects stop here too.
  if (!selected || dynamic_cast<const CArea*>(this)) return;
  const Color white;
  // The colour is set before the outline guard, so it stays white after that guard ends and until
  // the outer guard restores the state.
  renderer->SetColor(white);
  CRenderer::CStateGuard outline(*renderer);
  const FloatVector pos = GetPos();
  // Only the rotation is applied, because the box corners are already computed in scene
  // coordinates.
  renderer->ApplyMatrix(tarn::misc::MatrixRotation(GetAngle(), pos.X, pos.Y));
  const FloatVector half = GetSize() * 0.5f;
  const FloatVector topLeft = pos - half, bottomRight = pos + half;
  const FloatVector topRight(bottomRight.X, topLeft.Y), bottomLeft(topLeft.X, bottomRight.Y);
  renderer->RenderLine(topLeft, topRight, white);
  renderer->RenderLine(topRight, bottomRight, white);
  renderer->RenderLine(bottomRight, bottomLeft, white);
  renderer->RenderLine(bottomLeft, topLeft, white);
}

void CBaseSceneObject::Save(tarn::misc::CXmlElement& element, bool lite) const {
  // These four attributes are written even in lite mode; the user data only when it is not empty.
  element.Attr("object_flags", m_ObjectFlags);
  element.Attr("id", m_Id);
  element.Attr("hint", m_Hint);
  if (!m_UserData.empty()) element.Attr("ud", tarn::misc::XmlEscapeAnsi(m_UserData));
  if (lite) return;
  // The selection bit is cleared both on save and on load, so a loaded scene starts with nothing
  // selected.
  element.Attr("editor_flags", m_EditorFlags & ~FlagSelected);
  for (int i = 0; i < ScriptCount; ++i)
    element.Attr(kScriptNames[i], tarn::misc::XmlEscapeAnsi(m_Scripts[static_cast<std::size_t>(i)]));
}

void CBaseSceneObject::Load(const tarn::core::CSettingsGroup* element, bool lite) {
  if (!element) return;
  m_ObjectFlags = ReadIntAttribute(*element, L"object_flags");
  SetId(element->GetString(L"id"));
  SetHint(element->GetString(L"hint"));
  // The user data and the scripts are read only when present, so missing attributes keep the
  // current values.
  element->GetValueIfExists(L"ud", m_UserData);
  if (lite) return;
  m_EditorFlags = ReadIntAttribute(*element, L"editor_flags") & ~FlagSelected;
  for (int i = 0; i < ScriptCount; ++i)
    element->GetValueIfExists(kScriptValueNames[i], m_Scripts[static_cast<std::size_t>(i)]);
}

}  // namespace qe
