// Particle systems: the shared generator, emission rules, motion and the store's limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/Settings.h"
#include "core/TimeManager.h"
#include "core/Timer.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/ParticleSystem.h"
#include "graphics/Renderer.h"
#include "graphics/Surface.h"
#include "support/FakeHost.h"
#include "support/RecordingDevice.h"

namespace tarn::graphics {
namespace {

constexpr float kPi = 3.14159265f;

class ParticleSystemTest : public testing::Test {
 protected:
  // A system loaded from the attributes of one "particle" element.
  std::unique_ptr<CParticleSystem> Make(const std::string& attributes) {
    auto system = std::make_unique<CParticleSystem>(
        manager.AttachTimer(L"p" + std::to_wstring(++timers), nullptr));
    Load(*system, attributes);
    return system;
  }
  void Load(CParticleSystem& system, const std::string& attributes) {
    core::CSettings tree;
    const std::string xml = "<?xml version=\"1.0\"?><particle " + attributes + "/>";
    ASSERT_TRUE(tree.ParseXml(xml.data(), xml.size()));
    system.Load(tree.GetChild(L"particle"));
  }

  core::CTimeManager manager;
  int timers = 0;
};

// A point emitter whose particles live 10 s and fly at 100 px/s toward +x, unless the given
// attributes (which come first and so win) say otherwise.
std::string Point(const std::string& attributes) {
  return attributes +
         " emiter_type='2' life_time_min='10000' life_time_max='10000' start_speed_min='100' "
         "start_speed_max='100' direction='1.5707964' max_life_particles='100'";
}

TEST(ParticleRandomTest, FirstDrawsOfTheSharedSequence) {
  CParticleRandom random;
  EXPECT_FLOAT_EQ(random.Draw(), 1.0f / 32767);
  EXPECT_FLOAT_EQ(random.Draw(), 30171.0f / 32767);
  EXPECT_FLOAT_EQ(random.Draw(), 9477.0f / 32767);
  EXPECT_FLOAT_EQ(CParticleRandom().Random(10.0f, 20.0f), 10.0f + 10.0f / 32767);
}

TEST_F(ParticleSystemTest, MotionUnderGravityFollowsTheStepwiseClosedForm) {
  auto s = Make(Point("flags='4096' emission='1' grav_min='200' grav_max='200' pos='10 20'"));
  s->Step(0.0f);
  ASSERT_EQ(s->GetLifeParticlesCount(), 1);
  for (int n = 1; n <= 10; ++n) {
    s->Step(100.0f);
    const CParticleSystem::Particle& p = s->GetParticles()[0];
    // Velocity gains g dt per step before the position moves by it.
    EXPECT_NEAR(p.position.X, 10.0f + 10.0f * n, 1e-3f) << n;
    EXPECT_NEAR(p.position.Y, 20.0f + 200.0f * 0.01f * n * (n + 1) / 2, 1e-3f) << n;
    EXPECT_NEAR(p.velocity.Y, 20.0f * n, 1e-3f) << n;
  }
}

TEST_F(ParticleSystemTest, EmissionRules) {
  {  // One shot: everything on the first update, dead once they are gone.
    auto s = Make(Point("flags='4096' emission='10' life_time_min='50' life_time_max='50'"));
    s->Step(10.0f);
    EXPECT_EQ(s->GetLifeParticlesCount(), 10);
    s->Step(10.0f);
    EXPECT_EQ(s->GetLifeParticlesCount(), 10);
    EXPECT_FALSE(s->IsDead());
    s->Step(100.0f);
    EXPECT_EQ(s->GetLifeParticlesCount(), 0);
    EXPECT_TRUE(s->IsDead());
  }
  {  // 50 per second in 10 ms frames: one particle every other frame.
    auto s = Make(Point("flags='2048' emission='50'"));
    std::string counts;
    for (int frame = 0; frame < 6; ++frame) {
      s->Step(10.0f);
      counts += std::to_string(s->GetLifeParticlesCount());
    }
    EXPECT_EQ(counts, "011223");
    EXPECT_FALSE(s->IsDead());
  }
  {  // Without max_life_particles there is no room for any particle.
    auto s = Make("emiter_type='2' life_time_max='1000' flags='2048' emission='100'");
    s->Step(1000.0f);
    EXPECT_EQ(s->GetLifeParticlesCount(), 0);
  }
  {  // A limited system emits during its life time only.
    auto s = Make(Point("system_life_time='1000' emission='10'"));
    // Each step ages first: the tenth 100 ms step finds the life time spent.
    for (int step = 0; step < 10; ++step) s->Step(100.0f);
    EXPECT_EQ(s->GetLifeParticlesCount(), 9);
    s->Step(100.0f);
    EXPECT_EQ(s->GetLifeParticlesCount(), 9);
  }
  {  // Stopped emission drops the stopped time instead of releasing it later.
    auto s = Make(Point("flags='34816' emission='100'"));
    s->Step(500.0f);
    s->SetFlags(CParticleSystem::IsContinuous);
    s->Step(10.0f);
    EXPECT_EQ(s->GetLifeParticlesCount(), 1);
  }
}

TEST_F(ParticleSystemTest, FollowingMovementTurnsTheEmissionAwayFromIt) {
  auto s = Make(Point("flags='10240' emission='100' direction='0'"));
  s->SetLocation(0.0f, 0.0f);
  s->SetLocation(100.0f, 0.0f);
  s->Step(10.0f);
  ASSERT_EQ(s->GetLifeParticlesCount(), 1);
  const CParticleSystem::Particle& p = s->GetParticles()[0];
  EXPECT_NEAR(p.velocity.X, -100.0f, 0.01f);
  EXPECT_NEAR(p.velocity.Y, 0.0f, 0.01f);
  // The first particle of the batch sits at the new location.
  EXPECT_NEAR(p.position.X, 100.0f, 0.01f);
}

TEST_F(ParticleSystemTest, ABatchSpreadsOverTheLastMoveOnly) {
  // Ten particles every 10 ms from a point that stands still once it has moved.
  auto s = Make(Point("flags='2048' emission='1000' max_life_particles='100'"));
  s->SetLocation(0.0f, 0.0f);
  s->SetLocation(100.0f, 0.0f);
  s->Step(10.0f);
  ASSERT_EQ(s->GetLifeParticlesCount(), 10);
  EXPECT_NEAR(s->GetParticles()[9].startPosition.X, 10.0f, 0.01f) << "spread back toward the old place";
  s->Step(10.0f);
  s->Step(10.0f);
  ASSERT_EQ(s->GetLifeParticlesCount(), 30);
  for (int i = 10; i < 30; ++i) {
    EXPECT_NEAR(s->GetParticles()[static_cast<std::size_t>(i)].startPosition.X, 100.0f, 0.01f) << i;
  }
}

TEST_F(ParticleSystemTest, APausedSystemDoesNotStepByItsTimersLastDelta) {
  auto s = Make(Point("flags='2048' emission='1000'"));
  core::CTimer* timer = manager.GetTimer(L"p" + std::to_wstring(timers));
  timer->Update(16.0f);
  s->Update();
  ASSERT_GT(s->GetLifeParticlesCount(), 0);
  // Stopped between its timer's update and its own, as a script may stop it.
  s->Reset();
  timer->Pause(true);
  s->Update();
  EXPECT_EQ(s->GetLifeParticlesCount(), 0);
}

TEST_F(ParticleSystemTest, TinyParticlesGetNoWindOrGravityWhenDividedBySize) {
  // IsOneShot | IsGravityBySize | IsGravityDivBySize | IsWind | IsWindBySize | IsWindDivBySize
  const int flags = 0x1000 | 0x40000 | 0x80000 | 0x100000 | 0x200000 | 0x400000;
  auto s = Make(Point("flags='" + std::to_string(flags) +
                      "' emission='1' start_speed_max='0' start_speed_min='0' grav_min='100' "
                      "grav_max='100' wind_min='100' wind_max='100' size='0.00001 0.00001 0.00001'"));
  s->Step(0.0f);
  s->Step(100.0f);
  const CParticleSystem::Particle& p = s->GetParticles()[0];
  EXPECT_EQ(p.velocity, misc::Vector<float>(0.0f, 0.0f));
  EXPECT_TRUE(std::isfinite(p.position.X) && std::isfinite(p.position.Y));
}

TEST_F(ParticleSystemTest, AdvanceRunsWholeStepsThenTheRest) {
  auto s = Make(Point("flags='2048' emission='10'"));
  s->GetTimer()->SetTime(1000.0f);
  s->Advance(250.0f, 100.0f);
  // Steps of 100, 100 and 50 ms: one particle born in each of the first two.
  ASSERT_EQ(s->GetLifeParticlesCount(), 2);
  EXPECT_FLOAT_EQ(s->GetParticles()[0].age, 150.0f);
  EXPECT_FLOAT_EQ(s->GetParticles()[1].age, 50.0f);
  EXPECT_FLOAT_EQ(s->GetTimer()->GetTime(), 1250.0f);
  s->Advance(1000.0f, 1e-30f);  // a step that cannot move time on ends at once
  s->Advance(-1.0f, 10.0f);
  EXPECT_FLOAT_EQ(s->GetTimer()->GetTime(), 2250.0f);
}

TEST_F(ParticleSystemTest, StoreLimitsAndDegenerateLives) {
  auto s = Make(Point("flags='2048' emission='1000' life_time_min='0' life_time_max='0' "
                      "max_life_particles='50'"));
  s->Step(100.0f);
  for (int i = 0; i < s->GetLifeParticlesCount(); ++i) {
    const CParticleSystem::Particle& p = s->GetParticles()[size_t(i)];
    EXPECT_EQ(p.sizeSpeed1, 0.0f);
    EXPECT_EQ(p.spinSpeed2, 0.0f);
    EXPECT_EQ(p.colorSpeed1.A, 0.0f);
    EXPECT_EQ(p.colorSpeed2.R, 0.0f);
  }

  auto big = Make(Point("flags='2048' emission='100'"));
  big->Step(1000.0f);
  ASSERT_EQ(big->GetLifeParticlesCount(), 100);
  // Reloading into a smaller store never leaves live particles past its end.
  Load(*big, Point("flags='2048' emission='10' max_life_particles='5'"));
  EXPECT_EQ(big->GetMaxParticles(), 5);
  EXPECT_EQ(big->GetLifeParticlesCount(), 5);
  big->Step(10.0f);
  EXPECT_LE(big->GetLifeParticlesCount(), 5);

  auto huge = Make(Point("flags='2048' emission='1e30' max_life_particles='2000000000'"));
  EXPECT_EQ(huge->GetMaxParticles(), CParticleSystem::MaxStoreSize);
  auto growing = Make(Point("flags='2048' emission='10' max_life_particles='2000000000'"));
  growing->SetEmission(1e30f);
  EXPECT_EQ(growing->GetMaxParticles(), CParticleSystem::MaxStoreSize);
  growing->SetEmission(std::nanf(""));
  EXPECT_EQ(growing->GetEmission(), 0.0f);
  growing->Step(10.0f);
  EXPECT_EQ(growing->GetLifeParticlesCount(), 0);
}

// In keys of several numbers, nan and inf count as what does not read: the scan stops there.
TEST_F(ParticleSystemTest, NonFiniteNumbersInListsAreNotTaken) {
  auto s = Make(Point("flags='2048' emission='100' size='nan 3 1' emiter_size='4 inf' pos='inf 7'"));
  EXPECT_EQ(s->GetEmiterSize().X, 4.0f);
  EXPECT_EQ(s->GetEmiterSize().Y, 0.0f);
  EXPECT_EQ(s->GetLocation().X, 0.0f);
  EXPECT_EQ(s->GetLocation().Y, 0.0f);
  s->Step(100.0f);
  ASSERT_GT(s->GetLifeParticlesCount(), 0);
  for (int i = 0; i < s->GetLifeParticlesCount(); ++i) {
    const CParticleSystem::Particle& p = s->GetParticles()[size_t(i)];
    EXPECT_TRUE(std::isfinite(p.size) && std::isfinite(p.position.X) && std::isfinite(p.position.Y));
  }
}

// A renderer drawing into a recording device, and a 16 x 16 texture "spark" that particle
// systems can name.
struct SparkScene {
  SparkScene() {
    renderer.GetBatch().SetDevice(&device);
    renderer.GetBatch().Reset();
    platform::video::IDirectDrawSurface7::Shape shape;
    shape.width = shape.height = 16;
    surface.SetDDSurface(new IDirectDrawSurface7(nullptr, shape));
    CAnimatedTexture spark;
    spark.GetFrames().push_back({CTexture(&surface), 0.0f});
    resources.AddTexture(L"spark", std::move(spark));
  }
  ~SparkScene() { renderer.GetBatch().SetDevice(nullptr); }

  test::FakeHost host;
  test::RecordingDevice device;
  CRenderer renderer{host};
  test::FakeResources resources;
  CSurface surface{16, 16, PF_A8R8G8B8, 0};
};

TEST_F(ParticleSystemTest, DrawsAdditiveQuadsOfTheFrameSizeInClampedColours) {
  SparkScene scene;
  CRenderer& renderer = scene.renderer;
  test::RecordingDevice& device = scene.device;

  auto s = Make(Point("flags='" + std::to_string(0x1000 | 0x200) +
                      "' emission='2' start_speed_max='0' start_speed_min='0' pos='100 50' "
                      "size='1 1 1' start_color='#255 300 -5 7' mid_color='#255 300 -5 7' "
                      "end_color='#255 300 -5 7' tex_id='spark'"));
  s->Step(0.0f);
  ASSERT_EQ(s->GetLifeParticlesCount(), 2);
  device.calls.clear();
  s->Render(renderer);
  renderer.FlushBatch();
  const auto& calls = device.calls;
  const auto draw = std::find(calls.begin(), calls.end(), "DRAW 4 452 12");
  ASSERT_NE(draw, calls.end());
  EXPECT_NE(std::find(calls.begin(), draw, "RS 20=2"), draw);  // additive before drawing
  const StandardVertex& v = device.draws.back()[0];
  EXPECT_FLOAT_EQ(v.x, 91.5f);
  EXPECT_FLOAT_EQ(v.y, 41.5f);
  EXPECT_EQ(v.diffuse, 0xFFFF0007u);
  EXPECT_EQ(renderer.GetBlendMode(), BlendNormal);  // the state is restored
}

TEST_F(ParticleSystemTest, TurnedParticlesAndTheEmitterAreDrawnWithinTheCallersTransform) {
  SparkScene scene;
  CRenderer& renderer = scene.renderer;
  test::RecordingDevice& device = scene.device;

  const int flags = CParticleSystem::IsOneShot | CParticleSystem::IsShowEmiter;
  auto s = Make(Point("flags='" + std::to_string(flags) +
                      "' emission='1' start_speed_max='0' start_speed_min='0' pos='100 50' "
                      "emiter_size='40 20' size='1 1 1' spin='0.5 0.5 0.5' start_color='#255 255 255 255' "
                      "mid_color='#255 255 255 255' end_color='#255 255 255 255' tex_id='spark'"));
  s->Step(0.0f);
  ASSERT_EQ(s->GetLifeParticlesCount(), 1);
  const misc::Matrix<float> outer = misc::MatrixTranslation(1000.0f, 0.0f);
  renderer.ApplyMatrix(outer);
  s->Render(renderer);
  renderer.FlushBatch();
  ASSERT_EQ(device.draws.size(), 2u);  // the particle, then the emitter's outline
  misc::FloatVector corner(92.0f, 42.0f);
  corner *= misc::MatrixTranslation(-100.0f, -50.0f) * misc::MatrixRotation(0.5f) *
            misc::MatrixTranslation(100.0f, 50.0f) * outer;
  EXPECT_FLOAT_EQ(device.draws[0][0].x, corner.X - 0.5f);
  EXPECT_FLOAT_EQ(device.draws[0][0].y, corner.Y - 0.5f);
  const StandardVertex& line = device.draws[1][0];
  EXPECT_FLOAT_EQ(line.x, 1079.5f);
  EXPECT_FLOAT_EQ(line.y, 39.5f);
  EXPECT_TRUE(renderer.GetMatrix() == outer);
}

}  // namespace
}  // namespace tarn::graphics
