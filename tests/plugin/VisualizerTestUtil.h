// Shared by the visualizer tests: a fresh scene with one sprinxVisualizer1 shape, and cache
// files written through the library.
#ifndef SPRINX_VISUALIZER_TEST_UTIL_H
#define SPRINX_VISUALIZER_TEST_UTIL_H

#include "Sprinx.h"
#include "SprinxTestHost.h"
#include "TestUtil.h"
#include "sprinxVisualizer.h"

#include <maya/MFnPlugin.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace viztest {

typedef SprinxTestHost::MessageKind Kind;

struct Column
{
    std::string name;
    Sprinx::ParticleAttributeType type;
    int count;
    std::function<float(int k, int c)> value;  // component c of particle k
};

inline void writeCache(const std::string& path, int n, const std::vector<Column>& columns)
{
    Sprinx::ParticlesDataMutable* p = Sprinx::create();
    p->addParticles(n);
    for (const Column& column : columns) {
        Sprinx::ParticleAttribute attribute = p->addAttribute(column.name.c_str(), column.type, column.count);
        for (int k = 0; k < n; ++k)
            for (int c = 0; c < column.count; ++c) {
                if (column.type == Sprinx::INT)
                    p->mutableValuesOf<int>(attribute, k)[c] = static_cast<int>(column.value(k, c));
                else
                    p->mutableValuesOf<float>(attribute, k)[c] = column.value(k, c);
            }
    }
    Sprinx::write(path.c_str(), *p);
    p->release();
}

inline Column positions(std::function<float(int k, int c)> value)
{
    return {"position", Sprinx::VECTOR, 3, value};
}

class VisualizerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SprinxTestHost::reset();
        MObject pluginObject = SprinxTestHost::pluginObject();
        MFnPlugin plugin(pluginObject);
        ASSERT_TRUE(plugin.registerShape("sprinxVisualizer", sprinxVisualizer::id, sprinxVisualizer::creator,
                                         sprinxVisualizer::initialize, sprinxVisualizerUI::creator));
        node = SprinxTestHost::createPluginNode("sprinxVisualizer");
        ASSERT_NE(node, nullptr);
        shape = static_cast<sprinxVisualizer*>(node->user);
    }
    void TearDown() override { SprinxTestHost::reset(); }

    // Points the shape at dir/<sample> in the given format.
    void useCache(const std::string& sample, int format)
    {
        SprinxTestHost::setAttr("sprinxVisualizer1.cacheDir", dir.path() + "/");
        SprinxTestHost::setAttr("sprinxVisualizer1.cachePrefix", sample);
        SprinxTestHost::setAttr("sprinxVisualizer1.cacheFormat", format);
    }
    void set(const std::string& attribute, double value)
    {
        SprinxTestHost::setAttr("sprinxVisualizer1." + attribute, value);
    }
    double get(const std::string& attribute) { return SprinxTestHost::getDouble("sprinxVisualizer1." + attribute); }
    // Runs compute on a plug directly, for its status.
    MStatus compute(const std::string& attribute = "updateCache")
    {
        MDataBlock block = standin::Access::dataBlock(node);
        return shape->compute(SprinxTestHost::plug("sprinxVisualizer1." + attribute), block);
    }
    // What the draw class gets: the record after an update.
    sprinxVizReaderCache& update() { return *shape->updateParticleCache(); }

    testutil::TempDir dir;
    standin::Node* node = nullptr;
    sprinxVisualizer* shape = nullptr;
};

} // namespace viztest

#endif
