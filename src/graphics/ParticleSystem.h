#pragma once
// A 2-D particle emitter and simulation: particles born at a rate from an emitter shape, each
// with randomised speed, direction, accelerations, life and colour, size and spin curves,
// moved and aged every step and drawn as rotated, tinted copies of one texture.
#include <cstdint>
#include <string>
#include <vector>

#include "core/InternedString.h"
#include "core/TimerWrapper.h"
#include "corvane/LifeMark.h"
#include "misc/Matrix.h"
#include "misc/Rect.h"
#include "misc/Vector.h"

namespace tarn::core {
class CSettings;
class CSettingsGroup;
class CTimer;
}  // namespace tarn::core

namespace tarn::graphics {

class CAnimatedTexture;
class CRenderer;

// The generator shared by every particle system: state 7, times 16807 per draw, never
// reseeded. A draw is ((state >> 16) & 0x7FFF) / 32767.
class CParticleRandom {
 public:
  float Draw() {
    m_State *= 16807u;
    return static_cast<float>((m_State >> 16) & 0x7FFF) / 32767.0f;
  }
  float Random(float a, float b) { return a + Draw() * (b - a); }

 private:
  std::uint32_t m_State = 7;
};
CParticleRandom& GetParticleRandom();

// v scaled by the fast inverse square root of its squared length; a zero vector stays zero.
misc::Vector<float> FastNormalize(const misc::Vector<float>& v);

class CParticleSystem {
 public:
  static constexpr int IsAdditive = 0x200;
  static constexpr int IsContinuous = 0x800;
  static constexpr int IsOneShot = 0x1000;
  static constexpr int IsFollowMovement = 0x2000;
  static constexpr int IsRandomAnimPhase = 0x4000;
  static constexpr int IsStopEmit = 0x8000;
  static constexpr int IsShowEmiter = 0x10000;
  static constexpr int IsRandomSpinSign = 0x20000;
  static constexpr int IsGravityBySize = 0x40000;
  static constexpr int IsGravityDivBySize = 0x80000;
  static constexpr int IsWind = 0x100000;
  static constexpr int IsWindBySize = 0x200000;
  static constexpr int IsWindDivBySize = 0x400000;
  static constexpr int IsMoveParticles = 0x800000;
  static constexpr int IsEmitFromEdge = 0x1000000;
  static constexpr int IsRadialFromEmiter = 0x2000000;
  // The most particle records a system keeps, whatever its template or emission asks.
  static constexpr int MaxStoreSize = 1 << 18;

  // Channels in the order red, green, alpha, blue.
  struct Colors {
    float R = 0.0f;
    float G = 0.0f;
    float A = 0.0f;
    float B = 0.0f;
    float& operator[](int i) { return (&R)[i]; }
    float operator[](int i) const { return (&R)[i]; }
  };
  // Start, mid and end value, the variation toward mid and the base variation.
  struct Curve {
    float Start = 0.0f;
    float Mid = 0.0f;
    float End = 0.0f;
    float Var = 0.0f;
    float BaseVar = 0.0f;
  };

  struct Particle {
    float angle = 0.0f;
    misc::Matrix<float> rotation;
    float matrixAngle = 0.0f;
    float spinSpeed1 = 0.0f;
    float spinSpeed2 = 0.0f;
    float size = 0.0f;
    float sizeSpeed1 = 0.0f;
    float sizeSpeed2 = 0.0f;
    float gravity = 0.0f;
    float wind = 0.0f;
    float radialAcceleration = 0.0f;
    float tangentialAcceleration = 0.0f;
    float life = 0.0f;
    float age = 0.0f;
    Colors color;
    Colors colorSpeed1;
    Colors colorSpeed2;
    misc::Vector<float> position;
    misc::Vector<float> velocity;
    misc::Vector<float> startPosition;
    float animationOffset = 0.0f;
    misc::Vector<float> scale;
  };

  // Takes ownership of the timer.
  explicit CParticleSystem(core::CTimer* timer);

  void Load(const core::CSettingsGroup& group);
  bool SetTexture(const std::wstring& id);
  void SetTimer(core::CTimer* timer) { m_Timer.Reset(timer); }
  core::CTimer* GetTimer() const { return m_Timer.Get(); }

  void Update();
  void Step(float dt);
  void Advance(float total, float step);
  void Render(CRenderer& renderer) const;
  void Reset();
  void Pause(bool pause);
  bool IsPaused() const;

  void SetLocation(float x, float y) { SetLocation(misc::Vector<float>(x, y)); }
  void SetLocation(const misc::Vector<float>& p);
  const misc::Vector<float>& GetLocation() const { return m_Pos; }
  void DropOldPos() { m_OldPosValid = false; }
  void SetEmission(float rate);
  float GetEmission() const { return m_Emission; }
  void SetEmiterSize(float width, float height) { m_EmiterSize = {width, height}; }
  const misc::Vector<float>& GetEmiterSize() const { return m_EmiterSize; }
  // Added to the emission direction and to the spin of new particles.
  void SetAngleShift(float shift) { m_AngleShift = shift; }
  int GetFlags() const { return m_Flags; }
  void SetFlags(int flags) { m_Flags = flags; }
  int GetLifeParticlesCount() const { return m_LiveCount; }
  bool IsDead() const;
  void SetParticleScale(const misc::Vector<float>& scale) { m_ParticleScale = scale; }

  const std::vector<Particle>& GetParticles() const { return m_Particles; }
  int GetMaxParticles() const { return m_MaxParticles; }
  const core::CInternedString& GetId() const { return m_Id; }

 private:
  void UpdateParticles(float dt);
  void Emit(float dt);
  int EmissionCount(float dt);
  void Birth(Particle& p, float age, float share, float animOffset);
  void BirthPlace(Particle& p, float share) const;
  // Accelerations, velocity and life.
  void BirthMotion(Particle& p, CParticleRandom& random) const;
  void BirthColors(Particle& p, CParticleRandom& random) const;
  void BirthSize(Particle& p, CParticleRandom& random) const;
  void BirthSpin(Particle& p, CParticleRandom& random) const;
  misc::Vector<float> EmitterOffset() const;
  void SetMovementAngle(float angle);
  void UpdateEmitterRotation();
  void SizeStore(int maxLifeParticles);
  void ResizeStore(int size);

  std::vector<Particle> m_Particles;
  int m_LiveCount = 0;
  core::CTimerWrapper m_Timer;
  misc::Rect<float> m_FrameRect;
  corvane::LifeWatch<const CAnimatedTexture> m_Texture;  // null once removed from the table
  misc::Vector<float> m_Pos;
  float m_Direction = 0.0f;
  float m_Spread = 0.0f;
  float m_StartSpeedMax = 0.0f, m_StartSpeedMin = 0.0f;
  float m_RadialAccMax = 0.0f, m_RadialAccMin = 0.0f;
  float m_TangentialAccMax = 0.0f, m_TangentialAccMin = 0.0f;
  float m_GravityMax = 0.0f, m_GravityMin = 0.0f;
  float m_WindMax = 0.0f, m_WindMin = 0.0f;
  float m_LifeTimeMax = 0.0f, m_LifeTimeMin = 0.0f;
  int m_MaxParticles = 0;
  float m_Emission = 0.0f;
  float m_EmissionAccumulator = 0.0f;
  float m_RotationEpsilon = 0.0001f;
  float m_SystemLifeTime = 0.0f;
  float m_Elapsed = 0.0f;
  int m_Flags = 0;
  Colors m_StartColor{255, 255, 255, 255};
  Colors m_MidColor{255, 255, 255, 255};
  Colors m_EndColor{255, 255, 255, 255};
  Colors m_VarColor;
  Colors m_BaseVarColor;
  Curve m_Size;
  Curve m_Spin;
  misc::Vector<float> m_EmiterSize;
  float m_EmiterAngle = 0.0f;
  misc::Vector<float> m_EmitterRotation{1.0f, 0.0f};
  core::CInternedString m_TextureId;
  core::CInternedString m_Id;
  float m_MovementAngle = 0.0f;
  bool m_FirstUpdate = true;
  misc::Vector<float> m_OldPos;
  bool m_OldPosValid = false;
  float m_ParticlesPerEmission = -1.0f;
  misc::Vector<float> m_WindVector{1.0f, 0.0f};
  float m_WindDirection = 0.0f;
  float m_AngleShift = 0.0f;
  misc::Vector<float> m_ParticleScale{1.0f, 1.0f};
  int m_EmiterType = 0;
};

// Loads the particle templates of "properties\particles\*.xml" (or "properties\particle.xml")
// into the group "Particles" of the settings root.
bool LoadParticles(core::CSettings& root, bool flag);

}  // namespace tarn::graphics
