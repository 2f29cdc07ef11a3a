/*
 * Declares the batch, whose wanted and applied state copies let it send only changed values.
 * Vertices accumulate in a fixed buffer and are sent when the state, type, format or stride
 * changes, when the buffer fills, or on Flush or EndFrame.
 */
#pragma once
// Collects transformed, lit vertices and hands them to the device in as few draw calls as
// possible, sending only the texture-stage and blend state that changed.
#include <array>
#include <cstdint>

#include "graphics/DeviceTypes.h"

namespace tarn::graphics {

class CRenderBatch {
 public:
  static constexpr int StageCount = 2;
  // Stage values are indexed by texture-stage-state code, so each code that is sent must be below
  // this.
  static constexpr int StateCount = 25;
  // At the standard stride of 32, this holds 65535 vertices.
  static constexpr unsigned BufferBytes = 0x1FFFE0;
  // Matches no valid primitive type, so the first AddVertices after construction or Reset always
  // starts a new run.
  static constexpr uint32_t NoPrimitive = 0x7FFFFFFF;
  static constexpr uint32_t StandardFVF = 0x1C4;
  static constexpr uint32_t StandardStride = 32;

  CRenderBatch();
  CRenderBatch(const CRenderBatch&) = delete;
  CRenderBatch& operator=(const CRenderBatch&) = delete;

  // Binds the device (null forgets it) and sets the fixed device state.
  bool SetDevice(IDirect3DDevice7* device);
  IDirect3DDevice7* GetDevice() const { return m_Device; }

  void Reset();
  void Flush();
  void EndFrame();

  void SetTexture(int stage, IDirectDrawSurface7* surface);
  void SetTextureStageState(int stage, int state, uint32_t value);
  void SetAdditiveBlend(bool additive);

  void AddVertices(uint32_t type, const void* data, unsigned count, uint32_t fvf, unsigned stride);
  void AddStandardVertices(uint32_t type, const void* data, unsigned count);

  IDirectDrawSurface7* GetWantedTexture(int stage) const;
  uint32_t GetWantedState(int stage, int state) const;

 private:
  struct StageState {
    IDirectDrawSurface7* texture = nullptr;
    std::array<uint32_t, StateCount> values{};
    bool operator==(const StageState& o) const {
      return texture == o.texture && values == o.values;
    }
  };

  void SetDefaultStages();
  void ApplyState(bool full);
  void ApplyBlend();
  bool StateDiffers() const;
  void Append(const uint8_t* data, unsigned count);
  bool ValidStage(int stage) const { return stage >= 0 && stage < StageCount; }

  IDirect3DDevice7* m_Device = nullptr;
  D3DDEVICEDESC7 m_Caps{};
  // Set by any setter that changed the wanted state, and cleared by AddVertices.
  bool m_Dirty = false;
  std::array<StageState, StageCount> m_Wanted{};
  // What was last sent to the device; only ApplyState changes it.
  std::array<StageState, StageCount> m_Applied{};
  bool m_AdditiveWanted = false;
  bool m_AdditiveApplied = false;
  uint32_t m_PrimitiveType = NoPrimitive;
  uint32_t m_FVF = 0;
  unsigned m_Stride = 0;
  // Queued vertices, counted in units of m_Stride bytes of m_Buffer.
  unsigned m_Count = 0;
  std::array<uint8_t, BufferBytes> m_Buffer;
};

}  // namespace tarn::graphics
