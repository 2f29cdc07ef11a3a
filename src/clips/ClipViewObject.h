/*
 * Maps the clip-object interface onto a CClip held by value. Placement, angle, colour, blend and
 * flips are read from and written to the clip, and the clip's size stands in for the polygon. The
 * time and playback overrides reach both the base object and the clip.
 */
#pragma once
// The clip object that embeds a whole clip instance and forwards everything to it.
#include <string>

#include "clips/Clip.h"
#include "clips/ClipObject.h"

namespace tarn::misc::anim {

class CClipViewObject : public CClipObject {
 public:
  static const char* GetClassType();

  explicit CClipViewObject(const std::string& clipId = std::string());
  CClipViewObject(const CClipViewObject& other) = default;

  void SetClip(const std::string& id);
  const std::string& GetClipId() const { return m_ClipId; }
  CClip& GetClip() { return m_Clip; }
  const CClip& GetClip() const { return m_Clip; }

  void Draw(graphics::CRenderer& renderer) override;
  void Update() override { m_Clip.Update(); }
  std::string GetResourceId() const override { return m_ClipId; }
  FloatVector GetPos() const override { return m_Clip.GetPos(); }
  void DoSetPos(const FloatVector& pos) override { m_Clip.SetPos(pos); }
  void SetPoly(const Poly4& poly) override;
  Poly4 GetPoly() const override;
  void ResetPoly() override;
  void SetAngle(float angle) override { m_Clip.SetAngle(angle); }
  float GetAngle() const override { return m_Clip.GetAngle(); }
  void SetColor(const graphics::Color& color) override { m_Clip.SetColor(color); }
  graphics::Color GetColor() const override { return m_Clip.GetColor(); }
  void SetAdditiveBlend(bool additive) override { m_Clip.SetAdditiveBlend(additive); }
  bool IsAdditiveBlend() const override { return m_Clip.IsAdditiveBlend(); }
  int GetFlipFlags() const override { return m_Clip.GetFlipFlags(); }
  void SetFlipFlags(int flags) override { m_Clip.SetFlipFlags(flags); }
  void AddFlipFlags(int flags) override { m_Clip.AddFlipFlags(flags); }
  void RemFlipFlags(int flags) override { m_Clip.RemFlipFlags(flags); }
  // Custom flags are not kept: reads give 0 and writes are dropped, so the "cf" values of keys
  // have no effect here.
  int GetCustomFlags() const override { return 0; }
  void SetCustomFlags(int) override {}
  // Reload passes to the embedded clip's ReloadObjects.
  void Reload() override { m_Clip.ReloadObjects(); }
  void Load(const core::CSettingsGroup& element, const LoadPathHelper& paths) override;
  void SaveProperties(CXmlElement& element) const override;
  const char* GetType() const override { return GetClassType(); }
  // The defaulted copy constructor copies the embedded CClip, so a clone holds its own clip
  // instance.
  CClipObject* Clone() const override { return new CClipViewObject(*this); }
  void DisableSounds(bool disable) override;
  void SetTime(int time, bool update) override;
  void MoveTime(int time, bool update) override;
  void Play() override;
  void Pause() override;
  void Stop() override;

 private:
  // Kept apart from the clip: SetClip stores the requested id even when nesting too deep left the
  // clip empty, and saving writes this id.
  std::string m_ClipId;
  CClip m_Clip;
};

}  // namespace tarn::misc::anim
