// Shared by the instancer tests: a fresh scene with one sprinxInstancer1 shape, cache files
// written through the library, and the published instance data read back.
#ifndef SPRINX_TEST_INSTANCER_UTIL_H
#define SPRINX_TEST_INSTANCER_UTIL_H

#include "Sprinx.h"
#include "SprinxTestHost.h"
#include "TestUtil.h"
#include "sprinxInstancer.h"

#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnPlugin.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace insttest {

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
                if (column.type == Sprinx::INT || column.type == Sprinx::INDEXEDSTR)
                    p->mutableValuesOf<int>(attribute, k)[c] = static_cast<int>(column.value(k, c));
                else
                    p->mutableValuesOf<float>(attribute, k)[c] = column.value(k, c);
            }
    }
    Sprinx::write(path.c_str(), *p);
    p->release();
}

inline Column column(const std::string& name, Sprinx::ParticleAttributeType type, int count, float value)
{
    return {name, type, count, [value](int, int) { return value; }};
}

class InstancerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SprinxTestHost::reset();
        MObject pluginObject = SprinxTestHost::pluginObject();
        MFnPlugin plugin(pluginObject);
        ASSERT_TRUE(plugin.registerShape("sprinxInstancer", sprinxInstancer::id, sprinxInstancer::creator,
                                         sprinxInstancer::initialize, sprinxInstancerUI::creator));
        node = SprinxTestHost::createPluginNode("sprinxInstancer");
        ASSERT_NE(node, nullptr);
        shape = static_cast<sprinxInstancer*>(node->user);
    }
    void TearDown() override { SprinxTestHost::reset(); }

    void useCache(const std::string& sample, int format)
    {
        SprinxTestHost::setAttr("sprinxInstancer1.cacheDir", dir.path() + "/");
        SprinxTestHost::setAttr("sprinxInstancer1.cachePrefix", sample);
        SprinxTestHost::setAttr("sprinxInstancer1.cacheFormat", format);
    }
    void set(const std::string& attribute, double value)
    {
        SprinxTestHost::setAttr("sprinxInstancer1." + attribute, value);
    }
    double get(const std::string& attribute) { return SprinxTestHost::getDouble("sprinxInstancer1." + attribute); }
    bool dirty(const std::string& attribute) { return SprinxTestHost::isDirty("sprinxInstancer1." + attribute); }
    MStatus compute(const std::string& attribute = "updateCache")
    {
        MDataBlock block = standin::Access::dataBlock(node);
        return shape->compute(SprinxTestHost::plug("sprinxInstancer1." + attribute), block);
    }
    sprinxInstReaderCache& update() { return *shape->updateParticleCache(); }

    // Pulls instanceData as the particle instancer would and gives its function set.
    // Maya's draw pulls updateCache first; only time marks instanceData itself dirty.
    MFnArrayAttrsData instanceData()
    {
        update();
        MObject data;
        SprinxTestHost::plug("sprinxInstancer1.instanceData").getValue(data);
        return MFnArrayAttrsData(data);
    }
    std::vector<MVector> vectors(const char* name)
    {
        MFnArrayAttrsData::Type type;
        MFnArrayAttrsData fn = instanceData();
        if (!fn.checkArrayExist(name, type)) return {};
        return standin::Access::values(fn.getVectorData(name));
    }
    std::vector<double> doubles(const char* name)
    {
        MFnArrayAttrsData::Type type;
        MFnArrayAttrsData fn = instanceData();
        if (!fn.checkArrayExist(name, type)) return {};
        return standin::Access::values(fn.getDoubleData(name));
    }

    testutil::TempDir dir;
    standin::Node* node = nullptr;
    sprinxInstancer* shape = nullptr;
};

} // namespace insttest

#endif
