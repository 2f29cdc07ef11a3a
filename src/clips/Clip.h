#pragma once
// One live instance of a clip: a small animated scene loaded from a clip definition. It owns
// the scene's objects and paths, forwards the animation commands to every object and draws
// them all through one transform that maps the clip's view rectangle onto the screen. Every
// instance is registered with the clip manager, which reloads it when definitions change.
#include <string>
#include <vector>

#include "clips/PathObject.h"
#include "graphics/Color.h"
#include "misc/GenericIterator.h"
#include "misc/Rect.h"
#include "misc/Vector.h"

namespace tarn::core {
class CSettingsGroup;
}

namespace tarn::misc::anim {

class CClipObject;

class CClip {
 public:
  static constexpr int FlipHorizontal = 1;
  static constexpr int FlipVertical = 2;

  using ObjectsT = std::vector<CClipObject*>;
  using PathsT = std::vector<CPathObject>;

  CClip();
  CClip(const CClip& other);
  CClip& operator=(const CClip&) = delete;
  ~CClip();

  // The definition with this clip id from the clip manager; an unknown id leaves the clip
  // empty (users name it with CheckClipId). With reset the placement (position, size, angle,
  // colour, flags) starts afresh. Elements of the definition that are no objects, and what
  // objects hold that nothing reads, are logged once.
  void Load(const std::string& clipId, bool reset = true);
  void Load(const core::CSettingsGroup& definition, bool reset = true);
  void Update();
  void Draw(graphics::CRenderer& renderer) const;

  void Play();
  void Pause();
  void Stop();
  void SetTime(int time);
  void MoveTime(int time);

  void SetPos(const FloatVector& pos) { m_Pos = pos; }
  const FloatVector& GetPos() const { return m_Pos; }
  void SetSize(const FloatVector& size) { m_Size = size; }
  const FloatVector& GetSize() const { return m_Size; }
  void SetAngle(float angle) { m_Angle = angle; }
  float GetAngle() const { return m_Angle; }
  void SetColor(const graphics::Color& color) { m_Color = color; }
  const graphics::Color& GetColor() const { return m_Color; }
  FloatVector GetViewSize() const { return {m_View.Width, m_View.Height}; }
  const FloatRect& GetViewRect() const { return m_View; }
  CClipObject* FindObject(const char* id) const;

  void DisableSounds(bool disable);
  bool IsSoundsDisabled() const { return m_SoundsDisabled; }
  void Clear();
  const ObjectsT& GetObjectList() const { return m_Objects; }
  const PathsT& GetPathList() const { return m_Paths; }
  CConstGenericIterator<ObjectsT> GetObjects() const { return CConstGenericIterator<ObjectsT>(&m_Objects); }
  void ReloadObjects();

  void SetAdditiveBlend(bool additive) { m_Additive = additive; }
  bool IsAdditiveBlend() const { return m_Additive; }
  int GetFlipFlags() const { return m_FlipFlags; }
  void SetFlipFlags(int flags) { m_FlipFlags = flags; }
  void AddFlipFlags(int flags) { m_FlipFlags |= flags; }
  void RemFlipFlags(int flags) { m_FlipFlags &= ~flags; }

  // The longest period of the objects that play once, -1 when none does: the length that
  // users of a clip take as its length.
  float GetLength() const;

 private:
  CClipObject* CreateObject(const core::CSettingsGroup& element) const;
  // Whether the element is a clip object (anything else is logged); logs what it holds that
  // nothing reads, and a nested clip's unknown clip id.
  static bool CheckObjectElement(const core::CSettingsGroup& definition, const core::CSettingsGroup& element);

  ObjectsT m_Objects;
  PathsT m_Paths;
  FloatRect m_View;
  FloatVector m_Pos;
  FloatVector m_Size;
  float m_Angle = 0.0f;
  graphics::Color m_Color;
  bool m_Additive = false;
  int m_FlipFlags = 0;
  bool m_SoundsDisabled = false;
};

// Logs, once until the definitions are read again, that user (as the log names it, such as
// `clip_widget "intro"`) names a clip id that no definition has; true when the id is known
// or empty.
bool CheckClipId(const std::string& clipId, const std::wstring& user);

}  // namespace tarn::misc::anim
