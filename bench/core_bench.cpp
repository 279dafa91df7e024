// Cost of the frame itself: an empty scene, and 1,000 objects with a trivial updating component.
#include <benchmark/benchmark.h>

#include "platform/core/component.h"
#include "platform/core/runtime.h"

namespace {
using namespace engine;

class Spinner : public Component {
  public:
    float angle = 0;
    void onUpdate() override { angle += runtime().time().deltaTime; }
};

void BM_EmptyFrame(benchmark::State& state) {
    Runtime rt;
    for (auto _ : state) rt.frame(1.0f / 60.0f);
}
BENCHMARK(BM_EmptyFrame);

void BM_FrameWith1000Updaters(benchmark::State& state) {
    Runtime rt;
    for (int i = 0; i < 1000; ++i) rt.createObject("o" + std::to_string(i)).addComponent<Spinner>();
    rt.frame(1.0f / 60.0f);
    for (auto _ : state) rt.frame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameWith1000Updaters);
}  // namespace
