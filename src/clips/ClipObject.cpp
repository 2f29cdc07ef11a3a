/*
 * Implements what every clip object shares: blending and applying key states, key-bound sounds,
 * and reading and writing the common object element. The key-state engine calls Interpolate for a
 * state between two keys and ApplyState for each state it settles on. ApplyState pushes that state
 * through the subclass setters, placing the object by coefficient when snapped to a path, and
 * plays the sound bound to a key's time. Started sound instances are kept in m_StartedSounds so
 * that Pause, Play, Stop, DisableSounds and the destructor reach them. Load and Save use the same
 * attribute names, with key states and "sd" sound children after the properties.
 */
#include "clips/ClipObject.h"

#include <algorithm>
#include <cmath>

#include "app/Application.h"
#include "clips/DefinitionValues.h"
#include "clips/PathObject.h"
#include "core/SettingsGroup.h"
#include "misc/NumberFormat.h"
#include "misc/XmlElement.h"
#include "platform/Text.h"
#include "sound/AudioManager.h"

namespace tarn::misc::anim {

// Instantiated here once; the header's extern declaration keeps other files from instantiating it
// again.
template class CAnimatedObject<CClipObjectState>;

namespace {

// Set by SetAudioManager; while null, Audio falls back to the application's manager.
sound::CAudioManager* g_AudioManager = nullptr;

// Null when neither an override nor an application manager exists, so every caller checks the
// result.
sound::CAudioManager* Audio() {
  if (g_AudioManager) return g_AudioManager;
  return core::g_Application ? core::g_Application->GetAudioManager() : nullptr;
}

// Lets a coefficient slightly above 1 (up to 1.001) count as the path's end instead of wrapping to
// near 0.
constexpr float kCoefTolerance = 0.001f;
// Sound settings of -2 keep the sound type's own values.
constexpr float kTypeValue = -2.0f;

// A coefficient into [0, 1]: whole turns are dropped, negative ones count from the end.
float NormaliseCoef(float value) {
  // Traced: 1.5 gives 0.5, 2.0 gives 0, -0.25 gives 0.75, -1.5 gives 0.5, and 1.0005 stays 1.0005
  // as it is within tolerance.
  float a = std::fabs(value);
  if (a > 1.0f + kCoefTolerance) a -= std::trunc(a);
  return value < 0.0f ? 1.0f - a : a;
}

// The shorter way from a to b around a closed loop.
float InterpolateAround(float a, float b, float k) {
  // Forward is the distance going up past 1 if needed, backward going down past 0; the smaller
  // wins, and a tie goes backward. With a = 0.9, b = 0.1: forward 0.2, backward 0.8, so k = 0.5
  // gives 1.0 and k = 1 gives 1.1, normalised to 0.1. With a = 0.1, b = 0.9: k = 1 gives -0.1,
  // normalised to 0.9.
  const float forward = a <= b && b <= 1.0f + kCoefTolerance ? b - a : (1.0f - a) + b;
  const float backward = b >= 0.0f && a >= b ? a - b : (1.0f - b) + a;
  return NormaliseCoef(backward > forward ? a + forward * k : a - backward * k);
}

FloatVector Lerp(const FloatVector& from, const FloatVector& to, float k) { return from + (to - from) * k; }

}  // namespace

void CClipObject::SetAudioManager(sound::CAudioManager* manager) { g_AudioManager = manager; }

CClipObject::CClipObject() : CAnimatedObject(nullptr) {}

// Stops the sounds this object started that still play, so none outlives it.
CClipObject::~CClipObject() { StopSounds(); }

// Position, angle, colour and polygon points blend linearly by k. The coefficient blends straight
// on an open path, and the shorter way round on a closed path or with no path.
void CClipObject::Interpolate(float k, CClipObjectState& out) {
  if (!PreviousKey() || !NextKey()) return;  // only meaningful between two keys the engine chose
  const CClipObjectState& p = PreviousKey()->State;
  const CClipObjectState& n = NextKey()->State;
  out.Pos = Lerp(p.Pos, n.Pos, k);
  const float a = NormaliseCoef(p.Coef);
  const float b = NormaliseCoef(n.Coef);
  if (m_Path && !m_Path->IsClosed())
    out.Coef = a + (b - a) * k;
  else
    out.Coef = InterpolateAround(a, b, k);
  out.Angle = p.Angle + (n.Angle - p.Angle) * k;
  // Flips are not blended: they keep the previous key's until k reaches 0.999.
  out.FlipFlags = k < 0.999f ? p.FlipFlags : n.FlipFlags;
  // Custom flags exist only on a key itself: within 0.001 of either end they take that key's
  // value, and every state between is 0.
  if (std::fabs(k) < 0.001f)
    out.CustomFlags = p.CustomFlags;
  else if (std::fabs(k - 1.0f) < 0.001f)
    out.CustomFlags = n.CustomFlags;
  else
    out.CustomFlags = 0;
  out.Color = graphics::BlendColors(p.Color, n.Color, k);
  for (std::size_t i = 0; i < out.Poly.Points.size(); ++i)
    out.Poly.Points[i] = Lerp(p.Poly.Points[i], n.Poly.Points[i], k);
}

void CClipObject::ApplyState(const CClipObjectState& state, int keyTime) {
  // A key's coefficient outside [0, 1] stands where interpolation takes it (1.5 as 0.5).
  DoSetPos(HasSnapPath() ? m_Path->GetPathData().GetPosByCoef(NormaliseCoef(state.Coef)) : state.Pos);
  SetPoly(state.Poly);
  SetAngle(state.Angle);
  SetColor(state.Color);
  SetFlipFlags(state.FlipFlags);
  SetCustomFlags(state.CustomFlags);
  // -1 marks a state that is no key (an interpolation, a stopped object): it never sounds.
  if (keyTime != -1 && !m_SoundsDisabled) PlayKeySound(keyTime);
}

// Only a sound bound to exactly keyTime plays; its UTF-8 id names the sound type. An instance of 0
// means nothing started and is not tracked. Pruning after each start keeps the list from growing
// with every key passed.
void CClipObject::PlayKeySound(int keyTime) {
  const auto sound = m_Sounds.find(keyTime);
  sound::CAudioManager* audio = Audio();
  if (sound == m_Sounds.end() || !audio) return;
  const std::wstring type = platform::Utf8ToWide(sound->second);
  const unsigned instance = audio->Play(type, kTypeValue, kTypeValue, -2, -2, kTypeValue);
  if (instance != 0) m_StartedSounds.push_back({instance, type});
  ForgetFinishedSounds();
}

// Keeps only instances the manager still reports as sounds. With no manager nothing can be asked,
// so all are dropped.
void CClipObject::ForgetFinishedSounds() {
  sound::CAudioManager* audio = Audio();
  if (!audio) {
    m_StartedSounds.clear();
    return;
  }
  m_StartedSounds.erase(std::remove_if(m_StartedSounds.begin(), m_StartedSounds.end(),
                                       [audio](const StartedSound& s) { return !audio->IsSound(s.instance); }),
                        m_StartedSounds.end());
}

// The list is not emptied here; stopped instances leave it at a later prune.
void CClipObject::StopSounds() {
  ForgetFinishedSounds();
  if (sound::CAudioManager* audio = Audio())
    for (const StartedSound& sound : m_StartedSounds) audio->Stop(sound.instance, 0.0f);
}

std::vector<unsigned> CClipObject::GetStartedSounds() const {
  std::vector<unsigned> ids;
  for (const StartedSound& sound : m_StartedSounds) ids.push_back(sound.instance);
  return ids;
}

// Resumes this object's sounds only when coming out of a pause. After Stop they were stopped, not
// paused, so nothing resumes.
void CClipObject::Play() {
  if (GetAnimationState() == AnimationStatePaused) {
    ForgetFinishedSounds();
    if (sound::CAudioManager* audio = Audio())
      for (const StartedSound& sound : m_StartedSounds) audio->Pause(sound.instance, false);
  }
  CAnimatedObject::Play();
}

void CClipObject::Pause() {
  CAnimatedObject::Pause();
  ForgetFinishedSounds();
  if (sound::CAudioManager* audio = Audio())
    for (const StartedSound& sound : m_StartedSounds) audio->Pause(sound.instance, true);
}

void CClipObject::Stop() {
  CAnimatedObject::Stop();
  StopSounds();
}

// Muting sets volume to 0 rather than stopping. Unmuting lifts each running instance back to its
// type's volume using the stored type. While muted, ApplyState starts no new key sounds. Repeating
// the current setting returns early.
void CClipObject::DisableSounds(bool disable) {
  if (disable == m_SoundsDisabled) return;
  m_SoundsDisabled = disable;
  ForgetFinishedSounds();
  sound::CAudioManager* audio = Audio();
  if (!audio) return;
  for (const StartedSound& sound : m_StartedSounds)
    audio->SetVolume(sound.instance, disable ? 0.0f : audio->GetVolume(sound.type), 0.0f, 0.0f);
}

// On a snapped path the position becomes the path point at the coefficient that GetCoefByPos gives
// for pos; the offset it reports is not used.
void CClipObject::SetPos(const FloatVector& pos) {
  FloatVector point = pos;
  if (HasSnapPath()) {
    const CPath& path = m_Path->GetPathData();
    FloatVector offset;
    point = path.GetPosByCoef(path.GetCoefByPos(pos, offset));
  }
  DoSetPos(point);
}

void CClipObject::SnapToPath(bool snap) {
  if (snap == m_Snap) return;
  m_Snap = snap;
  RecalcKeyCoefs();
}

void CClipObject::RebindPath(CPathObject* path) { m_Path = path; }

void CClipObject::SetPath(CPathObject* path) {
  if (path == m_Path) return;
  m_Path = path;
  RecalcKeyCoefs();
}

// Called when snap or the path changes: every key's coefficient is recomputed from its stored
// position. RebindPath skips this to keep them. Without both snap and a path the coefficients are
// left as they are.
void CClipObject::RecalcKeyCoefs() {
  if (!HasSnapPath()) return;
  const CPath& path = m_Path->GetPathData();
  FloatVector offset;
  for (KeyState& key : KeyStates()) key.State.Coef = path.GetCoefByPos(key.State.Pos, offset);
}

// Coef is filled only while snapped to a path; otherwise it stays 0.
CClipObjectState CClipObject::GetState() const {
  CClipObjectState state;
  state.Pos = GetPos();
  if (HasSnapPath()) {
    FloatVector offset;
    state.Coef = m_Path->GetPathData().GetCoefByPos(state.Pos, offset);
  }
  state.Poly = GetPoly();
  state.Angle = GetAngle();
  state.Color = GetColor();
  state.FlipFlags = GetFlipFlags();
  state.CustomFlags = GetCustomFlags();
  return state;
}

// Empty when no sound is bound to exactly that time.
std::string CClipObject::GetSound(int time) const {
  const auto sound = m_Sounds.find(time);
  return sound == m_Sounds.end() ? std::string() : sound->second;
}

// Sounds of the previous content stop first. Absent "id" and "snap" keep their current values,
// numeric attributes read 0 when absent, and visibility defaults to true. Key states load after
// SetPath, so the coefficients SetPath recomputed are replaced by the element's "k" values. Each
// "sd" child binds one key time, and a later one with the same time wins.
void CClipObject::Load(const core::CSettingsGroup& element, const LoadPathHelper& paths) {
  StopSounds();
  if (element.IsValue(L"id")) m_Id = element.GetNarrowString(L"id");
  ReadBool(element, L"snap", m_Snap);
  SetPos(GetVector(element, L"p"));
  SetPoly(anim::GetPoly(element, L"py"));
  SetAngle(GetFloat(element, L"a"));
  SetColor(graphics::GetColor(element, L"c"));
  SetAdditiveBlend(element.GetBool(L"add_b"));
  SetFlipFlags(GetInt(element, L"flip"));
  SetUserFlags(GetInt(element, L"uflags"));
  SetVisible(!element.IsValue(L"vis") || element.GetBool(L"vis"));
  SetAnimationType(GetInt(element, L"at"));
  SetAnimationDirection(GetInt(element, L"ad"));
  SetPath(paths.Resolve(element.GetString(L"path")));
  ClearKeyStates();
  LoadKeyStates(element);
  m_Sounds.clear();
  for (const core::CSettingsGroup* child = element.GetFirstChildRef(); child; child = child->GetNextSiblingRef())
    if (child->GetId() == L"sd") SetSound(GetInt(*child, L"k"), child->GetNarrowString(L"id"));
}

// Every "kp" starts from the values of the one before it.
void CClipObject::LoadKeyStates(const core::CSettingsGroup& element) {
  // key lives across the loop so each kp inherits the previous one's values; the first starts from
  // KeyState's defaults. Time passes through an int so ReadInt can keep it on a missing or bad
  // "t".
  KeyState key;
  for (const core::CSettingsGroup* child = element.GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
    if (child->GetId() != L"kp") continue;
    int time = key.Time;
    ReadInt(*child, L"t", time);
    key.Time = time;
    ReadBool(*child, L"itpl", key.Interpolate);
    ReadVector(*child, L"p", key.State.Pos);
    ReadFloat(*child, L"k", key.State.Coef);
    ReadPoly(*child, L"py", key.State.Poly);
    ReadFloat(*child, L"a", key.State.Angle);
    anim::ReadColor(*child, L"c", key.State.Color);
    ReadInt(*child, L"fl", key.State.FlipFlags);
    ReadInt(*child, L"cf", key.State.CustomFlags);
    AppendKeyState(key);
  }
  // Sorted only after all are appended, so kp elements need not come in time order.
  SortKeyStates();
}

// The element is named by GetType. Sound children follow the key states, and Load finds "sd"
// children wherever they stand.
void CClipObject::Save(CXmlElement& parent) const {
  CXmlElement element(parent, GetType());
  SaveProperties(element);
  SaveKeyStates(element);
  for (const auto& [time, id] : m_Sounds) {
    CXmlElement sound(element, "sd");
    sound.Attr("k", time);
    sound.Attr("id", XmlEscapeAnsi(id));
  }
}

// Every field of each key is written. Reading back, where each kp inherits the one before,
// therefore gives the same keys.
void CClipObject::SaveKeyStates(CXmlElement& element) const {
  for (const KeyState& key : GetKeyStateList()) {
    CXmlElement kp(element, "kp");
    kp.Attr("t", static_cast<int>(key.Time));
    kp.Attr("itpl", key.Interpolate);
    kp.WriteAttribute("p", key.State.Pos);
    kp.Attr("k", key.State.Coef);
    kp.Attr("py", FormatPoly4(key.State.Poly));
    kp.Attr("a", key.State.Angle);
    kp.WriteAttribute("c", key.State.Color);
    kp.Attr("fl", key.State.FlipFlags);
    kp.Attr("cf", key.State.CustomFlags);
  }
}

void CClipObject::SaveProperties(CXmlElement& element) const {
  // The writer puts narrow texts out as they stand: ids are escaped so that one holding an
  // "&" or a quote reads back as it was.
  element.Attr("id", XmlEscapeAnsi(m_Id));
  element.Attr("snap", m_Snap);
  element.WriteAttribute("p", GetPos());
  element.Attr("py", FormatPoly4(GetPoly()));
  element.Attr("a", GetAngle());
  element.WriteAttribute("c", GetColor());
  element.Attr("add_b", IsAdditiveBlend());
  element.Attr("flip", GetFlipFlags());
  element.Attr("at", static_cast<int>(GetAnimationType()));
  element.Attr("ad", static_cast<int>(GetAnimationDirection()));
  element.Attr("uflags", m_UserFlags);
  element.Attr("vis", m_Visible);
  // Written only while the path object is alive, since the watch reads null once it is gone.
  if (m_Path) element.Attr("path", XmlEscapeAnsi(m_Path->GetId()));
}

}  // namespace tarn::misc::anim
