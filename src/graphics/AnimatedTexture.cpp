#include "graphics/AnimatedTexture.h"

#include <algorithm>
#include <cmath>

namespace tarn::graphics {

void CAnimatedTexture::UpdateAnimTime() {
  if (m_Frames.empty()) return;
  AnimTime = 0.0f;
  for (unsigned index : m_FrameMap) {
    if (!IsFrame(index)) break;
    AnimTime += m_Frames[index].delay;
  }
}

int CAnimatedTexture::GetFrameIndex(float t) const {
  if (m_Frames.empty()) return -1;
  if (m_Frames.size() == 1) return 0;
  if (m_FrameMap.empty()) return -1;
  if (m_FrameMap.size() == 1) return FrameOrNone(m_FrameMap.front());
  // A looping animation of no length has no frame for a time: it shows its first.
  if (!m_Once && !(AnimTime > 0.0f)) return FrameOrNone(m_FrameMap.front());
  if (!m_Once) {
    if (!std::isfinite(t)) t = 0.0f;
    // A frame that lasts for ever (a delay beyond the float range) makes a pass that never
    // wraps round; wrapping by it would give no time at all.
    if (std::isfinite(AnimTime)) t -= std::floor(t / AnimTime) * AnimTime;
    t = std::clamp(t, 0.0f, AnimTime);
  } else if (t >= AnimTime) {
    return FrameOrNone(m_FrameMap.back());
  }
  for (unsigned index : m_FrameMap) {
    if (!IsFrame(index)) return -1;
    t -= m_Frames[index].delay;
    if (t <= 0.0001f) return static_cast<int>(index);
  }
  return -1;
}

const CTexture* CAnimatedTexture::GetTexture(float t) const {
  const int index = GetFrameIndex(t);
  return index < 0 ? nullptr : &m_Frames[static_cast<std::size_t>(index)].texture;
}

float CAnimatedTexture::GetFrameTime(int position) const {
  if (position < 0 || static_cast<std::size_t>(position) >= m_FrameMap.size()) return 0.0f;
  float sum = 0.0f;
  for (int i = 0; i < position; ++i) {
    const unsigned index = m_FrameMap[static_cast<std::size_t>(i)];
    if (!IsFrame(index)) break;
    sum += m_Frames[index].delay;
  }
  return sum;
}

void CAnimatedTexture::Unload() {
  for (Frame& frame : m_Frames) frame.texture.Unload();
}

}  // namespace tarn::graphics
