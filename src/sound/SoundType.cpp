/*
 * Loads a sound type's data and hands out channels to its instances. Load given a limit of 1 opens
 * one stream on the file. Any other limit reads the whole file into shared bytes, either at once
 * or at the first CreateChannel when loading is deferred. CreateChannel lends the type's own
 * stream when the type's limit is 1 or no bytes were read; otherwise it makes a fresh memory
 * stream for each channel. OnStart and OnStop keep the playing count and the last start time, read
 * from the type's own timer, that CanPlay checks against the limit and the minimum delay.
 */
#include "sound/SoundType.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "log/LogClient.h"
#include "log/SubSystemLogClient.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace tarn::sound {
namespace {

// The whole file, or null when it cannot be opened or read.
platform::audio::SharedBytes ReadFile(const std::wstring& path) {
  int fd = ::open(platform::ToOsPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  auto bytes = std::make_shared<std::vector<unsigned char>>();
  unsigned char chunk[65536];
  ssize_t got;
  while ((got = ::read(fd, chunk, sizeof chunk)) > 0)
    bytes->insert(bytes->end(), chunk, chunk + got);
  ::close(fd);
  // got ends at 0 at end of file and negative on a read error; an error drops the bytes already
  // read.
  if (got < 0) return nullptr;
  return bytes;
}

}  // namespace

CAudioManager::CSoundType::~CSoundType() { Unload(); }

bool CAudioManager::CSoundType::Load(const std::wstring& path, int maxConcurrent, bool loadOnDemand,
                                     std::wstring* failure) {
  // m_Failure is set only for the length of LoadData, so ReportFailure writes into the caller's
  // string during this call and logs at any other time.
  m_Failure = failure;
  const bool loaded = LoadData(path, maxConcurrent, loadOnDemand);
  m_Failure = nullptr;
  return loaded;
}

bool CAudioManager::CSoundType::LoadData(const std::wstring& path, int maxConcurrent, bool loadOnDemand) {
  CAudioLibrary& library = Manager().GetLibrary();
  // A type that already holds a stream cannot load again until Unload has run.
  if (m_Stream != 0 || !library.IsLoaded()) return false;
  if (maxConcurrent == 1) {
    m_Stream = library.StreamCreateFile(path, platform::audio::FlagUnicode);
    if (m_Stream == 0) {
      ReportFailure(path);
      return false;
    }
    AfterLoad();
    return true;
  }
  // Memory loads check that the file exists first, so a missing file fails here even when reading
  // is deferred.
  if (::access(platform::ToOsPath(path).c_str(), F_OK) != 0) {
    if (m_Failure) *m_Failure = L"the file cannot be opened";
    return false;
  }
  if (loadOnDemand) {
    // Only the path is kept; CreateChannel reads the file at the first play, and UnloadIfOnDemand
    // can later drop the stream.
    m_Path = path;
    return true;
  }
  return LoadFromMemory(path);
}

bool CAudioManager::CSoundType::LoadFromMemory(const std::wstring& path) {
  if (m_Stream != 0) return false;
  platform::audio::SharedBytes data = ReadFile(path);
  if (!data) return false;
  // The bytes stay in m_Data so that every later memory stream from CreateChannel is made over
  // them.
  m_Data = std::move(data);
  m_Stream = Manager().GetLibrary().StreamCreateMemory(m_Data, 0, m_Data->size(), 0);
  if (m_Stream == 0) {
    ReportFailure(path);
    return false;
  }
  AfterLoad();
  return true;
}

void CAudioManager::CSoundType::AfterLoad() {
  CAudioLibrary& library = Manager().GetLibrary();
  platform::audio::ChannelInfo info;
  if (library.ChannelGetInfo(m_Stream, &info)) m_BaseFrequency = static_cast<int>(info.freq);
  // The length in ms is the stream's byte length converted to seconds, times 1000; it stays -1
  // until a load succeeds.
  m_Length = static_cast<float>(
      library.ChannelBytes2Seconds(m_Stream, library.ChannelGetLength(m_Stream)) * 1000.0);
}

void CAudioManager::CSoundType::ReportFailure(const std::wstring& path) {
  const int error = Manager().GetLibrary().ErrorGetCode();
  if (m_Failure) {
    // A sound streamed from its file (max_concurrent_sound_play 1) learns only here that the file is not there.
    *m_Failure = error == platform::audio::ErrorFileOpen ? L"the file cannot be opened"
                                                         : L"it is no sound that the audio library can read";
    return;
  }
  const std::wstring text = L"Cannot create sound from file \"" + platform::ToLogPath(path) + L"\"";
  core::GetLogClient().ShowOnStderr(core::Error, platform::WideToUtf8(text));
  core::GetLog().LogString(core::Error, text);
}

CAudioManager::CSoundType::Handle CAudioManager::CSoundType::CreateChannel(const CSound* user) {
  // A deferred type reads its file here, at the first play.
  if (m_Stream == 0 && !m_Path.empty()) LoadFromMemory(m_Path);
  if (m_Stream == 0) return 0;
  // The shared stream is lent when the limit is 1 or no bytes were read (a stream on the file).
  // The newest user replaces the previous one, whose HoldsChannel then turns false.
  if (m_MaxConcurrent == 1 || !m_Data) {
    m_StreamUser = user;
    return m_Stream;
  }
  // A 0 from the library reaches Start as a failed start.
  return Manager().GetLibrary().StreamCreateMemory(m_Data, 0, m_Data->size(), 0);
}

void CAudioManager::CSoundType::ReleaseStream(const CSound* sound) {
  // Only the current user clears the field; an instance that lost the stream to a newer one
  // changes nothing.
  if (m_StreamUser == sound) m_StreamUser = nullptr;
}

float CAudioManager::CSoundType::Now() const {
  core::CTimer* timer = m_Timer.Get();
  return timer ? timer->GetTime() : 0.0f;
}

bool CAudioManager::CSoundType::CanPlay() const {
  // A negative limit or delay turns its check off. Example: a limit of 2 with 2 playing refuses; a
  // delay of 100 after a start at 950 refuses until the timer reads 1050.
  return (m_MaxConcurrent < 0 || m_PlayingCount < m_MaxConcurrent) &&
         (m_MinDelay < 0.0f || Now() >= m_LastStart + m_MinDelay);
}

void CAudioManager::CSoundType::OnStart() {
  ++m_PlayingCount;
  m_LastStart = Now();
}

void CAudioManager::CSoundType::OnStop() {
  // Keeps the count from going below 0.
  if (m_PlayingCount == 0) {
    core::GetLog().LogString(core::Error, "Try stop more sound, than we have");
    return;
  }
  --m_PlayingCount;
}

void CAudioManager::CSoundType::Unload() {
  if (m_Stream != 0) Manager().GetLibrary().StreamFree(m_Stream);
  m_Stream = 0;
  m_StreamUser = nullptr;
}

void CAudioManager::CSoundType::UnloadIfOnDemand() {
  // Only types loaded on demand (m_Path set) drop their stream; CreateChannel reads the file again
  // at the next play.
  if (!m_Path.empty()) Unload();
}

void CAudioManager::CSoundType::AttachTimer(core::CTimer* parent) {
  // A null parent leaves the current timer as it is.
  if (parent) m_Timer.Reset(parent->AttachTimer(std::wstring()));
}

}  // namespace tarn::sound
