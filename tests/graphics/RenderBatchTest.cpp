/*
 * Tests CRenderBatch against a RecordingDevice that logs each device call as a string: RS for
 * render states, TSS for stage states, TEX for texture binds and DRAW for draws. A DRAW entry
 * gives the primitive type, the FVF in decimal (0x1C4 is 452, 0x2C4 is 708, 0x144 is 324) and the
 * vertex count. The fixture makes two 4x4 surfaces logged as A and B, then sets and resets the
 * batch and clears the log, so checks see only the calls that follow setup. The scenarios show
 * which changes end a merged draw and how an overfull buffer is split.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/RenderBatch.h"
#include "support/RecordingDevice.h"

namespace tarn::graphics {
namespace {

using platform::video::D3DPT_LINELIST;
using platform::video::D3DPT_TRIANGLELIST;
using platform::video::D3DPT_TRIANGLESTRIP;
using platform::video::D3DTSS_COLOROP;
using Strings = std::vector<std::string>;

class RenderBatchTest : public testing::Test {
 public:
  // Scenarios call SetUp once per case, so it first releases the previous case's surfaces and
  // forgets their names.
  void SetUp() override {
    TearDown();
    device.names.clear();
    for (const char* name : {"A", "B"}) {
      platform::video::IDirectDrawSurface7::Shape shape;
      shape.width = 4;
      shape.height = 4;
      auto* surface = new IDirectDrawSurface7(nullptr, shape);
      surfaces.push_back(surface);
      // Maps each surface pointer to the name that TEX entries print.
      device.names.emplace_back(surface, name);
    }
    batch = std::make_unique<CRenderBatch>();
    batch->SetDevice(&device);
    batch->Reset();
    device.calls.clear();
  }
  void TearDown() override {
    for (IDirectDrawSurface7* s : surfaces) {
      s->Release();
    }
    surfaces.clear();
  }
  // Adds `count` zeroed vertices.
  void Add(uint32_t type, unsigned count, unsigned stride = 32, uint32_t fvf = 0x1C4) {
    std::vector<uint8_t> data(static_cast<size_t>(count) * stride);
    batch->AddVertices(type, data.data(), count, fvf, stride);
  }

  test::RecordingDevice device;
  std::vector<IDirectDrawSurface7*> surfaces;
  std::unique_ptr<CRenderBatch> batch;
};

TEST_F(RenderBatchTest, SetDeviceSendsTheFixedStateThenEveryStageState) {
  // Uses a fresh batch and device so the log holds what SetDevice sends: entries 0..10 are render
  // states, 11..23 stage 0 and 24..36 stage 1, and then a final RS 20=6.
  CRenderBatch fresh;
  test::RecordingDevice other;
  fresh.SetDevice(&other);
  const Strings renderStates(other.calls.begin(), other.calls.begin() + 11);
  EXPECT_EQ(renderStates,
            (Strings{"RS 27=1", "RS 19=5", "RS 20=6", "RS 137=0", "RS 29=0", "RS 14=0", "RS 7=0",
                     "RS 22=1", "RS 136=0", "RS 4=0", "RS 26=0"}));
  const Strings stage1(other.calls.begin() + 24, other.calls.begin() + 37);
  EXPECT_EQ(stage1, (Strings{"TSS 1.1=1", "TSS 1.2=2", "TSS 1.3=1", "TSS 1.4=1", "TSS 1.5=2",
                             "TSS 1.6=1", "TSS 1.11=0", "TSS 1.13=3", "TSS 1.14=3", "TSS 1.16=2",
                             "TSS 1.17=2", "TSS 1.18=1", "TEX 1=null"}));
  EXPECT_EQ(other.calls.back(), "RS 20=6");
  // That is 11 render states, 13 entries for each of two stages and one trailing state, for 38
  // calls.
  EXPECT_EQ(other.calls.size(), 11u + 2 * 13 + 1);
}

struct Scenario {
  const char* name;
  std::function<void(RenderBatchTest&)> steps;  // followed by a Flush
  Strings expected;
};

TEST_F(RenderBatchTest, Scenarios) {
  const Scenario scenarios[] = {
      {"same state merges into one call",
       [](RenderBatchTest& t) {
         t.batch->SetTexture(0, t.surfaces[0]);
         t.Add(D3DPT_TRIANGLELIST, 6);
         t.batch->SetTexture(0, t.surfaces[0]);
         // The same texture with the same type, format and stride merges both adds into one draw
         // of 6 + 6 = 12 vertices.
         t.Add(D3DPT_TRIANGLELIST, 6);
       },
       {"TEX 0=A", "DRAW 4 452 12"}},
      {"additive flag flushes and switches the destination blend",
       [](RenderBatchTest& t) {
         t.Add(D3DPT_TRIANGLELIST, 6);
         t.batch->SetAdditiveBlend(true);
         t.Add(D3DPT_TRIANGLELIST, 6);
       },
       {"DRAW 4 452 6", "RS 20=2", "DRAW 4 452 6"}},
      {"a stage state set to its own value does not flush",
       [](RenderBatchTest& t) {
         t.Add(D3DPT_TRIANGLELIST, 3);
         // Stage 0's COLOROP already holds 4 here, so no flush happens.
         t.batch->SetTextureStageState(0, D3DTSS_COLOROP, 4);
         t.Add(D3DPT_TRIANGLELIST, 3);
       },
       {"DRAW 4 452 6"}},
      {"a changed and restored state does not flush",
       [](RenderBatchTest& t) {
         t.Add(D3DPT_TRIANGLELIST, 3);
         // Only the value wanted when the next vertices arrive matters, so a change undone before
         // then leaves the draws merged.
         t.batch->SetTextureStageState(0, D3DTSS_COLOROP, 2);
         t.batch->SetTextureStageState(0, D3DTSS_COLOROP, 4);
         t.Add(D3DPT_TRIANGLELIST, 3);
       },
       {"DRAW 4 452 6"}},
      {"a texture change flushes and binds",
       [](RenderBatchTest& t) {
         t.batch->SetTexture(0, t.surfaces[0]);
         t.Add(D3DPT_TRIANGLELIST, 6);
         t.batch->SetTexture(0, t.surfaces[1]);
         t.Add(D3DPT_TRIANGLELIST, 6);
       },
       {"TEX 0=A", "DRAW 4 452 6", "TEX 0=B", "DRAW 4 452 6"}},
      {"lines after triangles flush the triangles",
       [](RenderBatchTest& t) {
         t.Add(D3DPT_TRIANGLELIST, 3);
         t.Add(D3DPT_LINELIST, 2);
       },
       {"DRAW 4 452 3", "DRAW 2 452 2"}},
      {"another format or stride flushes",
       [](RenderBatchTest& t) {
         t.Add(D3DPT_TRIANGLELIST, 6);
         t.Add(D3DPT_TRIANGLELIST, 6, 40, 0x2C4);
       },
       {"DRAW 4 452 6", "DRAW 4 708 6"}},
      {"overflow splits at whole triangles",
       [](RenderBatchTest& t) {
         // 0x1FFFE0 / 28 = 74897 vertices fit; the first call takes 74895.
         t.Add(D3DPT_TRIANGLELIST, 74898, 28, 0x144);
       },
       {"DRAW 4 324 74895", "DRAW 4 324 3"}},
      {"overflow of a buffer already holding vertices",
       [](RenderBatchTest& t) {
         // The buffer holds 0x1FFFE0 / 28 = 74897 vertices. With 2 already buffered, 74895 more
         // fit, rounded down to the even 74894, so 74896 are drawn and 4 remain.
         t.Add(D3DPT_LINELIST, 2, 28, 0x144);
         t.Add(D3DPT_LINELIST, 74898, 28, 0x144);
       },
       {"DRAW 2 324 74896", "DRAW 2 324 4"}},
      {"strips split at any vertex",
       [](RenderBatchTest& t) { t.Add(D3DPT_TRIANGLESTRIP, 74900, 28, 0x144); },
       {"DRAW 5 324 74897", "DRAW 5 324 3"}},
      {"nothing buffered makes no call", [](RenderBatchTest&) {}, {}},
      {"bad primitive types and strides are refused",
       [](RenderBatchTest& t) {
         // Primitive types 0 and 7, a zero stride and a stride as large as the whole buffer each
         // add nothing.
         t.Add(0, 3);
         t.Add(7, 3);
         t.Add(D3DPT_TRIANGLELIST, 3, 0);
         t.Add(D3DPT_TRIANGLELIST, 3, 0x1FFFE0);
       },
       {}},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    SetUp();
    s.steps(*this);
    batch->Flush();
    // The second Flush must find the buffer empty and send nothing more.
    batch->Flush();
    EXPECT_EQ(device.calls, s.expected);
  }
}

TEST_F(RenderBatchTest, ResetAndEndFrameUnbindTextures) {
  batch->SetTexture(1, surfaces[1]);
  Add(D3DPT_TRIANGLELIST, 3);
  // EndFrame draws what is buffered and unbinds the wanted textures.
  batch->EndFrame();
  EXPECT_EQ(batch->GetWantedTexture(1), nullptr);
  EXPECT_EQ(device.calls, (Strings{"TEX 1=B", "DRAW 4 452 3"}));
  device.calls.clear();
  batch->Reset();
  // Reset sends the null binding for stage 1 exactly once.
  EXPECT_EQ(std::count(device.calls.begin(), device.calls.end(), "TEX 1=null"), 1);
  // Without a device the vertices are dropped without a call.
  batch->SetDevice(nullptr);
  device.calls.clear();
  Add(D3DPT_TRIANGLELIST, 3);
  batch->Flush();
  EXPECT_TRUE(device.calls.empty());
}

}  // namespace
}  // namespace tarn::graphics
