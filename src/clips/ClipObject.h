#pragma once
// The abstract base of everything a clip shows. It adds to the key-state engine an id,
// visibility, user flags, an optional path that the position follows, sounds bound to key
// times, and the common part of reading and writing an object element of a definition.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "clips/AnimatedObject.h"
#include "clips/ClipObjectState.h"
#include "corvane/LifeMark.h"
#include "misc/Location.h"

namespace tarn::core {
class CSettingsGroup;
}
namespace tarn::graphics {
class CRenderer;
}
namespace tarn::sound {
class CAudioManager;
}
namespace tarn::misc {
class CXmlElement;
}

namespace tarn::misc::anim {

class CPathObject;

extern template class CAnimatedObject<CClipObjectState>;

// Life-marked: a clip frees its objects when it loads again or the clips are reloaded,
// while scripts and other objects (moved along a path object) may still point at them.
class CClipObject : public CAnimatedObject<CClipObjectState>, public corvane::CLifeMarked {
 public:
  static constexpr int FlipHorizontal = 1;
  static constexpr int FlipVertical = 2;

  // Finds the path object of the clip that an object element names.
  class LoadPathHelper {
   public:
    virtual ~LoadPathHelper() = default;
    virtual CPathObject* Resolve(const std::wstring& pathId) const = 0;
  };

  // The audio manager that key sounds play through instead of the application's (null:
  // the application's).
  static void SetAudioManager(sound::CAudioManager* manager);

  CClipObject();
  CClipObject(const CClipObject& other) = default;
  ~CClipObject() override;

  void Interpolate(float k, CClipObjectState& out) override;
  void ApplyState(const CClipObjectState& state, int keyTime) override;

  virtual void Draw(graphics::CRenderer& renderer) = 0;
  virtual void Update() {}
  virtual void SetId(const std::string& id) { m_Id = id; }
  virtual std::string GetResourceId() const { return std::string(); }
  virtual FloatVector GetPos() const = 0;
  virtual void SetPoly(const Poly4& poly) = 0;
  virtual Poly4 GetPoly() const = 0;
  virtual void ResetPoly() = 0;
  virtual void SetAngle(float angle) = 0;
  virtual float GetAngle() const = 0;
  virtual void SetColor(const graphics::Color& color) = 0;
  virtual graphics::Color GetColor() const = 0;
  virtual void SetAdditiveBlend(bool additive) = 0;
  virtual bool IsAdditiveBlend() const = 0;
  virtual int GetFlipFlags() const = 0;
  virtual void SetFlipFlags(int flags) = 0;
  virtual void AddFlipFlags(int flags) { SetFlipFlags(GetFlipFlags() | flags); }
  virtual void RemFlipFlags(int flags) { SetFlipFlags(GetFlipFlags() & ~flags); }
  virtual int GetCustomFlags() const = 0;
  virtual void SetCustomFlags(int flags) = 0;
  virtual void AddCustomFlags(int flags) { SetCustomFlags(GetCustomFlags() | flags); }
  virtual void RemCustomFlags(int flags) { SetCustomFlags(GetCustomFlags() & ~flags); }
  virtual void SnapToPath(bool snap);
  virtual void SetPath(CPathObject* path);
  virtual Location GetLocation() const { return Location(GetPos(), GetPoly(), GetAngle()); }
  virtual bool IsContains(const FloatVector& point) const { return GetLocation().IsContains(point); }
  virtual void Reload() {}
  virtual void Load(const core::CSettingsGroup& element, const LoadPathHelper& paths);
  virtual void Save(CXmlElement& parent) const;
  virtual const char* GetType() const = 0;
  virtual CClipObject* Clone() const = 0;
  virtual void DisableSounds(bool disable);
  virtual void SetTime(int time, bool update) { CAnimatedObject::SetTime(time, update); }
  virtual void MoveTime(int time, bool update) { CAnimatedObject::MoveTime(time, update); }
  virtual void Play();
  virtual void Pause();
  virtual void Stop();
  virtual void DoSetPos(const FloatVector& pos) = 0;
  virtual void SaveProperties(CXmlElement& element) const;

  const std::string& GetId() const { return m_Id; }
  void SetPos(const FloatVector& pos);
  bool IsSnapToPath() const { return m_Snap; }
  // The path the object moves along; null when none is set or it has gone.
  CPathObject* GetPath() const { return m_Path; }
  // Points the object at the same path in another clip (a copy's own path object), keeping
  // the key coefficients as they are.
  void RebindPath(CPathObject* path);
  int GetUserFlags() const { return m_UserFlags; }
  void SetUserFlags(int flags) { m_UserFlags = flags; }
  bool IsVisible() const { return m_Visible; }
  void SetVisible(bool visible) { m_Visible = visible; }
  CClipObjectState GetState() const;
  void SetSound(int time, const std::string& id) { m_Sounds[time] = id; }
  void UnsetSound(int time) { m_Sounds.erase(time); }
  std::string GetSound(int time) const;
  const std::map<int, std::string>& GetSounds() const { return m_Sounds; }
  // Instances this object started that may still play.
  std::vector<unsigned> GetStartedSounds() const;

 protected:
  void SaveKeyStates(CXmlElement& element) const;

 private:
  struct StartedSound {
    unsigned instance = 0;
    std::wstring type;  // to restore the type's volume after a mute
  };

  bool HasSnapPath() const { return m_Snap && m_Path; }
  void RecalcKeyCoefs();
  void ForgetFinishedSounds();
  void StopSounds();
  void LoadKeyStates(const core::CSettingsGroup& element);
  void PlayKeySound(int keyTime);

  std::string m_Id;
  bool m_Snap = false;
  corvane::LifeWatch<CPathObject> m_Path;  // a script or a clip may free the path object first
  int m_UserFlags = 0;
  bool m_Visible = true;
  std::map<int, std::string> m_Sounds;
  std::vector<StartedSound> m_StartedSounds;
  bool m_SoundsDisabled = false;
};

}  // namespace tarn::misc::anim
