#pragma once
// The common base of every scene object: identity, hint, user data, the four Lua
// scripts, editor and object flags, the parent group and the alpha override that quest
// effects animate; drawing in the game and in the editor, and the common attributes
// of the quest description file.
#include <array>
#include <cstdint>
#include <string>

#include "corvane/LifeMark.h"
#include "graphics/Color.h"
#include "misc/Poly.h"
#include "misc/Vector.h"
#include "qe/TreeNode.h"

namespace tarn::core {
class CSettingsGroup;
}
namespace tarn::graphics {
class CRenderer;
}
namespace tarn::misc {
class CXmlElement;
}

namespace qe {

class CSceneGroup;

// A number that no other scene object of the process has had; a copy takes a new one.
class CObjectSerial {
 public:
  CObjectSerial() : m_Value(Next()) {}
  CObjectSerial(const CObjectSerial&) : CObjectSerial() {}
  CObjectSerial& operator=(const CObjectSerial&) { return *this; }
  std::uint64_t Get() const { return m_Value; }

 private:
  static std::uint64_t Next();
  std::uint64_t m_Value;
};

class CBaseSceneObject : public CTreeNode {
 public:
  enum Flags { FlagSelected = 1, FlagNoDrag = 2, FlagInvisible = 4, FlagExpanded = 8 };
  enum SceneObjectFlags {
    ObjectFlagDisable = 1,
    ObjectFlagHidden = 2,
    ObjectFlagRemoved = 4,
    ObjectFlagDoNotNeed = 8,
    ObjectCanAlwaysTake = 16
  };
  enum Scripts {
    ScriptMouseClick = 0,
    ScriptMouseEnter = 1,
    ScriptMouseLeave = 2,
    ScriptInventoryClick = 3,
    ScriptCount = 4
  };
  static constexpr int ObjectType = 1;
  static constexpr int GroupType = 2;

  CBaseSceneObject() = default;
  CBaseSceneObject(const CBaseSceneObject&) = default;
  CBaseSceneObject& operator=(const CBaseSceneObject&) = delete;
  ~CBaseSceneObject() override = default;

  bool IsSelected() const override { return ReadFlag(FlagSelected); }
  void SetSelected(bool selected) override;

  virtual std::wstring GetSourceId() const { return std::wstring(); }
  virtual std::wstring GetId() const { return m_Id; }
  virtual tarn::misc::FloatVector GetPos() const { return {0.0f, 0.0f}; }
  virtual tarn::misc::FloatVector GetSize() const { return {0.0f, 0.0f}; }
  virtual float GetAngle() const { return 0.0f; }
  virtual tarn::graphics::Color GetColor() const { return tarn::graphics::Color(); }
  virtual std::wstring GetHint() const { return m_Hint; }
  virtual void SetId(std::wstring id) { m_Id = std::move(id); }
  virtual void SetPos(const tarn::misc::FloatVector&) {}
  virtual void SetSize(const tarn::misc::FloatVector&) {}
  virtual void SetAngle(float) {}
  virtual void SetColor(const tarn::graphics::Color&) {}
  virtual void SetHint(std::wstring hint) { m_Hint = std::move(hint); }
  virtual void Update() {}
  virtual void Draw(tarn::graphics::CRenderer*) const {}
  virtual void DoDrawForEditor(tarn::graphics::CRenderer* renderer) const;
  virtual void DrawContent(tarn::graphics::CRenderer* renderer) const;
  virtual void DrawGame(tarn::graphics::CRenderer* renderer) const;
  virtual void RaiseFlag(int mask);
  virtual void ClearFlag(int mask);
  virtual bool ReadFlag(int mask) const { return (m_EditorFlags & mask) != 0; }
  virtual int GetFlags() const { return m_EditorFlags; }
  virtual void SetFlags(int flags) { m_EditorFlags = flags; }
  virtual void RaiseObjectFlag(int mask);
  virtual void ClearObjectFlag(int mask);
  virtual bool ReadObjectFlag(int mask) const { return (m_ObjectFlags & mask) != 0; }
  virtual int GetObjectFlags() const { return m_ObjectFlags; }
  virtual void SetObjectFlags(int flags) { m_ObjectFlags = flags; }
  virtual int GetType() const { return ObjectType; }
  virtual bool IsContains(const tarn::misc::FloatVector&) const { return false; }
  // Writes the common attributes into element.
  virtual void Save(tarn::misc::CXmlElement& element, bool lite) const;
  // Reads the common attributes of element; a null element does nothing.
  virtual void Load(const tarn::core::CSettingsGroup* element, bool lite);
  // A new copy owned by the caller, or null for classes that are never made alone.
  virtual CBaseSceneObject* Clone() const = 0;

  const std::string& GetUserData() const { return m_UserData; }
  void SetUserData(const std::string& data) { m_UserData = data; }
  // Indexes outside 0 to 3 read an empty text and write nothing.
  std::string GetLuaScript(int index) const;
  void SetLuaScript(const std::string& script, int index);
  // The group the object belongs to; null when none is set or it has gone.
  CSceneGroup* GetParentGroup() const { return m_ParentGroup.Get(); }
  void SetParentGroup(CSceneGroup* group);
  // False only when the parent group is invisible in the editor.
  bool IsParentGroupVisible() const;
  const std::wstring& GetIdRef() const { return m_Id; }
  // The object's identity for caches that outlive it (its address may be reused).
  std::uint64_t GetSerial() const { return m_Serial.Get(); }
  // The size rectangle centred on the position, turned by the angle about it.
  tarn::misc::Poly4 GetPoly() const;
  float GetAlpha() const { return m_Alpha; }
  void SetAlpha(float alpha) { m_Alpha = alpha; }

 protected:
  // The rotation about the position followed by the move to it.
  void PlaceOnRenderer(tarn::graphics::CRenderer& renderer) const;

 private:
  void DrawForEditorWith(tarn::graphics::CRenderer& renderer, const tarn::graphics::Color& color) const;

  int m_EditorFlags = 0;
  int m_ObjectFlags = 0;
  std::wstring m_Id;
  std::wstring m_Hint;
  std::string m_UserData;
  std::array<std::string, ScriptCount> m_Scripts;
  corvane::LifeWatch<CSceneGroup> m_ParentGroup;
  float m_Alpha = -1.0f;
  CObjectSerial m_Serial;
};

}  // namespace qe
