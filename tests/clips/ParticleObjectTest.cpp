/*
 * Tests particle objects built from a particle template that the fixture registers statically. The
 * template is a group named sparks inside a folder, with a 20 by 10 emitter, an emission of 100,
 * one-second lifetimes and the continuous flag. Run advances 20 ms frames, updating the particle
 * system and then the object's state. The tests cover how the polygon scales emission and emitter
 * size, that an empty id logs no texture error, that custom flag keys start and stop the system,
 * and that a clone runs on its own.
 */
#include "clips/ParticleObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/SettingsGroup.h"
#include "support/AnimFixture.h"

namespace tarn::misc::anim {
namespace {

class ParticleObjectTest : public test::AnimFixture {
 protected:
  ParticleObjectTest() {
    auto sparks = std::make_shared<core::CSettingsGroup>(L"particle");
    sparks->AddValue(L"id", L"sparks");
    sparks->AddValue(L"emiter_size", L"20 10");
    sparks->AddValue(L"emission", L"100");
    sparks->AddValue(L"life_time_min", L"1000");
    sparks->AddValue(L"life_time_max", L"1000");
    sparks->AddValue(L"flags", L"2048");  // continuous
    sparks->AddValue(L"max_life_particles", L"500");
    auto folder = std::make_shared<core::CSettingsGroup>(L"folder");
    folder->AddChild(sparks);
    templates.AddChild(folder);
    CParticleObject::SetTemplates(&templates);
  }
  // Clears the static pointer before the templates member it points to is destroyed.
  ~ParticleObjectTest() override { CParticleObject::SetTemplates(nullptr); }

  void Run(CParticleObject& object, int frames) {
    for (int i = 0; i < frames; ++i) {
      Frame(20);
      object.Update();
      object.UpdateState();
    }
  }

  core::CSettingsGroup templates{L"Particles"};
};

TEST_F(ParticleObjectTest, SmallEmittersCountAsFiftyAndThePolygonScalesTheEmission) {
  CParticleObject object("sparks");
  // The 20 by 10 emitter is smaller than 50, so the default polygon is 50 by 50, centred on the
  // origin.
  EXPECT_EQ(object.GetPoly(), Poly4FromRect(FloatRect(-25, -25, 50, 50)));
  const float base = object.GetSystem().GetEmission();
  // Doubling the width from 50 to 100 doubles the emission and the emitter width, 20 to 40; the
  // height stays 50, so the emitter keeps a height of 10.
  object.SetPoly(Poly4FromRect(FloatRect(-50, -25, 100, 50)));
  EXPECT_FLOAT_EQ(object.GetSystem().GetEmission(), 2 * base);
  EXPECT_EQ(object.GetSystem().GetEmiterSize(), FloatVector(40, 10));
  object.SetScaleParticles(true);  // a fixed emitter stretches its particles instead
  EXPECT_FLOAT_EQ(object.GetSystem().GetEmission(), 2 * base);
  // With the emitter no longer fixed, emission and emitter size return to the template's values.
  object.SetFixEmitter(false);
  EXPECT_FLOAT_EQ(object.GetSystem().GetEmission(), base);
  EXPECT_EQ(object.GetSystem().GetEmiterSize(), FloatVector(20, 10));
  object.ResetPoly();
  EXPECT_EQ(object.GetPoly(), Poly4FromRect(FloatRect(-25, -25, 50, 50)));
  // An unknown template keeps its id but gives a system with no emission.
  CParticleObject none("unknown");
  EXPECT_EQ(none.GetParticleId(), "unknown");
  EXPECT_EQ(none.GetSystem().GetEmission(), 0.0f);
}

TEST_F(ParticleObjectTest, AnObjectMadeWithoutTemplateReportsNoMissingTexture) {
  // Sends log output to standard error so the capture below can search it.
  setenv("TARN_LOG_STDERR", "1", 1);
  testing::internal::CaptureStderr();
  {
    // Scoped so the object is also destroyed while stderr is being captured.
    CParticleObject empty("");
    EXPECT_EQ(empty.GetSystem().GetEmission(), 0.0f);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("Error setting texture"), std::string::npos);
}

TEST_F(ParticleObjectTest, CustomFlagKeysStartAndStopTheSystem) {
  CParticleObject object("sparks");
  CClipObjectState state;
  state.Poly = object.GetPoly();  // keys carry the polygon, which sets the emission
  object.InsertKeyState(0, false, state, false);
  state.CustomFlags = CParticleObject::CustomFlagStart;
  object.InsertKeyState(1000, false, state, false);
  state.CustomFlags = CParticleObject::CustomFlagStop;
  object.InsertKeyState(2000, false, state, false);
  object.Play();
  EXPECT_TRUE(object.GetSystem().IsPaused());  // waits for its start key
  // 40 frames of 20 ms reach 800 ms, still before the start key at 1000.
  Run(object, 40);
  EXPECT_TRUE(object.GetSystem().IsPaused());
  EXPECT_EQ(object.GetSystem().GetLifeParticlesCount(), 0);
  // 1200 ms.
  Run(object, 20);  // past 1000 ms
  EXPECT_FALSE(object.GetSystem().IsPaused());
  EXPECT_GT(object.GetSystem().GetLifeParticlesCount(), 0);
  // 2300 ms, past the stop key; the live count is back to 0.
  Run(object, 55);  // past 2000 ms
  EXPECT_TRUE(object.GetSystem().IsPaused());
  EXPECT_EQ(object.GetSystem().GetLifeParticlesCount(), 0);
  object.Stop();
  object.SetCustomFlags(0);  // while stopped the system only resumes
  EXPECT_FALSE(object.GetSystem().IsPaused());
}

TEST_F(ParticleObjectTest, ObjectsWithoutStartKeysRunAtOnceAndClonesRunOnTheirOwn) {
  CParticleObject object("sparks");
  // With 500 ms of advance time, Play already produces live particles.
  object.SetAdvanceTime(500);
  object.Play();
  EXPECT_FALSE(object.GetSystem().IsPaused());
  EXPECT_GT(object.GetSystem().GetLifeParticlesCount(), 0);  // pre-warmed
  std::unique_ptr<CClipObject> clone(object.Clone());
  // Resetting the source's system leaves the clone's particles, so the two systems are separate.
  object.GetSystem().Reset();
  EXPECT_GT(static_cast<CParticleObject&>(*clone).GetSystem().GetLifeParticlesCount(), 0);
  object.SetAdditiveBlend(true);
  EXPECT_TRUE(object.IsAdditiveBlend());
  // The blend is set after cloning, so only the source has it.
  EXPECT_FALSE(clone->IsAdditiveBlend());
}

}  // namespace
}  // namespace tarn::misc::anim
