// Shared by the visualizer tests: a fresh scene with one sprinxVisualizer1 shape, and cache
// files written through the library.
#ifndef SPRINX_VISUALIZER_TEST_UTIL_H
#define SPRINX_VISUALIZER_TEST_UTIL_H

#include "ShapeTestUtil.h"
#include "sprinxVisualizer.h"

#include <functional>

namespace viztest {

typedef SprinxTestHost::MessageKind Kind;

using plugintest::Column;
using plugintest::writeCache;

inline Column positions(std::function<float(int k, int c)> value) { return {"position", Sprinx::VECTOR, 3, value}; }

class VisualizerTest : public plugintest::ShapeTest<sprinxVisualizer, sprinxVisualizerUI>
{
protected:
    VisualizerTest() : ShapeTest("sprinxVisualizer") {}
};

} // namespace viztest

#endif
