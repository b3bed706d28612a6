// Shared by the emitter tests: a fresh scene holding sprinxEmitter1, cache frames written
// through the library into a temporary directory, and direct calls of the evaluation.
#ifndef SPRINX_EMITTER_TEST_UTIL_H
#define SPRINX_EMITTER_TEST_UTIL_H

#include "Sprinx.h"
#include "SprinxTestHost.h"
#include "ShapeTestUtil.h"
#include "TestUtil.h"
#include "sprinxEmitter.h"

#include <maya/MDataBlock.h>
#include <maya/MFnPlugin.h>
#include <maya/MVector.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace emittertest {

typedef SprinxTestHost::MessageKind Kind;
typedef standin::ParticleArrays::Kind ArrayKind;

struct FileParticle
{
    int id;
    MVector position;
    MVector velocity;
};

using plugintest::Column;

// Writes a cache through the library: an id column (unless idName is empty), position,
// velocity (unless withVelocity is false) and the extra columns.
inline void writeFrame(const std::string& path, const std::vector<FileParticle>& particles,
                       const std::vector<Column>& extra = {}, const std::string& idName = "id",
                       bool withVelocity = true)
{
    const int n = static_cast<int>(particles.size());
    Sprinx::ParticlesDataMutable* p = Sprinx::create();
    p->addParticles(n);
    if (!idName.empty()) {
        Sprinx::ParticleAttribute id = p->addAttribute(idName.c_str(), Sprinx::INT, 1);
        for (int k = 0; k < n; ++k) p->mutableValuesOf<int>(id, k)[0] = particles[k].id;
    }
    Sprinx::ParticleAttribute position = p->addAttribute("position", Sprinx::VECTOR, 3);
    for (int k = 0; k < n; ++k)
        for (int c = 0; c < 3; ++c)
            p->mutableValuesOf<float>(position, k)[c] = static_cast<float>(particles[k].position[c]);
    if (withVelocity) {
        Sprinx::ParticleAttribute velocity = p->addAttribute("velocity", Sprinx::VECTOR, 3);
        for (int k = 0; k < n; ++k)
            for (int c = 0; c < 3; ++c)
                p->mutableValuesOf<float>(velocity, k)[c] = static_cast<float>(particles[k].velocity[c]);
    }
    plugintest::addColumns(*p, n, extra);
    Sprinx::write(path.c_str(), *p);
    p->release();
}

// The particles of a frame: ids as given, positions and velocities made from the id.
inline std::vector<FileParticle> particlesWithIds(const std::vector<int>& ids, double frame = 0)
{
    std::vector<FileParticle> out;
    for (int id : ids)
        out.push_back({id, MVector(id + frame, 2.0 * id, -0.5 * id), MVector(0.25 * id, -1.0, 24.0 + id)});
    return out;
}

inline void expectNear(const MVector& actual, const MVector& expected, double tolerance = 1e-5)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class EmitterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SprinxTestHost::reset();
        MObject pluginObject = SprinxTestHost::pluginObject();
        MFnPlugin plugin(pluginObject, "tests", "1.0", "Any");
        ASSERT_TRUE(plugin.registerNode("sprinxEmitter", sprinxEmitter::id, sprinxEmitter::creator,
                                        sprinxEmitter::initialize, MPxNode::kEmitterNode));
        emitter = SprinxTestHost::createPluginNode("sprinxEmitter");
        ASSERT_NE(emitter, nullptr);
    }
    void TearDown() override { SprinxTestHost::reset(); }

    std::string cacheDir() const { return dir.path() + "/"; }
    // pdc frames are numbered frame times 250.
    std::string pdcFrame(int frame) const { return cacheDir() + "frames." + std::to_string(250 * frame) + ".pdc"; }
    std::string paddedFrame(int frame, const std::string& extension) const
    {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%04d", frame);
        return cacheDir() + "frames." + digits + "." + extension;
    }

    // A particle object of n particles wired to the emitter, with these sprinxID values.
    standin::ParticleArrays* connectParticles(unsigned int n, const std::vector<double>& ids = {})
    {
        SprinxTestHost::createParticle("particle1", n);
        EXPECT_TRUE(SprinxTestHost::connectEmitter("sprinxEmitter1", "particleShape1"));
        standin::ParticleArrays* p = SprinxTestHost::particles("particleShape1");
        if (!ids.empty()) p->doubles("sprinxID") = ids;
        return p;
    }

    // The sequence: directory, sample name and format index.
    void useCache(const std::string& sample = "frames.0001.pdc", short format = 4)
    {
        SprinxTestHost::setAttr("sprinxEmitter1.cacheDir", cacheDir());
        SprinxTestHost::setAttr("sprinxEmitter1.cachePrefix", sample);
        SprinxTestHost::setAttr("sprinxEmitter1.cacheFormat", static_cast<double>(format));
    }

    // Runs the evaluation of output[index] as the graph does, and returns its status.
    MStatus computeOutput(unsigned int index = 0)
    {
        MPlug plug = standin::makePlug(emitter, standin::attributeOf(MPxEmitterNode::mOutput), static_cast<int>(index));
        MDataBlock block = standin::Access::dataBlock(emitter);
        return emitter->user->compute(plug, block);
    }

    bool outputDirty(unsigned int index = 0)
    {
        return standin::slot(emitter, standin::attributeOf(MPxEmitterNode::mOutput), static_cast<int>(index)).dirty;
    }
    void markOutputClean(unsigned int index = 0)
    {
        standin::slot(emitter, standin::attributeOf(MPxEmitterNode::mOutput), static_cast<int>(index)).dirty = false;
    }

    static std::vector<double> ids(standin::ParticleArrays* p) { return p->doubles("sprinxID"); }

    // The elements of one of the emitter's string arrays, in index order.
    std::vector<std::string> elements(const char* attribute)
    {
        std::vector<std::string> out;
        MPlug array = SprinxTestHost::plug(std::string("sprinxEmitter1.") + attribute);
        for (unsigned int i = 0; i < array.numElements(); ++i) out.push_back(array[i].asString().asChar());
        return out;
    }

    standin::Node* emitter = nullptr;
    testutil::TempDir dir;
};

} // namespace emittertest

#endif
