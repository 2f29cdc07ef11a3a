#pragma once
#include <vector>

#include "corvane/LifeMark.h"
#include "graphics/Texture.h"

namespace tarn::graphics {

// An animation of textures: frames with delays in milliseconds, shown in the order of the
// frame map (a frame may appear several times). Life-marked: a script may remove one from
// the resource table while pictures, fonts and scripts still point at it.
class CAnimatedTexture : public corvane::CLifeMarked {
 public:
  struct Frame {
    CTexture texture;
    float delay = 0.0f;
  };

  bool IsAnimated() const { return m_Frames.size() >= 2 && m_FrameMap.size() >= 2; }
  void UpdateAnimTime();
  // The frame shown at time t, or -1.
  int GetFrameIndex(float t) const;
  const CTexture* GetTexture(float t) const;
  // The start time of a map position; 0 when it is out of range.
  float GetFrameTime(int position) const;
  void Unload();

  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  void SetSize(int width, int height) {
    m_Width = width;
    m_Height = height;
  }
  bool IsOnce() const { return m_Once; }
  void SetOnce(bool once) { m_Once = once; }
  int EnumFrames() const { return static_cast<int>(m_Frames.size()); }
  std::vector<Frame>& GetFrames() { return m_Frames; }
  const std::vector<Frame>& GetFrames() const { return m_Frames; }
  std::vector<unsigned>& GetFrameMap() { return m_FrameMap; }
  const std::vector<unsigned>& GetFrameMap() const { return m_FrameMap; }

  float AnimTime = 0.0f;  // one pass of the frame map

 private:
  bool IsFrame(unsigned index) const { return index < m_Frames.size(); }
  int FrameOrNone(unsigned index) const { return IsFrame(index) ? static_cast<int>(index) : -1; }

  std::vector<unsigned> m_FrameMap;
  std::vector<Frame> m_Frames;
  bool m_Once = false;
  int m_Width = 0;
  int m_Height = 0;
};

}  // namespace tarn::graphics
