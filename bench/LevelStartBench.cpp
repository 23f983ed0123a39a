// The work of a level start: generating a level's exercises and cutting them down to ten.

#include <benchmark/benchmark.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/RefVector.h"
#include "game/Som.h"
#include "game/SommenMaker.h"

namespace {

// The largest row (levels 9 to 12): 171 additions, of which 10 remain, shuffled.
void BM_LargestAdditionLevel(benchmark::State& state) {
    engine::LogSink previous = engine::setLogSink(nullptr);
    for (auto _ : state) {
        SommenMaker* maker = SommenMaker::create();
        engine::RefVector<Som> sommen = SommenMaker::maakSommen(1, 1, 19, 1, 19, 2, 19);
        sommen = maker->wisDubbele(sommen);
        sommen = maker->keepAantal(sommen, 10);
        sommen = maker->husselSommenArray(sommen);
        benchmark::DoNotOptimize(sommen.at(0));
        sommen.clear();
        engine::AutoreleasePool::getInstance().clear();
    }
    engine::setLogSink(previous);
}
BENCHMARK(BM_LargestAdditionLevel)->Unit(benchmark::kMicrosecond);

// A table level in table order (levels 45 to 48): ten multiplications, nothing removed.
void BM_MultiplicationLevel(benchmark::State& state) {
    engine::LogSink previous = engine::setLogSink(nullptr);
    for (auto _ : state) {
        SommenMaker* maker = SommenMaker::create();
        engine::RefVector<Som> sommen = SommenMaker::maakSommen(3, 1, 10, 7, 7, 7, 77);
        sommen = maker->wisDubbele(sommen);
        sommen = maker->keepAantal(sommen, 10);
        benchmark::DoNotOptimize(sommen.at(0));
        sommen.clear();
        engine::AutoreleasePool::getInstance().clear();
    }
    engine::setLogSink(previous);
}
BENCHMARK(BM_MultiplicationLevel)->Unit(benchmark::kMicrosecond);

} // namespace
