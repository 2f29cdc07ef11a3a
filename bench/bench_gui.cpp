// Routes mouse moves through a screen-sized widget tree (a window with 20 panels of 25
// controls each, some subscribed to moves) and updates the whole tree once per frame;
// compares the routed hit pass with a plain hand-written hit walk over the same tree.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "gui/Widget.h"
#include "gui/Window.h"

namespace {

using namespace tarn;

class CControl : public gui::CWidget {
 public:
  explicit CControl(int mask) : CWidget(L"control", 0, mask) {}
  bool OnMouseMove(const misc::IntVector& p, int m, bool b) override {
    ++moves;
    return CWidget::OnMouseMove(p, m, b);
  }
  static inline long moves = 0;
};

boost::intrusive_ptr<gui::CWindow> MakeScreen() {
  boost::intrusive_ptr<gui::CWindow> window(new gui::CWindow);
  window->SetSize(1024, 768);
  for (int p = 0; p < 20; ++p) {
    boost::intrusive_ptr<CControl> panel(new CControl(0));
    panel->SetOffset(static_cast<float>(p % 5) * 200, static_cast<float>(p / 5) * 190);
    panel->SetSize(200, 190);
    for (int c = 0; c < 25; ++c) {
      boost::intrusive_ptr<CControl> control(
          new CControl(c % 5 == 0 ? gui::CWidget::BroadcastOnMouseMove : 0));
      control->SetOffset(static_cast<float>(c % 5) * 40, static_cast<float>(c / 5) * 38);
      control->SetSize(40, 38);
      panel->AddWidget(control);
    }
    window->AddWidget(panel);
  }
  return window;
}

// The least time of rounds runs of body, in nanoseconds per call of one of calls.
template <class Body>
double Best(int rounds, int calls, Body body) {
  double best = 1e30;
  for (int r = 0; r < rounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) body(i);
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, ns / calls);
  }
  return best;
}

// The same walk without snapshots, subtree masks or coordinate conversion: a lower bound.
long PlainWalk(gui::CBaseWidget& widget, const misc::IntVector& p) {
  long visited = 0;
  for (auto it = widget.GetWidgets(); !it.IsEnd(); it.Next()) {
    gui::CWidget& child = *it.Get();
    ++visited;
    if (child.GetPoly().IsContains(misc::FloatVector(p))) visited += PlainWalk(child, p);
  }
  return visited;
}

}  // namespace

int main() {
  const auto screen = MakeScreen();
  const double hit = Best(5, 20000, [&](int i) {
    screen->OnMouseMove(misc::IntVector(i % 1000, (i * 7) % 760), 0, false);
  });
  const double broadcast = Best(5, 20000, [&](int i) {
    screen->OnMouseMove(misc::IntVector(i % 1000, (i * 7) % 760), 0, true);
  });
  long sink = 0;
  const double plain = Best(5, 20000, [&](int i) {
    sink += PlainWalk(*screen, misc::IntVector(i % 1000, (i * 7) % 760));
  });
  const double update = Best(5, 2000, [&](int) { screen->Update(); });
  std::printf("figure gui_mouse_move_hit_pass %.0f ns\n", hit);
  std::printf("figure gui_mouse_move_broadcast_pass %.0f ns\n", broadcast);
  std::printf("figure gui_plain_hit_walk %.0f ns\n", plain);
  std::printf("figure gui_update_520_widgets %.0f ns\n", update);
  std::printf("ratio gui_hit_pass_vs_plain_walk %.2f\n", hit / plain);
  return sink == 0 && CControl::moves == 0;
}
