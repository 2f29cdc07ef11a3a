/*
 * Stands in for a Direct3D 7 device: each state, texture and draw call becomes a text line in
 * calls, draws of one vertex format also keep a copy of their vertices, and surfaces registered in
 * names appear by name. Each recorded call returns 0.
 */
#pragma once
// A device that records the calls a client makes, as short text lines.
#include <string>
#include <vector>

#include "graphics/DeviceTypes.h"
#include "graphics/Renderer.h"

namespace tarn::graphics::test {

class RecordingDevice : public IDirect3DDevice7 {
 public:
  ~RecordingDevice() override = default;

  platform::video::DWORD filterCaps = 0;
  std::vector<std::string> calls;
  // The vertices of every standard-format draw call.
  std::vector<std::vector<StandardVertex>> draws;
  // The surfaces whose names appear in the log instead of their addresses.
  std::vector<std::pair<const IDirectDrawSurface7*, std::string>> names;

  HRESULT GetCaps(D3DDEVICEDESC7* caps) override {
    *caps = D3DDEVICEDESC7{};
    caps->dpcTriCaps.dwTextureFilterCaps = filterCaps;
    return 0;
  }
  HRESULT SetRenderState(DWORD state, DWORD value) override {
    calls.push_back("RS " + std::to_string(state) + "=" + std::to_string(value));
    return 0;
  }
  HRESULT SetTextureStageState(DWORD stage, DWORD state, DWORD value) override {
    calls.push_back("TSS " + std::to_string(stage) + "." + std::to_string(state) + "=" +
                    std::to_string(value));
    return 0;
  }
  HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) override {
    calls.push_back("TEX " + std::to_string(stage) + "=" + Name(texture));
    return 0;
  }
  HRESULT DrawPrimitive(DWORD type, DWORD fvf, const void* data, DWORD count, DWORD) override {
    // Only this format's vertices are copied, count of them read straight from data; every draw
    // still gets a DRAW line.
    if (fvf == 0x1C4) {
      const auto* v = static_cast<const StandardVertex*>(data);
      draws.emplace_back(v, v + count);
    }
    calls.push_back("DRAW " + std::to_string(type) + " " + std::to_string(fvf) + " " +
                    std::to_string(count));
    return 0;
  }

  std::string Name(const IDirectDrawSurface7* surface) const {
    if (surface == nullptr) {
      return "null";
    }
    // The first match wins if a surface is registered twice.
    for (const auto& [s, name] : names) {
      if (s == surface) {
        return name;
      }
    }
    return "?";
  }
};

}  // namespace tarn::graphics::test
