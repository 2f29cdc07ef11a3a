/*
 * One playing instance of a sound type. Start takes a channel from the type, pushes balance,
 * speed, priority, repeat and the group-scaled volume to the audio library, and counts the
 * instance among the type's players; CountStart and CountStop keep that count balanced. The
 * manager drives the instance with UpdateFades, which steps the volume, balance and stop fades,
 * and then ApplyAttributes, which writes the channel and lets CheckFinished replay the channel for
 * a repeat or stop it for good. Once Stop(0) has run, m_Finished turns every setter and control
 * into a no-op. The type's own stream can be lent to a newer instance, so HoldsChannel gates
 * pausing, resuming, attribute writes and the finish check.
 */
#include "sound/Sound.h"

#include <algorithm>

#include "misc/NumberCast.h"
#include "sound/SoundType.h"

namespace tarn::sound {

using platform::audio::ActivePlaying;

CAudioManager::CSound::CSound(CSoundType& type)
    : CBaseSound(static_cast<const CBaseSound&>(type)), m_Type(&type) {}

CAudioManager::CSound::~CSound() { ReleaseChannel(); }

void CAudioManager::CSound::ChangeVolume(float delta, float time, float delay) {
  if (m_Finished) return;
  CBaseSound::ChangeVolume(delta, time, delay);
  // ApplyAttributes also runs CheckFinished, so a setter can restart or end a play whose channel
  // has already stopped.
  ApplyAttributes();
}

void CAudioManager::CSound::SetVolume(float volume, float time, float delay) {
  // Nothing here writes the channel; the new value reaches it at the next SetChannelAttributes.
  if (!m_Finished) CBaseSound::SetVolume(volume, time, delay);
}

void CAudioManager::CSound::SetPriority(int priority) {
  if (m_Finished) return;
  CBaseSound::SetPriority(priority);
  ApplyAttributes();
}

void CAudioManager::CSound::SetRepeatCount(int repeat) {
  if (!m_Finished) CBaseSound::SetRepeatCount(repeat);
}

void CAudioManager::CSound::SetBalance(float balance, float time, float delay) {
  if (m_Finished) return;
  CBaseSound::SetBalance(balance, time, delay);
  ApplyAttributes();
}

void CAudioManager::CSound::SetSpeed(float speed) {
  if (m_Finished) return;
  CBaseSound::SetSpeed(speed);
  ApplyAttributes();
}

bool CAudioManager::CSound::HoldsChannel() const {
  // A private stream is held while the handle is nonzero. The type's shared stream is held only
  // while the type still names this instance as its user, because a newer instance's CreateChannel
  // replaces that user.
  return m_Channel != 0 && (!m_TypeChannel || m_Type->IsStreamUser(this));
}

bool CAudioManager::CSound::Start(float balance, float volume, int priority, int repeat,
                                  float speed) {
  if (m_Finished) return false;
  CAudioLibrary& library = Manager().GetLibrary();
  // Only the first start asks the type for a channel; a repeat from CheckFinished reuses the one
  // it has.
  if (m_Channel == 0) {
    m_Channel = m_Type->CreateChannel(this);
    // This decides both HoldsChannel and whether ReleaseChannel frees the handle or leaves it to
    // the type.
    m_TypeChannel = m_Type->OwnsChannel(m_Channel);
  }
  // CreateChannel gives 0 when the type has no data or the library cannot make a stream.
  if (m_Channel == 0) return false;
  // The data's own rate, so that a repeat does not speed up an already sped-up rate.
  platform::audio::ChannelInfo info;
  if (library.ChannelGetInfo(m_Channel, &info)) m_BaseFrequency = static_cast<int>(info.freq);
  CBaseSound::SetBalance(balance, 0.0f, 0.0f);
  // Volume skips the base setter: it is clamped and written only when a value is given.
  if (volume != Keep) m_Volume = ClampVolume(volume);
  CBaseSound::SetPriority(priority);
  CBaseSound::SetRepeatCount(repeat);
  CBaseSound::SetSpeed(speed);
  // CountStart does nothing while m_Counted is set, so a repeat, which CheckFinished has already
  // uncounted, is counted again exactly once.
  CountStart();
  SetChannelAttributes();
  // Only an endless repeat (-1) loops inside the library; a finite count is replayed by
  // CheckFinished each time the channel ends.
  library.ChannelSetFlags(m_Channel, m_Repeat == -1 ? platform::audio::FlagLoop : 0);
  library.ChannelPlay(m_Channel, true);
  // A fresh start clears any pause nesting.
  m_PauseCount = 0;
  return true;
}

void CAudioManager::CSound::Pause() {
  if (m_Finished || m_Channel == 0) return;
  // Fades are paused on every nested call, and Resume resumes them on every nested call, so the
  // two stay paired.
  PauseFades(true);
  // Only the pause that takes the count from 0 to 1 reaches the type and the channel. Example:
  // Pause, Pause, Resume leaves the count at 1 and the channel paused.
  if (++m_PauseCount > 1) return;
  CountStop();
  // When the shared stream has passed to another instance, the type's count still drops, but the
  // channel is left to its new user.
  if (HoldsChannel()) Manager().GetLibrary().ChannelPause(m_Channel);
}

void CAudioManager::CSound::Resume() {
  if (m_Finished || m_Channel == 0 || m_PauseCount == 0) return;
  // Before the outermost resume the type's limits are checked again, because CountStop freed this
  // instance's slot. If the limits now refuse, the instance stops instead of resuming.
  if (m_PauseCount == 1 && !m_Type->CanPlay()) {
    Stop(0.0f);
    return;
  }
  PauseFades(false);
  if (--m_PauseCount > 0) return;
  CountStart();
  if (HoldsChannel()) Manager().GetLibrary().ChannelPlay(m_Channel, false);
}

void CAudioManager::CSound::Stop(float fade) {
  if (m_Finished) return;
  // A nonzero fade only arms m_StopFade, and the channel plays on until UpdateFades sees that fade
  // end and calls Stop(0). A later Stop(fade) replaces the earlier one.
  if (fade != 0.0f) {
    m_StopFade = CSoundFade(Manager().GetTimer(), 0.0f, fade, 0.0f);
    return;
  }
  ReleaseChannel();
  CountStop();
  m_Finished = true;
  m_Repeat = 0;
}

void CAudioManager::CSound::CheckFinished() {
  // ChannelIsActive is compared with ActivePlaying only, so a paused play has to be left out
  // before that check.
  if (m_Finished || IsPaused()) return;
  // Without a channel of its own (none could be had, or a newer instance took the
  // type's stream) the play is over for good: no retry.
  if (!HoldsChannel()) {
    Stop(0.0f);
    return;
  }
  if (Manager().GetLibrary().ChannelIsActive(m_Channel) == ActivePlaying) return;
  // Example: with a count of 3 the first end leaves 2 and restarts, the second leaves 1 and
  // restarts, and the third reaches 0 and stops, so the sound plays 3 times. A count of 0 or 1
  // plays it once.
  if (m_Repeat != -1 && --m_Repeat < 1) {
    Stop(0.0f);
    return;
  }
  CountStop();
  // Start counts the play again, so OnStart also renews the type's last start time.
  Start(Keep, Keep, KeepInt, KeepInt, Keep);
}

void CAudioManager::CSound::UpdateFades() {
  if (m_Finished) return;
  bool changed = false;
  if (!m_VolumeFades.empty()) {
    float sum = 0.0f;
    // Several volume fades can run at once. Their steps add up into one change, and each fade that
    // has run out is erased during the walk.
    for (auto it = m_VolumeFades.begin(); it != m_VolumeFades.end();) {
      sum += it->Step();
      it = it->IsOver() ? m_VolumeFades.erase(it) : std::next(it);
    }
    CBaseSound::ChangeVolume(sum, 0.0f, 0.0f);
    // The steps' sum misses the target by rounding: the last step lands on it.
    if (m_VolumeFades.empty() && m_VolumeTarget >= 0.0f) m_Volume = m_VolumeTarget;
    // -1 marks that no volume target is pending.
    if (m_VolumeFades.empty()) m_VolumeTarget = -1.0f;
    changed = true;
  }
  if (!m_BalanceFade.IsEmpty()) {
    CBaseSound::SetBalance(m_Balance + m_BalanceFade.Step(), 0.0f, 0.0f);
    // Resetting the fade to empty stops the balance from being stepped again.
    if (m_BalanceFade.IsOver()) m_BalanceFade = CSoundFade();
    changed = true;
  }
  if (!m_StopFade.IsEmpty()) {
    // The stop fade changes no value; it only measures the time until the stop.
    m_StopFade.Step();
    if (m_StopFade.IsOver()) {
      Stop(0.0f);
      // Return without ApplyAttributes, because Stop has already released the channel.
      return;
    }
  }
  if (changed) ApplyAttributes();
}

void CAudioManager::CSound::ApplyAttributes() {
  SetChannelAttributes();
  CheckFinished();
}

void CAudioManager::CSound::SetChannelAttributes() {
  if (!HoldsChannel()) return;
  // Example: a 44100 Hz base rate at speed 1.5 gives 66150.
  const int frequency = misc::NumberCast<int>(static_cast<float>(m_BaseFrequency) * m_Speed);
  // Balance maps linearly to pan: 1 gives 100, -1 gives -100, 0.5 gives 50.
  const int pan = misc::NumberCast<int>(m_Balance / 2.0f * 200.0f);
  Manager().GetLibrary().ChannelSetAttributes(m_Channel, frequency,
                                              Manager().GetEffectiveVolume(m_Group, m_Volume), pan);
}

void CAudioManager::CSound::PauseFades(bool pause) {
  for (CSoundFade& fade : m_VolumeFades) fade.Pause(pause);
  m_BalanceFade.Pause(pause);
}

void CAudioManager::CSound::ReleaseChannel() {
  if (m_Channel == 0) return;
  CAudioLibrary& library = Manager().GetLibrary();
  // A private stream is stopped and freed. The type's stream is stopped only while this instance
  // still uses it, and it is never freed here, because Unload on the type frees it.
  if (!m_TypeChannel) {
    library.ChannelStop(m_Channel);
    library.StreamFree(m_Channel);
  } else if (m_Type->IsStreamUser(this)) {
    library.ChannelStop(m_Channel);
    m_Type->ReleaseStream(this);
  }
  // Zeroed in every case, so a second call does nothing.
  m_Channel = 0;
}

void CAudioManager::CSound::CountStart() {
  // The m_Counted flag keeps OnStart and OnStop paired, however Pause, Resume, CheckFinished and
  // Stop interleave.
  if (m_Counted) return;
  m_Type->OnStart();
  m_Counted = true;
}

void CAudioManager::CSound::CountStop() {
  if (!m_Counted) return;
  m_Type->OnStop();
  m_Counted = false;
}

}  // namespace tarn::sound
