// Shared by the plug-in tests: cache files written through the library from columns of
// values, and a fresh scene holding one shape of the plug-in.
#ifndef SPRINX_SHAPE_TEST_UTIL_H
#define SPRINX_SHAPE_TEST_UTIL_H

#include "Sprinx.h"
#include "SprinxTestHost.h"
#include "TestUtil.h"

#include <maya/MDataBlock.h>
#include <maya/MFnPlugin.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace plugintest {

struct Column
{
    std::string name;
    Sprinx::ParticleAttributeType type;
    int count;
    std::function<float(int k, int c)> value; // component c of particle k
};

// Adds the columns to the n particles of p; integer types take the values as ints.
inline void addColumns(Sprinx::ParticlesDataMutable& p, int n, const std::vector<Column>& columns)
{
    for (const Column& column : columns) {
        Sprinx::ParticleAttribute attribute = p.addAttribute(column.name.c_str(), column.type, column.count);
        for (int k = 0; k < n; ++k)
            for (int c = 0; c < column.count; ++c) {
                if (column.type == Sprinx::INT || column.type == Sprinx::INDEXEDSTR)
                    p.mutableValuesOf<int>(attribute, k)[c] = static_cast<int>(column.value(k, c));
                else
                    p.mutableValuesOf<float>(attribute, k)[c] = column.value(k, c);
            }
    }
}

// A cache of n particles with the given columns.
inline void writeCache(const std::string& path, int n, const std::vector<Column>& columns)
{
    Sprinx::ParticlesDataMutable* p = Sprinx::create();
    p->addParticles(n);
    addColumns(*p, n, columns);
    Sprinx::write(path.c_str(), *p);
    p->release();
}

// A fresh scene with one shape, <type>1, registered with its draw class.
template <class Shape, class UI> class ShapeTest : public ::testing::Test
{
protected:
    explicit ShapeTest(const std::string& shapeType) : type(shapeType), name(shapeType + "1") {}

    void SetUp() override
    {
        SprinxTestHost::reset();
        MObject pluginObject = SprinxTestHost::pluginObject();
        MFnPlugin plugin(pluginObject);
        ASSERT_TRUE(plugin.registerShape(type.c_str(), Shape::id, Shape::creator, Shape::initialize, UI::creator));
        node = SprinxTestHost::createPluginNode(type);
        ASSERT_NE(node, nullptr);
        shape = static_cast<Shape*>(node->user);
    }
    void TearDown() override { SprinxTestHost::reset(); }

    // Points the shape at dir/<sample> in the given format.
    void useCache(const std::string& sample, int format)
    {
        SprinxTestHost::setAttr(name + ".cacheDir", dir.path() + "/");
        SprinxTestHost::setAttr(name + ".cachePrefix", sample);
        SprinxTestHost::setAttr(name + ".cacheFormat", format);
    }
    void set(const std::string& attribute, double value) { SprinxTestHost::setAttr(name + "." + attribute, value); }
    double get(const std::string& attribute) { return SprinxTestHost::getDouble(name + "." + attribute); }
    bool dirty(const std::string& attribute) { return SprinxTestHost::isDirty(name + "." + attribute); }
    // Runs compute on a plug directly, for its status.
    MStatus compute(const std::string& attribute = "updateCache")
    {
        MDataBlock block = standin::Access::dataBlock(node);
        return shape->compute(SprinxTestHost::plug(name + "." + attribute), block);
    }
    // What the draw class gets: the record after an update.
    auto& update() { return *shape->updateParticleCache(); }

    const std::string type;
    const std::string name;
    testutil::TempDir dir;
    standin::Node* node = nullptr;
    Shape* shape = nullptr;
};

} // namespace plugintest

#endif
