// The particle system, in this order: the shared generator and the fast normalisation;
// loading and the store; running and placing the system; moving the particles; emission
// and birth; drawing; the particle files.
#include "graphics/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <exception>

#include "core/Settings.h"
#include "core/SettingsGroup.h"
#include "core/Timer.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/Color.h"
#include "graphics/GraphicsHost.h"
#include "graphics/Renderer.h"
#include "log/SubSystemLogClient.h"
#include "misc/NumberCast.h"

namespace tarn::graphics {
namespace {

// Sizes at or below this give zero wind or gravity in the divided-by-size modes instead of
// dividing by almost nothing.
constexpr float kTinySize = 0.00001f;
// Upper bound on the sub-steps one Advance call runs.
constexpr float kMaxAdvanceSteps = 10000.0f;

// Scans up to count floats separated by blanks; stops at the first that does not scan, leaving
// the rest of out as it was. "nan" and "inf" scan but are no numbers a template can use (a size
// of nan hides every particle without a word), so they stop the scan too.
void ScanFloats(const std::wstring& text, float* out, int count) {
  const wchar_t* at = text.c_str();
  for (int i = 0; i < count; ++i) {
    wchar_t* end = nullptr;
    const float value = std::wcstof(at, &end);
    if (end == at || !std::isfinite(value)) return;
    out[i] = value;
    at = end;
  }
}

// A value that throws while parsing is logged with the template's id and read as a zero value, so
// a bad field leaves that setting at 0 rather than stopping the load.
template <class T, class Read>
T ReadNumber(const core::CSettingsGroup& group, const wchar_t* key, Read read) {
  try {
    return read(group, key);
  } catch (const std::exception&) {
    GetLog().LogFormat(core::Error, L"Particle template \"%s\": value %s=\"%s\" is not a number",
                       group.GetValue(L"id"), key, group.GetValue(key));
    return T{};
  }
}

float GetFloat(const core::CSettingsGroup& group, const wchar_t* key) {
  return ReadNumber<float>(group, key, [](const core::CSettingsGroup& g, const wchar_t* k) {
    return g.GetFloat(k);
  });
}

int GetInt(const core::CSettingsGroup& group, const wchar_t* key) {
  return ReadNumber<int>(group, key, [](const core::CSettingsGroup& g, const wchar_t* k) {
    return g.GetInt(k);
  });
}

// Unlike GetFloat, an absent key leaves target unchanged, so these settings keep defaults or
// earlier loads.
void ReadFloatKept(const core::CSettingsGroup& group, const wchar_t* key, float& target) {
  if (group.IsValue(key)) target = GetFloat(group, key);
}

void ReadCurve(const core::CSettingsGroup& group, const wchar_t* key,
               CParticleSystem::Curve& curve) {
  if (!group.IsValue(key)) return;
  // An absent key keeps the curve; a present one sets all five, fields that do not scan becoming
  // 0: "1 2" gives {1, 2, 0, 0, 0}.
  float values[5] = {};
  ScanFloats(group.GetValue(key), values, 5);
  curve = {values[0], values[1], values[2], values[3], values[4]};
}

// Channels are floats so per-millisecond changes accumulate between whole values.
CParticleSystem::Colors ReadColor(const core::CSettingsGroup& group, const wchar_t* key) {
  const Color c = ParseColor(group.GetValue(key));
  CParticleSystem::Colors out;
  out.R = static_cast<float>(c.Red);
  out.G = static_cast<float>(c.Green);
  out.A = static_cast<float>(c.Alpha);
  out.B = static_cast<float>(c.Blue);
  return out;
}

// Change per millisecond over half a life; a zero half life (or one so short that the rate is
// not finite) gives no change.
float PerMs(float change, float half) {
  if (half == 0.0f) return 0.0f;
  const float rate = change / half;
  return std::isfinite(rate) ? rate : 0.0f;
}

// Channels may run past 0..255 while changing; they are clamped only when drawn.
int ClampChannel(float value) { return std::clamp(misc::NumberCast<int>(value), 0, 255); }

// Channel indices of Colors.
constexpr int kR = 0, kG = 1, kA = 2, kB = 3;

}  // namespace

// ---- the shared generator and the fast normalisation ----

CParticleRandom& GetParticleRandom() {
  // One generator for every system, built on first use; births in one system shift the numbers
  // another gets.
  static CParticleRandom random;
  return random;
}

// Approximates the unit vector with the well-known fast inverse square root and one Newton step,
// so the length is close to but not exactly 1: (3, 4) gives about (0.6, 0.8). A zero vector comes
// back unchanged.
misc::Vector<float> FastNormalize(const misc::Vector<float>& v) {
  const float s = v.X * v.X + v.Y * v.Y;
  if (s == 0.0f) return v;
  std::uint32_t bits = 0;
  std::memcpy(&bits, &s, sizeof bits);
  bits = 0x5F3759DFu - (bits >> 1);
  float y = 0.0f;
  std::memcpy(&y, &bits, sizeof y);
  y = y * (1.5f - 0.4999f * s * y * y);
  return misc::Vector<float>(v.X * y, v.Y * y);
}

// ---- loading and the store ----

CParticleSystem::CParticleSystem(core::CTimer* timer) : m_Timer(timer) {}

void CParticleSystem::Load(const core::CSettingsGroup& g) {
  // A missing component keeps its value; a new position marks the old one unknown, so the next
  // SetLocation does not spread births back toward a stale spot.
  if (g.IsValue(L"pos")) {
    float pos[2] = {m_Pos.X, m_Pos.Y};
    ScanFloats(g.GetValue(L"pos"), pos, 2);
    m_Pos = {pos[0], pos[1]};
    m_OldPosValid = false;
  }
  if (g.IsValue(L"emiter_size")) {
    float size[2] = {m_EmiterSize.X, m_EmiterSize.Y};
    ScanFloats(g.GetValue(L"emiter_size"), size, 2);
    m_EmiterSize = {size[0], size[1]};
  }
  m_EmiterAngle = GetFloat(g, L"emiter_angle");
  ReadFloatKept(g, L"emission", m_Emission);
  ReadFloatKept(g, L"direction", m_Direction);
  m_WindDirection = GetFloat(g, L"wind_direction");
  // Unit wind vector from the direction in radians; UpdateParticles scales it by each particle's
  // wind.
  m_WindVector = {std::cos(m_WindDirection), std::sin(m_WindDirection)};
  m_Spread = GetFloat(g, L"spread");
  m_AngleShift = GetFloat(g, L"angle_shift");
  // The cached rotation needs emiter_angle and angle_shift, read just above.
  UpdateEmitterRotation();
  m_StartSpeedMin = GetFloat(g, L"start_speed_min");
  m_StartSpeedMax = GetFloat(g, L"start_speed_max");
  m_LifeTimeMin = GetFloat(g, L"life_time_min");
  m_LifeTimeMax = GetFloat(g, L"life_time_max");
  m_GravityMin = GetFloat(g, L"grav_min");
  m_GravityMax = GetFloat(g, L"grav_max");
  m_WindMin = GetFloat(g, L"wind_min");
  m_WindMax = GetFloat(g, L"wind_max");
  m_EmiterType = GetInt(g, L"emiter_type");
  m_RadialAccMin = GetFloat(g, L"rad_acc_min");
  m_RadialAccMax = GetFloat(g, L"rad_acc_max");
  m_TangentialAccMin = GetFloat(g, L"tang_acc_min");
  m_TangentialAccMax = GetFloat(g, L"tang_acc_max");
  m_SystemLifeTime = GetFloat(g, L"system_life_time");
  ReadCurve(g, L"size", m_Size);
  ReadCurve(g, L"spin", m_Spin);
  m_StartColor = ReadColor(g, L"start_color");
  m_MidColor = ReadColor(g, L"mid_color");
  m_EndColor = ReadColor(g, L"end_color");
  m_VarColor = ReadColor(g, L"var_color");
  // Variation becomes a 0..1 fraction of the way from start toward mid colour, as BirthColors uses
  // it.
  for (int ch = 0; ch < 4; ++ch) m_VarColor[ch] /= 255.0f;
  m_BaseVarColor = ReadColor(g, L"base_var_color");
  const std::wstring& textureId = g.GetValue(L"tex_id");
  // On failure the earlier texture, frame rectangle and id stay.
  if (!SetTexture(textureId)) GetLog().LogFormat(core::Error, L"Error setting texture tex_id=%s", textureId);
  m_Flags = GetInt(g, L"flags");
  // Last because sizing needs the flags, emission and life times read above.
  SizeStore(GetInt(g, L"max_life_particles"));
  m_Id = core::CInternedString(g.GetValue(L"id"));
}

// Estimates how many particles one unit of emission keeps alive: one for one-shot systems, else
// 1.5 times the longest life in seconds, limited for timed systems by the system's life.
// Continuous, life_time_max 2000, emission 30: 3 x 30 = 90 slots.
void CParticleSystem::SizeStore(int maxLifeParticles) {
  if (m_Flags & IsOneShot)
    m_ParticlesPerEmission = 1.0f;
  else if (m_Flags & IsContinuous)
    m_ParticlesPerEmission = m_LifeTimeMax / 1000.0f * 1.5f;
  else
    m_ParticlesPerEmission = std::min(m_LifeTimeMax, m_SystemLifeTime) / 1000.0f * 1.5f;
  int n = misc::NumberCast<int>(m_ParticlesPerEmission * m_Emission);
  if (maxLifeParticles < n) {
    n = maxLifeParticles;
    // Hitting the cap marks the estimate unusable with -1, so SetEmission keeps the cap instead of
    // growing past it.
    m_ParticlesPerEmission = -1.0f;
  }
  // Never negative and never above MaxStoreSize.
  m_MaxParticles = std::min(n < 1 ? 0 : n, MaxStoreSize);
  ResizeStore(m_MaxParticles);
}

void CParticleSystem::ResizeStore(int size) {
  m_Particles.resize(static_cast<size_t>(size));
  // Shrinking drops the live particles beyond the new size.
  m_LiveCount = std::min(m_LiveCount, size);
}

bool CParticleSystem::SetTexture(const std::wstring& id) {
  IResourceSource* resources = GetResourceSource();
  const CAnimatedTexture* texture = resources ? resources->GetTexture(id) : nullptr;
  if (!texture) return false;
  m_Texture = texture;
  // The first frame's size is every particle's base size; a texture without frames gives an empty
  // rectangle and so zero-sized particles.
  m_FrameRect = texture->GetFrames().empty()
                    ? misc::Rect<float>()
                    : misc::Rect<float>(texture->GetFrames()[0].texture.GetRect());
  m_TextureId = core::CInternedString(id);
  return true;
}

// ---- running and placing the system ----

void CParticleSystem::SetEmission(float rate) {
  // The negated test also sends NaN to 0.
  if (!(rate > 0.0f)) {
    m_Emission = 0.0f;
    return;
  }
  // The store only grows here, to the new rate's estimate; under a cap it is brought back up to
  // m_MaxParticles if it is smaller.
  if (m_ParticlesPerEmission > 0.0f) {
    const int n = std::min(misc::NumberCast<int>(rate * m_ParticlesPerEmission), MaxStoreSize);
    if (m_MaxParticles < n) {
      m_MaxParticles = n;
      ResizeStore(n);
    }
  } else if (static_cast<int>(m_Particles.size()) < m_MaxParticles) {
    ResizeStore(m_MaxParticles);
  }
  m_Emission = rate;
}

void CParticleSystem::Update() {
  // A timer paused since its last update still reports that update's delta: a system
  // stopped in between must not move or give birth for it.
  core::CTimer* timer = m_Timer.Get();
  if (timer && !timer->IsPaused()) Step(timer->GetFrameDelta());
}

// Older particles move before the new batch is born, since Birth already gives each newborn its
// share of dt as age; the other order would age them twice.
void CParticleSystem::Step(float dt) {
  UpdateParticles(dt);
  Emit(dt);
}

// Runs total milliseconds in fixed steps plus a remainder, moving the timer with each so frames
// and animation offsets read the matching time: total 100, step 30 runs 30, 30, 30 and 10.
void CParticleSystem::Advance(float total, float step) {
  if (!(total > 0.0f) || !(step > 0.0f)) return;
  core::CTimer* timer = m_Timer.Get();
  const float t0 = timer ? timer->GetTime() : 0.0f;
  // A step so small that the run would take more steps than that is enlarged to fit.
  step = std::max(step, total / kMaxAdvanceSteps);
  float e = 0.0f;
  // The strict test leaves a remainder of up to a full step: total 90, step 30 ends with a step of
  // 30, not 0.
  while (total > e + step) {
    e += step;
    if (timer) timer->SetTime(t0 + e);
    Step(step);
  }
  if (timer) timer->SetTime(t0 + total);
  Step(total - e);
}

void CParticleSystem::Reset() {
  if (core::CTimer* timer = m_Timer.Get()) timer->SetTime(0.0f);
  m_Elapsed = 0.0f;
  // Setting m_FirstUpdate lets a one-shot system fire again; zeroing the live count discards
  // particles but keeps the store.
  m_FirstUpdate = true;
  m_LiveCount = 0;
}

void CParticleSystem::Pause(bool pause) {
  if (core::CTimer* timer = m_Timer.Get()) timer->Pause(pause);
}

bool CParticleSystem::IsPaused() const {
  const core::CTimer* timer = m_Timer.Get();
  return timer && timer->IsPaused();
}

bool CParticleSystem::IsDead() const {
  // One-shot systems count as finished at once and timed ones after their life has passed;
  // continuous ones never finish, so never die.
  const bool finished =
      (m_Flags & IsOneShot) || (!(m_Flags & IsContinuous) && m_SystemLifeTime < m_Elapsed);
  return finished && m_LiveCount == 0;
}

void CParticleSystem::SetLocation(const misc::Vector<float>& p) {
  // startPosition always follows the emitter so radial forces keep their centre; particles
  // themselves follow only with IsMoveParticles.
  const misc::Vector<float> d(p.X - m_Pos.X, p.Y - m_Pos.Y);
  const bool moveParticles = (m_Flags & IsMoveParticles) != 0;
  for (Particle& particle : m_Particles) {
    particle.startPosition += d;
    if (moveParticles) particle.position += d;
  }
  float angle = 0.0f;
  // The angle makes direction 0 point against the movement: moving right, d = (1, 0), gives cosine
  // 0 and angle -pi/2, which BirthMotion turns into velocity to the left. Standing still or not
  // following gives 0.
  if ((m_Flags & IsFollowMovement) && (std::fabs(d.X) > 0.0001f || std::fabs(d.Y) > 0.0001f)) {
    misc::Vector<float> u = FastNormalize(d);
    u.Y = -u.Y;
    const float length = std::sqrt(u.X * u.X + u.Y * u.Y);
    const float cosine = length < 0.0001f ? 0.0f : std::clamp(-u.Y / length, -1.0f, 1.0f);
    angle = std::acos(cosine);
    if (u.X > 0.0f) angle = -angle;
  }
  SetMovementAngle(angle);
  // On the first placement the old position equals the new, so the first batch is not spread along
  // a move from nowhere.
  if (m_OldPosValid) {
    m_OldPos = m_Pos;
  } else {
    m_OldPos = p;
    m_OldPosValid = true;
  }
  m_Pos = p;
}

void CParticleSystem::SetMovementAngle(float angle) {
  m_MovementAngle = angle;
  UpdateEmitterRotation();
}

void CParticleSystem::UpdateEmitterRotation() {
  // Cached cosine and sine of the emitter's turn, read by BirthPlace at each birth.
  const float c = m_EmiterAngle - m_MovementAngle - m_AngleShift;
  m_EmitterRotation = {std::cos(c), std::sin(c)};
}

// ---- moving the particles ----

void CParticleSystem::UpdateParticles(float dt) {
  const float seconds = dt / 1000.0f;
  // A dead particle is replaced by the last live one and i is not advanced, so the moved particle
  // is updated in this same pass; live order is not kept.
  for (int i = 0; i < m_LiveCount;) {
    Particle& p = m_Particles[static_cast<size_t>(i)];
    p.age += dt;
    if (p.life < p.age) {
      --m_LiveCount;
      p = m_Particles[static_cast<size_t>(m_LiveCount)];
      continue;
    }
    // Before half its life a particle moves toward the mid values, after it toward the end values.
    const bool firstHalf = p.age < p.life / 2.0f;
    p.angle += (firstHalf ? p.spinSpeed1 : p.spinSpeed2) * dt;
    p.size += (firstHalf ? p.sizeSpeed1 : p.sizeSpeed2) * dt;
    const Colors& speed = firstHalf ? p.colorSpeed1 : p.colorSpeed2;
    for (int ch = 0; ch < 4; ++ch) p.color[ch] += speed[ch] * dt;
    // The rotation matrix is rebuilt only once the angle drifts past the epsilon.
    if (std::fabs(p.matrixAngle - p.angle) > m_RotationEpsilon) {
      p.rotation = misc::MatrixRotation(p.angle);
      p.matrixAngle = p.angle;
    }
    const misc::Vector<float>& center = (m_Flags & IsRadialFromEmiter) ? m_Pos : p.startPosition;
    const misc::Vector<float> r =
        FastNormalize(misc::Vector<float>(p.position.X - center.X, p.position.Y - center.Y));
    // Radial force along r, tangential force along r turned by 90 degrees.
    misc::Vector<float> force(r.X * p.radialAcceleration - r.Y * p.tangentialAcceleration,
                              r.Y * p.radialAcceleration + r.X * p.tangentialAcceleration);
    if (m_Flags & IsWind) {
      float wind = p.wind;
      if (m_Flags & IsWindBySize) {
        if (m_Flags & IsWindDivBySize)
          wind = p.size > kTinySize ? p.wind / p.size : 0.0f;
        else
          wind = p.size * p.wind;
      }
      force += misc::Vector<float>(m_WindVector.X * wind, m_WindVector.Y * wind);
    }
    // Forces are per second, so they are scaled by seconds, not milliseconds.
    p.velocity += misc::Vector<float>(force.X * seconds, force.Y * seconds);
    float gravity = p.gravity * dt / 1000.0f;
    if (m_Flags & IsGravityBySize) {
      if (m_Flags & IsGravityDivBySize)
        gravity = p.size > kTinySize ? p.gravity * dt / 1000.0f / p.size : 0.0f;
      else
        gravity = p.size * p.gravity * dt / 1000.0f;
    }
    p.velocity.Y += gravity;
    p.position += misc::Vector<float>(p.velocity.X * seconds, p.velocity.Y * seconds);
    ++i;
  }
  // Elapsed time counts even with no live particles; IsDead and EmissionCount compare it with the
  // system's life.
  m_Elapsed += dt;
}

// ---- emission and birth ----

int CParticleSystem::EmissionCount(float dt) {
  // A one-shot system gives its whole emission as a count once, on the first update after
  // construction or Reset.
  if (m_Flags & IsOneShot) {
    if (!m_FirstUpdate) return 0;
    m_FirstUpdate = false;
    return misc::NumberCast<int>(m_Emission);
  }
  if (!(m_Flags & IsContinuous) && !(m_SystemLifeTime > m_Elapsed)) return 0;
  m_EmissionAccumulator += dt;
  // Stopped or zero emission empties the accumulator, so restarting gives no burst for the stopped
  // time.
  if (m_Emission <= 0.0f || (m_Flags & IsStopEmit)) {
    m_EmissionAccumulator = 0.0f;
    return 0;
  }
  // Emission 30 per second gives a period of 33.3 ms; an accumulator of 50 ms yields 1 particle
  // and carries 16.7 ms.
  const float period = 1000.0f / m_Emission;
  const int count = misc::NumberCast<int>(m_EmissionAccumulator / period);
  m_EmissionAccumulator -= static_cast<float>(count) * period;
  return count;
}

void CParticleSystem::Emit(float dt) {
  // Without following, births ignore any angle SetLocation left.
  if (!(m_Flags & IsFollowMovement)) SetMovementAngle(0.0f);
  const int count = EmissionCount(dt);
  const float animTime = m_Texture ? m_Texture->AnimTime : 0.0f;
  float animOffset = 0.0f;
  // The offset makes timer time plus offset a whole multiple of the animation time, so newborns
  // start at the animation's beginning.
  if (animTime > 0.001f) {
    const core::CTimer* timer = m_Timer.Get();
    animOffset = animTime - std::fmod(timer ? timer->GetTime() : 0.0f, animTime);
  }
  for (int i = 0; i < count; ++i) {
    // Particle i of count gets age i/count of dt and, in BirthPlace, a place that share of the way
    // back toward the old position, spreading the batch over the step.
    const float share = static_cast<float>(i) / static_cast<float>(count);
    const float age = share * dt;
    if (age > m_LifeTimeMax) {
      // With time moving forward the ages only grow along the batch: the rest are skipped too.
      if (dt >= 0.0f) break;
      continue;
    }
    // Births stop when capacity or store runs out; the rest of the batch is lost.
    if (m_LiveCount >= m_MaxParticles || m_LiveCount >= static_cast<int>(m_Particles.size()))
      break;
    Birth(m_Particles[static_cast<size_t>(m_LiveCount++)], age, share, animOffset);
  }
  // The batch spreads over the last move only: an emitter that stands still afterwards
  // gives birth where it stands.
  if (count > 0) m_OldPos = m_Pos;
}

misc::Vector<float> CParticleSystem::EmitterOffset() const {
  CParticleRandom& random = GetParticleRandom();
  const float w = m_EmiterSize.X;
  const float h = m_EmiterSize.Y;
  const bool edge = (m_Flags & IsEmitFromEdge) != 0;
  auto area = [&] {
    const float y = random.Draw() * h - h / 2.0f;
    const float x = random.Draw() * w - w / 2.0f;
    return misc::Vector<float>(x, y);
  };
  // Type 0 is a rectangle and type 1 an ellipse, both w by h and centred on the origin; other
  // types emit from the origin.
  if (m_EmiterType == 0 && !edge) return area();
  if (m_EmiterType == 0) {
    // A distance along the perimeter is picked, so each side gets points in proportion to its
    // length; the last return catches a distance at the very end.
    const float d = random.Draw() * (2.0f * w + 2.0f * h);
    if (d < w) return {w / 2.0f - d, -h / 2.0f};
    if (d < w + h) return {w / 2.0f, h / 2.0f - (d - w)};
    if (d < 2.0f * w + h) return {-w / 2.0f + (d - w - h), h / 2.0f};
    if (d < 2.0f * w + 2.0f * h) return {-w / 2.0f, -h / 2.0f + (d - 2.0f * w - h)};
    return {-w / 2.0f, -h / 2.0f};
  }
  if (m_EmiterType == 1 && edge) {
    const float a = random.Draw() * 6.29f;
    return {std::cos(a) * w / 2.0f, std::sin(a) * h / 2.0f};
  }
  if (m_EmiterType == 1) {
    // Up to three points from the bounding rectangle are tried against the ellipse; after that a
    // point on a vertical chord inside it is taken.
    for (int attempt = 0; attempt < 3; ++attempt) {
      const misc::Vector<float> l = area();
      const float ex = l.X / (w / 2.0f);
      const float ey = l.Y / (h / 2.0f);
      if (ex * ex + ey * ey <= 1.0f) return l;
    }
    const float a = random.Draw() * 3.145f;
    const float y0 = std::fabs(std::sin(a) * h / 2.0f);
    const float x = std::cos(a) * w / 2.0f;
    return {x, y0 - random.Draw() * 2.0f * y0};
  }
  return {0.0f, 0.0f};
}

void CParticleSystem::Birth(Particle& p, float age, float share, float animOffset) {
  // Each part draws its numbers from the shared generator in turn: the order is the
  // particles' look.
  CParticleRandom& random = GetParticleRandom();
  p.age = age;
  BirthPlace(p, share);
  BirthMotion(p, random);
  BirthColors(p, random);
  BirthSize(p, random);
  BirthSpin(p, random);
  const float animTime = m_Texture ? m_Texture->AnimTime : 0.0f;
  p.animationOffset = (m_Flags & IsRandomAnimPhase) ? random.Draw() * animTime : animOffset;
  p.scale = m_ParticleScale;
}

void CParticleSystem::BirthPlace(Particle& p, float share) const {
  misc::Vector<float> l = EmitterOffset();
  const float length = std::sqrt(l.X * l.X + l.Y * l.Y);
  // Normalising then scaling back by length leaves only the direction to turn by the cached
  // emitter rotation.
  l = FastNormalize(l);
  const float c = m_EmitterRotation.X;
  const float s = m_EmitterRotation.Y;
  p.position = {m_Pos.X + (l.X * c + l.Y * s) * length, m_Pos.Y + (l.Y * c - l.X * s) * length};
  // Share 0 stays at the current position; share 0.5 lands halfway back toward the old one.
  if (m_OldPosValid)
    p.position += misc::Vector<float>((m_OldPos.X - m_Pos.X) * share, (m_OldPos.Y - m_Pos.Y) * share);
  p.startPosition = p.position;
}

void CParticleSystem::BirthMotion(Particle& p, CParticleRandom& random) const {
  p.radialAcceleration = random.Random(m_RadialAccMin, m_RadialAccMax);
  p.gravity = random.Random(m_GravityMin, m_GravityMax);
  p.wind = (m_Flags & IsWind) ? random.Random(m_WindMin, m_WindMax) : 0.0f;
  p.tangentialAcceleration = random.Random(m_TangentialAccMin, m_TangentialAccMax);
  // Direction 0 points up (negative Y); the angle is spread over spread radians around the
  // direction plus movement and shift.
  const float angle = m_Direction + m_MovementAngle + m_AngleShift - m_Spread / 2.0f +
                      random.Draw() * m_Spread;
  const float speed = random.Random(m_StartSpeedMin, m_StartSpeedMax);
  p.velocity = {std::sin(angle) * speed, -std::cos(angle) * speed};
  p.life = random.Random(m_LifeTimeMin, m_LifeTimeMax);
}

void CParticleSystem::BirthColors(Particle& p, CParticleRandom& random) const {
  const float half = p.life / 2.0f;
  Colors base;
  for (int ch : {kA, kR, kG, kB})
    base[ch] = static_cast<float>(misc::NumberCast<int>(random.Draw() * m_BaseVarColor[ch]));
  for (int ch : {kA, kR, kB, kG}) {
    // Start colour lies between start and start + (mid - start) x var: start 0, mid 200, var 0.5
    // give 0..100.
    const float top = m_StartColor[ch] + (m_MidColor[ch] - m_StartColor[ch]) * m_VarColor[ch];
    p.color[ch] = random.Random(m_StartColor[ch], top) + base[ch];
  }
  for (int ch = 0; ch < 4; ++ch) {
    // The first speed reaches base + mid at half life; the second covers mid to end over the other
    // half.
    p.colorSpeed1[ch] = PerMs(base[ch] + m_MidColor[ch] - p.color[ch], half);
    p.colorSpeed2[ch] = PerMs(m_EndColor[ch] - m_MidColor[ch], half);
  }
}

void CParticleSystem::BirthSize(Particle& p, CParticleRandom& random) const {
  const float half = p.life / 2.0f;
  const float sizeBase = random.Draw() * m_Size.BaseVar;
  // Same scheme as the colours: between Start and the Var share of the way to Mid, plus a base
  // extra that also lifts the mid target.
  p.size = random.Random(m_Size.Start, m_Size.Start + (m_Size.Mid - m_Size.Start) * m_Size.Var) +
           sizeBase;
  p.sizeSpeed1 = PerMs(sizeBase + m_Size.Mid - p.size, half);
  p.sizeSpeed2 = PerMs(m_Size.End - m_Size.Mid, half);
}

void CParticleSystem::BirthSpin(Particle& p, CParticleRandom& random) const {
  const float half = p.life / 2.0f;
  const float spinBase = random.Draw() * m_Spin.BaseVar;
  float sign = 1.0f;
  // A negative sign reverses both spin phases.
  if ((m_Flags & IsRandomSpinSign) && random.Draw() > 0.5f) sign = -1.0f;
  // Movement and shift turn the starting angle, so particles face the way the emitter is aimed.
  const float shift = m_MovementAngle + m_AngleShift;
  const float start = m_Spin.Start + shift;
  p.angle = random.Random(start, start + (m_Spin.Mid - m_Spin.Start) * m_Spin.Var) + spinBase;
  p.spinSpeed1 = PerMs(spinBase + m_Spin.Mid + shift - p.angle, half) * sign;
  p.spinSpeed2 = PerMs(m_Spin.End - m_Spin.Mid, half) * sign;
  p.rotation = misc::MatrixRotation(p.angle);
  p.matrixAngle = p.angle;
}

// ---- drawing ----

void CParticleSystem::Render(CRenderer& renderer) const {
  // The guard puts back the blend mode and other state changed here.
  CRenderer::CStateGuard saved(renderer);
  renderer.SetBlendMode((m_Flags & IsAdditive) ? BlendAdditive : BlendNormal);
  const core::CTimer* timer = m_Timer.Get();
  const float time = timer ? timer->GetTime() : 0.0f;
  const misc::Rect<int> source(m_FrameRect);
  const float fw = m_FrameRect.Width;
  const float fh = m_FrameRect.Height;
  // Each particle turns about its own centre within the system's transform: the matrix is
  // set afresh for each, and put back after them.
  CRenderStateStack& states = renderer.GetStates();
  const misc::Matrix<float> outer = states.GetMatrix();
  // Drawn from the last live particle to the first; with no texture nothing is drawn.
  for (int i = m_Texture ? m_LiveCount - 1 : -1; i >= 0; --i) {
    const Particle& p = m_Particles[static_cast<size_t>(i)];
    // A size shrunk below zero hides the particle.
    if (p.size < 0.0f) continue;
    const float w = fw * p.scale.X * p.size;
    const float h = fh * p.scale.Y * p.size;
    const misc::Rect<float> destination(p.position.X - w / 2.0f, p.position.Y - h / 2.0f, w, h);
    const Color color(ClampChannel(p.color.A), ClampChannel(p.color.R), ClampChannel(p.color.G),
                      ClampChannel(p.color.B));
    // Turns the particle about its own position, then applies the system's transform.
    states.SetMatrix(misc::MatrixTranslation(-p.position.X, -p.position.Y) * p.rotation *
                     misc::MatrixTranslation(p.position.X, p.position.Y) * outer);
    // Each particle's animation offset shifts the frame it shows from the shared timer time.
    renderer.RenderTexture(m_Texture->GetTexture(time + p.animationOffset), destination,
                           source, color);
  }
  states.SetMatrix(outer);
  // Outline of the emitter rectangle, turned by minus the emitter angle about its position.
  if (m_Flags & IsShowEmiter) {
    CRenderer::CStateGuard emitter(renderer);
    renderer.ApplyMatrix(misc::MatrixTranslation(-m_Pos.X, -m_Pos.Y) *
                         misc::MatrixRotation(-m_EmiterAngle) *
                         misc::MatrixTranslation(m_Pos.X, m_Pos.Y));
    const float hw = m_EmiterSize.X / 2.0f;
    const float hh = m_EmiterSize.Y / 2.0f;
    auto line = [&](float x0, float y0, float x1, float y1) {
      renderer.RenderLine({m_Pos.X + x0, m_Pos.Y + y0}, {m_Pos.X + x1, m_Pos.Y + y1}, Color());
    };
    line(-hw, -hh, hw, -hh);
    line(-hw, hh, hw, hh);
    line(hw, -hh, hw, hh);
    line(-hw, -hh, -hw, hh);
  }
}

// ---- the particle files ----

bool LoadParticles(core::CSettings& root, bool flag) {
  // Reads the particle templates from every matching file and the single file into root, passing
  // flag through.
  return core::LoadXmlFiles(root, L"properties\\particles\\*.xml", L"properties\\particle.xml",
                            L"Particles", L"Particles", flag);
}

}  // namespace tarn::graphics
