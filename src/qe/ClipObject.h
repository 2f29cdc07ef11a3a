#pragma once
// An animated clip placed in a scene; hit-tested by its rectangle or, with use_alpha,
// by the pixels of the pictures in the clip.
#include <string>

#include "clips/Clip.h"
#include "qe/Object.h"

namespace qe {

class CClipObject : public CObject {
 public:
  CClipObject() = default;
  CClipObject(const CClipObject&) = default;

  std::wstring GetSourceId() const override { return m_ClipId; }
  tarn::graphics::Color GetColor() const override { return m_Clip.GetColor(); }
  void SetColor(const tarn::graphics::Color& color) override { m_Clip.SetColor(color); }
  void Update() override;
  void Draw(tarn::graphics::CRenderer* renderer) const override;
  bool IsContains(const tarn::misc::FloatVector& point) const override;
  void Save(tarn::misc::CXmlElement& parent, bool lite) const override;
  void Load(const tarn::core::CSettingsGroup* element, bool lite) override;
  CBaseSceneObject* Clone() const override;

  // Loads the clip definition of that id, playing.
  void SetClipId(const std::wstring& id);
  // The longest period among the clip's objects that play once; -1 when none does.
  float GetClipTime() const;
  void Play() { m_Clip.Play(); }
  void Stop() { m_Clip.Stop(); }
  void Pause() { m_Clip.Pause(); }
  void DisableSounds(bool disable);
  void UseAlpha(bool use) { m_UseAlpha = use; }
  bool IsUsingAlpha() const { return m_UseAlpha; }
  const tarn::misc::anim::CClip& GetClip() const { return m_Clip; }
  tarn::misc::anim::CClip& GetClip() { return m_Clip; }

 private:
  tarn::misc::anim::CClip m_Clip;
  std::wstring m_ClipId;
  bool m_UseAlpha = false;
  bool m_SoundsOff = false;
};

// Whether a visible picture of the clip (or of a clip nested in it) has an opaque pixel
// at p, in the clip's view coordinates.
bool ClipHitTest(const tarn::misc::anim::CClip& clip, const tarn::misc::FloatVector& p);

}  // namespace qe
