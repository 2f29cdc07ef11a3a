/*
 * Implements the particle clip object: a particle template is found by id and loaded into the
 * object's own particle system, and the clip's position, angle, polygon, flips and custom flags
 * are then mapped onto that system. The base emission and emitter size are captured when the
 * template loads, and the polygon is kept only as a scale against that base. Switching the
 * fixed-emitter or particle-scaling mode re-applies position, angle and polygon so the system
 * matches the new mode. Play and the custom flags decide when the system runs, stays paused or is
 * pre-warmed by the advance time.
 */
#include "clips/ParticleObject.h"

#include <algorithm>
#include <cmath>

#include "app/Application.h"
#include "clips/DefinitionValues.h"
#include "core/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "misc/Matrix.h"
#include "misc/XmlElement.h"
#include "platform/Text.h"

namespace tarn::misc::anim {
namespace {

// Set by SetTemplates. While it is null, the application's "Particles" group is looked up again on
// each call.
const core::CSettingsGroup* g_Templates = nullptr;

const core::CSettingsGroup* Templates() {
  if (g_Templates) return g_Templates;
  return core::g_Application ? core::g_Application->GetSettings().GetChildRef(L"Particles") : nullptr;
}

const core::CSettingsGroup& FindTemplate(const std::string& id) {
  const core::CSettingsGroup* particles = Templates();
  // IsKnownTemplate treats a result at the address of the shared empty group as a missing
  // template.
  if (!particles) return core::CSettingsGroup::GetEmptyGroup();
  return particles->GetChildByAttribute(L"particle", L"id", platform::Utf8ToWide(id), true);
}

}  // namespace

const char* CParticleObject::GetClassType() {
  static const char* const type = "particle";
  return type;
}

void CParticleObject::SetTemplates(const core::CSettingsGroup* particles) { g_Templates = particles; }

bool CParticleObject::IsKnownTemplate(const std::string& id) {
  // An empty id, or no template table at all, counts as known, so neither case is reported as
  // missing.
  if (id.empty() || !Templates()) return true;
  return &FindTemplate(id) != &core::CSettingsGroup::GetEmptyGroup();
}

CParticleObject::CParticleObject(const std::string& particleId) : m_System(NewTimer()) {
  // Applies position, angle and polygon to the new system, even though the field already defaults
  // to true.
  SetFixEmitter(true);
  // A clip makes its particle objects without a template and loads the id afterwards; an empty
  // id names no template, so there is nothing to load and no missing texture to report.
  if (!particleId.empty()) SetParticle(particleId);
}

// The system's timer pauses nest; the object keeps it at one level at most.
void CParticleObject::PauseSystem(bool pause) {
  if (pause != m_System.IsPaused()) m_System.Pause(pause);
}

void CParticleObject::SetParticle(const std::string& id) {
  // The order matters: reset, load, pre-warm, then capture the base emission and emitter size that
  // SetPoly scales from. Capturing them before the load would keep the old template's values.
  m_System.Reset();
  m_System.Load(FindTemplate(id));
  m_ParticleId = id;
  Prewarm();
  m_BaseEmission = m_System.GetEmission();
  m_BaseSize = m_System.GetEmiterSize();
}

FloatVector CParticleObject::EffectiveBase() const {
  // A base of 10×80 counts as 50×80, so the scale is divided by at least 50 and never by a size
  // near zero.
  return {std::max(m_BaseSize.X, kMinBaseSize), std::max(m_BaseSize.Y, kMinBaseSize)};
}

void CParticleObject::DoSetPos(const FloatVector& pos) {
  m_Pos = pos;
  if (m_FixEmitter) m_System.SetLocation(pos);
}

void CParticleObject::SetPoly(const Poly4& poly) {
  const FloatVector base = EffectiveBase();
  // The scale is the polygon's extent from corner 0 to corner 2 divided by the effective base. For
  // example, a 100×100 polygon over a 20×40 emitter gives (100/50, 100/50) = (2, 2).
  m_Scale = {std::fabs(poly.Points[2].X - poly.Points[0].X) / base.X,
             std::fabs(poly.Points[2].Y - poly.Points[0].Y) / base.Y};
  // There are three modes. Without particle scaling, emission grows with the area scale and the
  // emitter is stretched. With particle scaling and a fixed emitter, both the particles and the
  // emitter are scaled. With a free emitter, the system stays at its base and Draw applies the
  // scale.
  if (!m_ScaleParticles) {
    m_System.SetEmission(m_BaseEmission * m_Scale.X * m_Scale.Y);
    m_System.SetParticleScale({1.0f, 1.0f});
  } else if (m_FixEmitter) {
    m_System.SetParticleScale(m_Scale);
  } else {
    m_System.SetEmission(m_BaseEmission);
    m_System.SetParticleScale({1.0f, 1.0f});
    m_System.SetEmiterSize(m_BaseSize.X, m_BaseSize.Y);
    return;
  }
  // Reached only in the first two modes.
  m_System.SetEmiterSize(m_BaseSize.X * m_Scale.X, m_BaseSize.Y * m_Scale.Y);
}

// Builds a centred rectangle from the scale alone, so only the polygon's size survives a SetPoly
// and GetPoly round trip.
Poly4 CParticleObject::GetPoly() const {
  const FloatVector base = EffectiveBase();
  const FloatVector size(m_Scale.X * base.X, m_Scale.Y * base.Y);
  return Poly4FromRect(FloatRect(-size.X / 2, -size.Y / 2, size.X, size.Y));
}

void CParticleObject::ResetPoly() {
  m_Scale = {1.0f, 1.0f};
  // With a scale of 1, GetPoly gives the effective base size, and SetPoly re-applies the base
  // emission and emitter size.
  SetPoly(GetPoly());
}

void CParticleObject::SetAngle(float angle) {
  m_Angle = angle;
  // A free emitter is rotated by Draw's matrix, so the system itself gets no angle shift.
  m_System.SetAngleShift(m_FixEmitter ? angle : 0.0f);
}

void CParticleObject::SetAdditiveBlend(bool additive) {
  const int flags = m_System.GetFlags();
  m_System.SetFlags(additive ? flags | graphics::CParticleSystem::IsAdditive
                             : flags & ~graphics::CParticleSystem::IsAdditive);
}

bool CParticleObject::IsAdditiveBlend() const {
  return (m_System.GetFlags() & graphics::CParticleSystem::IsAdditive) != 0;
}

void CParticleObject::SetFixEmitter(bool fix) {
  m_FixEmitter = fix;
  // Position, angle and polygon go back through their setters, each of which depends on
  // m_FixEmitter, so the system matches the new mode.
  DoSetPos(GetPos());
  m_System.DropOldPos();
  SetAngle(GetAngle());
  SetPoly(GetPoly());
}

void CParticleObject::SetScaleParticles(bool scale) {
  m_ScaleParticles = scale;
  SetPoly(GetPoly());
}

void CParticleObject::SetCustomFlags(int flags) {
  if (GetAnimationState() != AnimationStatePlaying) {
    // Outside playback the system is only unpaused, whatever the flags are; the flags are still
    // stored.
    PauseSystem(false);
  } else {
    // Each check reads IsPaused afresh. For example, flags Start|Stop on a paused system first
    // start and pre-warm it, and then reset and pause it again.
    if (m_System.IsPaused() && (flags & CustomFlagStart)) {
      PauseSystem(false);
      Prewarm();
    }
    if (!m_System.IsPaused() && (flags & CustomFlagRestart)) {
      m_System.Reset();
      Prewarm();
    }
    if (!m_System.IsPaused() && (flags & CustomFlagStop)) {
      m_System.Reset();
      PauseSystem(true);
    }
  }
  m_CustomFlags = flags;
}

void CParticleObject::Play() {
  // Only a start from the stopped state prepares the system; other states keep their particles.
  if (GetAnimationState() == AnimationStateStopped) {
    const auto& keys = GetKeyStateList();
    // If any key state carries the Start flag, the system waits paused for that key. Otherwise it
    // runs and is pre-warmed at once.
    const bool waits = std::any_of(keys.begin(), keys.end(),
                                   [](const KeyState& key) { return (key.State.CustomFlags & CustomFlagStart) != 0; });
    m_System.Reset();
    PauseSystem(waits);
    if (!waits) Prewarm();
  }
  CClipObject::Play();
}

void CParticleObject::Reload() {
  const core::CSettingsGroup& particle = FindTemplate(m_ParticleId);
  // Only the texture is taken again from the template's tex_id; all other loaded template values
  // stay.
  m_System.SetTexture(particle.GetString(L"tex_id"));
}

void CParticleObject::Draw(graphics::CRenderer& renderer) {
  if (!IsVisible()) return;
  // The guard limits the colour and matrix changes below to this draw.
  graphics::CRenderer::CStateGuard guard(renderer);
  renderer.SetColor(renderer.GetColor() * m_Color);
  // With a fixed emitter and no flips, the system draws in its own coordinates. Otherwise the
  // emitter location is moved to the origin, transformed there, and then moved to the object's
  // position.
  if (!m_FixEmitter || m_FlipFlags != 0) {
    const float flipX = (m_FlipFlags & FlipHorizontal) ? -1.0f : 1.0f;
    const float flipY = (m_FlipFlags & FlipVertical) ? -1.0f : 1.0f;
    const FloatVector& location = m_System.GetLocation();
    Matrix<float> m = MatrixTranslation(-location.X, -location.Y);
    if (m_FixEmitter) {
      // A fixed emitter is already rotated and scaled in the system, so only the flip is added
      // here.
      m = m * MatrixScale(flipX, flipY);
    } else {
      m = m * MatrixRotation(m_Angle);
      if (m_ScaleParticles) m = m * MatrixScale(m_Scale.X * flipX, m_Scale.Y * flipY);
    }
    renderer.ApplyMatrix(m * MatrixTranslation(m_Pos.X, m_Pos.Y));
  }
  m_System.Render(renderer);
}

void CParticleObject::Load(const core::CSettingsGroup& element, const LoadPathHelper& paths) {
  // Read before SetParticle so that its pre-warm uses the loaded advance time.
  ReadInt(element, L"adv_time", m_AdvanceTime);
  SetParticle(element.GetNarrowString(L"p_id"));
  // Applied after the template loads, so the modes scale from the new base values.
  SetFixEmitter(element.GetBool(L"fix_emit"));
  SetScaleParticles(element.GetBool(L"scale"));
  CClipObject::Load(element, paths);
}

void CParticleObject::SaveProperties(CXmlElement& element) const {
  CClipObject::SaveProperties(element);
  element.Attr("p_id", XmlEscapeAnsi(m_ParticleId));
  element.Attr("fix_emit", m_FixEmitter);
  element.Attr("adv_time", m_AdvanceTime);
  element.Attr("scale", m_ScaleParticles);
}

}  // namespace tarn::misc::anim
