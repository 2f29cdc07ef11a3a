#pragma once
// The clip object that shows a particle emitter loaded from a particle template. With a
// fixed emitter (the default) the emitter itself moves and turns, so particles stay where
// they were born; with a free one the whole system is drawn through the object's transform.
// Key states start, restart and stop it through custom flags.
#include <string>

#include "clips/ClipObject.h"
#include "graphics/ParticleSystem.h"

namespace tarn::misc::anim {

class CParticleObject : public CClipObject {
 public:
  static constexpr int CustomFlagStart = 1;
  static constexpr int CustomFlagRestart = 2;
  static constexpr int CustomFlagStop = 4;
  // Emitters smaller than this count as this large when the polygon scales them.
  static constexpr float kMinBaseSize = 50.0f;
  // The step in which the advance time pre-warms the system.
  static constexpr float kAdvanceStep = 20.0f;

  static const char* GetClassType();
  // The group that particle templates are searched in instead of the application's
  // "Particles" (null: the application's).
  static void SetTemplates(const core::CSettingsGroup* particles);
  // False only for an id that the loaded templates lack (with no templates loaded, nothing is
  // known to be missing).
  static bool IsKnownTemplate(const std::string& id);

  explicit CParticleObject(const std::string& particleId = std::string());
  CParticleObject(const CParticleObject& other) = default;

  void SetParticle(const std::string& id);
  const std::string& GetParticleId() const { return m_ParticleId; }
  void SetFixEmitter(bool fix);
  bool IsFixEmitter() const { return m_FixEmitter; }
  void SetAdvanceTime(int time) { m_AdvanceTime = time; }
  int GetAdvanceTime() const { return m_AdvanceTime; }
  void SetScaleParticles(bool scale);
  bool IsScaleParticles() const { return m_ScaleParticles; }
  graphics::CParticleSystem& GetSystem() { return m_System; }

  void Draw(graphics::CRenderer& renderer) override;
  void Update() override { m_System.Update(); }
  std::string GetResourceId() const override { return m_ParticleId; }
  FloatVector GetPos() const override { return m_Pos; }
  void DoSetPos(const FloatVector& pos) override;
  void SetPoly(const Poly4& poly) override;
  Poly4 GetPoly() const override;
  void ResetPoly() override;
  void SetAngle(float angle) override;
  float GetAngle() const override { return m_Angle; }
  void SetColor(const graphics::Color& color) override { m_Color = color; }
  graphics::Color GetColor() const override { return m_Color; }
  void SetAdditiveBlend(bool additive) override;
  bool IsAdditiveBlend() const override;
  int GetFlipFlags() const override { return m_FlipFlags; }
  void SetFlipFlags(int flags) override { m_FlipFlags = flags; }
  int GetCustomFlags() const override { return m_CustomFlags; }
  void SetCustomFlags(int flags) override;
  void Reload() override;
  void Load(const core::CSettingsGroup& element, const LoadPathHelper& paths) override;
  void SaveProperties(CXmlElement& element) const override;
  const char* GetType() const override { return GetClassType(); }
  CClipObject* Clone() const override { return new CParticleObject(*this); }
  void Play() override;

 private:
  FloatVector EffectiveBase() const;
  void PauseSystem(bool pause);
  void Prewarm() { m_System.Advance(static_cast<float>(m_AdvanceTime), kAdvanceStep); }

  graphics::CParticleSystem m_System;
  std::string m_ParticleId;
  float m_Angle = 0.0f;
  graphics::Color m_Color;
  bool m_FixEmitter = true;
  int m_AdvanceTime = 0;
  FloatVector m_Scale{1.0f, 1.0f};
  bool m_ScaleParticles = false;
  FloatVector m_BaseSize;
  float m_BaseEmission = 0.0f;
  int m_FlipFlags = 0;
  int m_CustomFlags = 0;
  FloatVector m_Pos;
};

}  // namespace tarn::misc::anim
