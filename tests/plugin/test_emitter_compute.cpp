// The emitter's evaluation: a particle object following cache frames by id (moved,
// deleted, emitted), sub-frame steps, jitter and the emitter's translation, the attribute
// lists and the MEL they queue, and the paths that leave the object alone.
#include "EmitterTestUtil.h"

#include "sprinx4MayaShared.h"

#include <maya/MFnArrayAttrsData.h>
#include <maya/MMatrix.h>

#include <cstring>

namespace {

using namespace emittertest;

int bitsOf(float f)
{
    int i;
    std::memcpy(&i, &f, sizeof i);
    return i;
}

TEST_F(EmitterTest, FollowsTheFileByIdInEveryFormat)
{
    struct Format
    {
        const char* extension;
        short index;
    };
    const Format formats[] = {{"pdc", 4}, {"bgeo", 0}, {"geo", 1}, {"pcd", 11}};
    for (const Format& f : formats) {
        SCOPED_TRACE(f.extension);
        SetUp();
        standin::ParticleArrays* p = connectParticles(3, {1, 2, 3});
        SprinxTestHost::setAttr("particleShape1.inheritFactor", 0.5);
        useCache(std::string("frames.0001.") + f.extension, f.index);
        const std::string path = f.index == 4 ? pdcFrame(2) : paddedFrame(2, f.extension);
        writeFrame(path, particlesWithIds({2, 5}, 2.0));
        p->vectors("position")[2] = MVector(7, 7, 7);
        p->doubles("lifespanPP") = {10, 20, 30};
        SprinxTestHost::setTime(2.0);

        ASSERT_TRUE(SprinxTestHost::evaluate("particleShape1.newParticles[0]"));
        EXPECT_FALSE(outputDirty());
        ASSERT_EQ(p->count(), 2u);
        // The particle with id 2 follows file particle 0, those with 1 and 3 are gone and
        // id 5 is new, its velocity scaled by the inherit factor.
        EXPECT_EQ(ids(p), (std::vector<double>{2, 5}));
        const std::vector<FileParticle> file = particlesWithIds({2, 5}, 2.0);
        expectNear(p->vectors("position")[0], file[0].position);
        expectNear(p->vectors("velocity")[0], file[0].velocity);
        expectNear(p->vectors("position")[1], file[1].position);
        expectNear(p->vectors("velocity")[1], file[1].velocity * 0.5);
        EXPECT_EQ(p->doubles("lifespanPP")[0], 20.0);
        EXPECT_EQ(p->emitCalls, 1u);
        EXPECT_EQ(p->setCountCalls, (std::vector<unsigned int>{1}));

        EXPECT_EQ(
            SprinxTestHost::messages(Kind::Info),
            (std::vector<std::string>{"sprinxEmitter->Loading: " + path, "SprinxEmitter->Emitting  1 new particles"}));
        EXPECT_TRUE(SprinxTestHost::messages(Kind::Warning).empty());
        EXPECT_TRUE(SprinxTestHost::messages(Kind::Error).empty());

        // The output element itself carries nothing.
        MObject data;
        ASSERT_TRUE(SprinxTestHost::plug("sprinxEmitter1.output[0]").getValue(data));
        MFnArrayAttrsData out(data);
        EXPECT_EQ(out.count(), 0u);
        TearDown();
    }
}

TEST_F(EmitterTest, FramesInSequenceMoveTheSameParticles)
{
    standin::ParticleArrays* p = connectParticles(0);
    useCache();
    for (int frame = 1; frame <= 4; ++frame) writeFrame(pdcFrame(frame), particlesWithIds({10, 11, 12}, frame));

    // At the start time (frame 1) nothing is read and nothing emitted.
    SprinxTestHost::setTime(1.0);
    EXPECT_TRUE(computeOutput());
    EXPECT_FALSE(outputDirty());
    EXPECT_EQ(p->count(), 0u);
    EXPECT_TRUE(SprinxTestHost::messages().empty());

    for (int frame = 2; frame <= 4; ++frame) {
        SCOPED_TRACE(frame);
        SprinxTestHost::clearMessages();
        SprinxTestHost::setTime(frame);
        EXPECT_TRUE(outputDirty());
        ASSERT_TRUE(SprinxTestHost::evaluate("particleShape1.newParticles[0]"));
        ASSERT_EQ(p->count(), 3u);
        EXPECT_EQ(ids(p), (std::vector<double>{10, 11, 12}));
        const std::vector<FileParticle> file = particlesWithIds({10, 11, 12}, frame);
        for (int k = 0; k < 3; ++k) expectNear(p->vectors("position")[k], file[k].position);
        EXPECT_TRUE(SprinxTestHost::hasMessage(Kind::Info, std::string("SprinxEmitter->Emitting  ") +
                                                               (frame == 2 ? "3" : "0") + " new particles"));
    }
    EXPECT_TRUE(p->setCountCalls.empty()); // nothing was ever deleted
}

TEST_F(EmitterTest, SubFrameTimesStepAlongTheVelocity)
{
    struct Case
    {
        double time;
        int frame;
        float delta;
    };
    const Case cases[] = {{10.4, 10, 0.4f}, {10.5, 11, -0.5f}, {10.0, 10, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        SetUp();
        standin::ParticleArrays* p = connectParticles(1, {4});
        useCache();
        writeFrame(pdcFrame(c.frame), particlesWithIds({4, 9}, c.frame));
        SprinxTestHost::setTime(c.time);
        ASSERT_TRUE(computeOutput());
        ASSERT_EQ(p->count(), 2u);
        const std::vector<FileParticle> file = particlesWithIds({4, 9}, c.frame);
        MVector v = file[0].velocity;
        expectNear(p->vectors("position")[0],
                   file[0].position + MVector(v.x / 24.0 * c.delta, v.y / 24.0 * c.delta, v.z / 24.0 * c.delta));
        // New particles take no step.
        expectNear(p->vectors("position")[1], file[1].position);
        TearDown();
    }
}

TEST_F(EmitterTest, IdsPickTheLastFileParticleAndTheFirstObjectParticle)
{
    // File ids 3, 7, 3; the object holds two particles with id 7 and one with id 3.
    standin::ParticleArrays* p = connectParticles(3, {7, 3, 7});
    useCache();
    std::vector<FileParticle> file = particlesWithIds({3, 7, 3});
    file[2].position = MVector(30, 31, 32);
    writeFrame(pdcFrame(2), file);
    SprinxTestHost::setTime(2.0);
    ASSERT_TRUE(computeOutput());
    ASSERT_EQ(p->count(), 2u);
    EXPECT_EQ(ids(p), (std::vector<double>{7, 3}));
    expectNear(p->vectors("position")[0], file[1].position);
    expectNear(p->vectors("position")[1], MVector(30, 31, 32));
    EXPECT_EQ(p->emitCalls, 1u); // with nothing to emit
    EXPECT_TRUE(SprinxTestHost::hasMessage(Kind::Info, "SprinxEmitter->Emitting  0 new particles"));
}

TEST_F(EmitterTest, IdsComeFromTheFourBytesOfTheIdAttribute)
{
    // Without any id attribute: one warning per file particle, indices as ids.
    standin::ParticleArrays* p = connectParticles(0);
    useCache();
    writeFrame(pdcFrame(2), particlesWithIds({0, 0, 0}), {}, "");
    SprinxTestHost::setTime(2.0);
    ASSERT_TRUE(computeOutput());
    EXPECT_EQ(ids(p), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(SprinxTestHost::messages(Kind::Warning),
              std::vector<std::string>(3, "Loaded Sprinx cache has a non-standard or non-existant id attribute, this "
                                          "may render things unstable"));

    // A pdc float id of 5.0 is taken bit for bit; an integer id written to pdc comes back.
    SetUp();
    p = connectParticles(0);
    useCache();
    writeFrame(pdcFrame(2), particlesWithIds({0}), {{"particleId", Sprinx::FLOAT, 1, [](int, int) { return 5.0f; }}},
               "");
    SprinxTestHost::setTime(2.0);
    ASSERT_TRUE(computeOutput());
    EXPECT_EQ(ids(p), (std::vector<double>{static_cast<double>(bitsOf(5.0f))}));

    SetUp();
    p = connectParticles(0);
    useCache();
    writeFrame(pdcFrame(2), particlesWithIds({-4, 123456789}), {}, "particleId");
    SprinxTestHost::setTime(2.0);
    ASSERT_TRUE(computeOutput());
    EXPECT_EQ(ids(p), (std::vector<double>{-4, 123456789}));
}

TEST_F(EmitterTest, JitterAndTheEmitterTranslationOffsetPositions)
{
    standin::ParticleArrays* p = connectParticles(1, {1});
    useCache();
    SprinxTestHost::setAttr("particleShape1.seed[0]", 17.0);
    SprinxTestHost::setAttr("sprinxEmitter1.jitterPos", 0.75);
    SprinxTestHost::setAttr("sprinxEmitter1.jitterFreq", 2.0);
    SprinxTestHost::setAttr("sprinxEmitter1.useEmitterTransform", 1.0);
    MMatrix m;
    m[3][0] = 100;
    m[3][1] = -50;
    m[3][2] = 8;
    SprinxTestHost::setWorldMatrix("sprinxEmitter1", m);
    const std::vector<FileParticle> file = particlesWithIds({1, 2});
    writeFrame(pdcFrame(2), file);
    SprinxTestHost::setTime(2.0);
    ASSERT_TRUE(computeOutput());
    ASSERT_EQ(p->count(), 2u);
    const MVector translation(100, -50, 8);
    for (int i = 0; i < 2; ++i) {
        const MVector jitter = sprinx4Maya::jitterPoint(i, 2.0f, 17.0f, 0.75f);
        EXPECT_GT(jitter.length(), 0.0);
        expectNear(p->vectors("position")[i], file[i].position + translation + jitter);
    }

    // No jitter amplitude, no translation: the file's positions exactly.
    SprinxTestHost::setAttr("sprinxEmitter1.jitterPos", 0.0);
    SprinxTestHost::setAttr("sprinxEmitter1.useEmitterTransform", 0.0);
    ASSERT_TRUE(computeOutput());
    for (int i = 0; i < 2; ++i) expectNear(p->vectors("position")[i], file[i].position, 0.0);
}

TEST_F(EmitterTest, PathsThatLeaveTheObjectAlone)
{
    standin::ParticleArrays* p = connectParticles(2, {1, 2});
    const std::vector<MVector> before = p->vectors("position");
    auto untouched = [&]() {
        EXPECT_EQ(p->count(), 2u);
        EXPECT_EQ(p->vectors("position"), before);
        EXPECT_EQ(p->emitCalls, 0u);
    };
    SprinxTestHost::setTime(2.0);

    // No directory or sample name: failure without a message.
    EXPECT_FALSE(computeOutput());
    EXPECT_TRUE(SprinxTestHost::messages().empty());
    EXPECT_TRUE(outputDirty());

    // Switched off: success, and nothing at all.
    useCache();
    SprinxTestHost::setAttr("sprinxEmitter1.cacheActive", 0.0);
    EXPECT_TRUE(computeOutput());
    EXPECT_TRUE(outputDirty());
    SprinxTestHost::setAttr("sprinxEmitter1.cacheActive", 1.0);

    // No file for the frame: the error, success, the plug clean.
    EXPECT_TRUE(computeOutput());
    EXPECT_FALSE(outputDirty());
    EXPECT_EQ(SprinxTestHost::messages(Kind::Error),
              (std::vector<std::string>{
                  "SprinxEmitter->Error loading the Cache file, it does not exist on disk, check path/file."}));
    untouched();

    // A file that the library can't read: success, the plug clean, no message of ours.
    SprinxTestHost::clearMessages();
    testutil::writeFile(pdcFrame(2), "not a pdc file");
    markOutputClean();
    SprinxTestHost::setAttr("sprinxEmitter1.jitterFreq", 3.0);
    EXPECT_TRUE(computeOutput());
    EXPECT_FALSE(outputDirty());
    EXPECT_EQ(SprinxTestHost::messages(Kind::Info),
              (std::vector<std::string>{"sprinxEmitter->Loading: " + pdcFrame(2)}));
    EXPECT_TRUE(SprinxTestHost::messages(Kind::Error).empty());
    untouched();

    // Positions but no velocities: failure, on the error stream, the plug still dirty.
    writeFrame(pdcFrame(2), particlesWithIds({1, 2}), {}, "id", false);
    SprinxTestHost::setAttr("sprinxEmitter1.jitterFreq", 1.0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(computeOutput());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to find velocity attribute \n");
    EXPECT_TRUE(outputDirty());
    untouched();

    // Full, or the object without sprinxID: nothing either.
    SprinxTestHost::setAttr("particleShape1.isFull", 1.0);
    EXPECT_TRUE(computeOutput());
    EXPECT_TRUE(outputDirty());
    SprinxTestHost::setAttr("particleShape1.isFull", 0.0);
    SprinxTestHost::clearMessages();
    p->removeAttribute("sprinxID");
    EXPECT_FALSE(computeOutput());
    EXPECT_EQ(SprinxTestHost::messages(Kind::Warning),
              (std::vector<std::string>{"SprinxEmitter->error:  was unable to create/find sprinxID attr"}));
    untouched();

    // Another plug, or an output element without a destination.
    MPlug other = SprinxTestHost::plug("sprinxEmitter1.cacheOffset");
    MDataBlock block = standin::Access::dataBlock(emitter);
    EXPECT_EQ(emitter->user->compute(other, block), MS::kUnknownParameter);
    EXPECT_FALSE(computeOutput(5));
}

TEST_F(EmitterTest, AnOutputWiredWithoutTheObjectsInputsDoesNothing)
{
    // Only output -> newParticles: no isFull element to read.
    standin::Node* shape = SprinxTestHost::createParticle("particle1", 1);
    ASSERT_TRUE(SprinxTestHost::connect("sprinxEmitter1.output[0]", "particleShape1.newParticles[0]"));
    ASSERT_TRUE(shape->particles->has("sprinxID", ArrayKind::Double));
    useCache();
    writeFrame(pdcFrame(0), particlesWithIds({1}));
    EXPECT_TRUE(computeOutput());
    EXPECT_TRUE(outputDirty());
    EXPECT_EQ(shape->particles->emitCalls, 0u);
}

TEST_F(EmitterTest, AOneValuePositionIsNotReadAsThree)
{
    // A pdc "position" of one value per particle can't give three: as if there were none.
    standin::ParticleArrays* p = connectParticles(1, {0});
    useCache();
    {
        Sprinx::ParticlesDataMutable* c = Sprinx::create();
        c->addParticles(1);
        Sprinx::ParticleAttribute scalar = c->addAttribute("position", Sprinx::FLOAT, 1);
        c->mutableValuesOf<float>(scalar, 0)[0] = 1;
        Sprinx::ParticleAttribute v = c->addAttribute("velocity", Sprinx::VECTOR, 3);
        for (int k = 0; k < 3; ++k) c->mutableValuesOf<float>(v, 0)[k] = 0;
        Sprinx::write(pdcFrame(2).c_str(), *c);
        c->release();
    }
    SprinxTestHost::setTime(2.0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(computeOutput());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to find position attribute \n");
    EXPECT_EQ(p->count(), 1u);
    EXPECT_EQ(p->emitCalls, 0u);
}

} // namespace
