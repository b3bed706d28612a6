// The emitter and the particle objects it drives: deleted particles take none of the
// object's other arrays with them, and each output element reads its own object's inputs.
#include "EmitterTestUtil.h"

#include "sprinx4MayaShared.h"

#include <map>

namespace {

using namespace emittertest;

// Every per-particle array of an object, by name.
struct Snapshot
{
    std::map<std::string, std::vector<double>> doubles;
    std::map<std::string, std::vector<MVector>> vectors;
    std::map<std::string, std::vector<int>> ints;
};

// The values are copied out, so a snapshot taken before an evaluation keeps the old contents while
// the evaluation changes the object's own arrays. Asking for the kind before reading keeps each
// accessor to arrays of its own kind.
Snapshot snapshot(standin::ParticleArrays* p)
{
    Snapshot s;
    for (const std::string& name : p->names()) {
        if (p->has(name, ArrayKind::Double)) s.doubles[name] = p->doubles(name);
        if (p->has(name, ArrayKind::Vector)) s.vectors[name] = p->vectors(name);
        if (p->has(name, ArrayKind::Int)) s.ints[name] = p->ints(name);
    }
    return s;
}

// Each case starts with ids 1, 2 and 3 at indices 0, 1 and 2, evaluates one frame and compares the
// arrays before and after, matching a survivor's new index to its old one.
TEST_F(EmitterTest, DeletedParticlesTakeNoOtherParticlesArrays)
{
    struct Case
    {
        const char* what;
        std::vector<int> fileIds;
        // These are indices into the object before the evaluation, not ids: index k holds id k +
        // 1.
        std::vector<unsigned int> survivors; // object particles that stay, in order
    };
    // In the first case the file lacks id 2, so indices 0 and 2 stay and id 7 is emitted behind
    // them. In "at both ends" index 1 alone stays and id 9 is new.
    const Case cases[] = {
        {"in the middle", {1, 3, 7}, {0, 2}},
        {"at the start", {2, 3}, {1, 2}},
        {"at both ends", {2, 9}, {1}},
        {"all", {8}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // googletest runs SetUp and TearDown once around the whole test body, so the loop calls
        // them itself to give each case a new object with three particles.
        SetUp();
        standin::ParticleArrays* p = connectParticles(3, {1, 2, 3});
        ASSERT_TRUE(p->addVectorAttribute("rgbPP", MVector(1, 1, 1)));
        ASSERT_TRUE(p->addDoubleAttribute("wetnessPP", -1.0));
        ASSERT_TRUE(p->addVectorAttribute("windPP"));
        // The defaults -2, -1 and (1, 1, 1) differ from the values set below, so a default on an
        // emitted particle can't be confused with a value left by a deleted one.
        ASSERT_TRUE(p->addIntAttribute("groupPP", -2));
        // Every array gets a different value at each index, so an array that is not compacted, or
        // is shifted by one place, shows up. The ages, for example, are 10, 20 and 30.
        for (unsigned int k = 0; k < 3; ++k) {
            p->doubles("age")[k] = 10.0 * (k + 1);
            p->doubles("mass")[k] = 0.5 + k;
            p->doubles("particleId")[k] = 100.0 + k;
            p->doubles("lifespanPP")[k] = 3.0 + k;
            p->doubles("sprinxID0")[k] = 40.0 + k;
            p->vectors("acceleration")[k] = MVector(k, 0, 1);
            p->vectors("rgbPP")[k] = MVector(0.1 * k, 0.2, 0.3 * k);
            p->doubles("wetnessPP")[k] = 7.0 * k;
            p->vectors("windPP")[k] = MVector(-1.0 * k, k, 5);
            p->ints("groupPP")[k] = 60 + static_cast<int>(k);
        }
        // Must come after the values are filled in and before the evaluation, which deletes and
        // emits in place.
        const Snapshot before = snapshot(p);
        useCache();
        writeFrame(pdcFrame(2), particlesWithIds(c.fileIds, 2.0));
        SprinxTestHost::setTime(2.0);

        ASSERT_TRUE(SprinxTestHost::evaluate("particleShape1.newParticles[0]"));
        const unsigned int kept = static_cast<unsigned int>(c.survivors.size());
        // The file ids are distinct within a case, and each one ends up as one particle, either
        // matched or emitted.
        ASSERT_EQ(p->count(), c.fileIds.size());
        const Snapshot after = snapshot(p);
        // Position and velocity come from the file; everything else stays with its particle,
        // and the emitted particles behind the survivors get the arrays' defaults.
        for (const auto& entry : after.doubles) {
            SCOPED_TRACE(entry.first);
            ASSERT_EQ(entry.second.size(), p->count());
            // With survivors {1, 2}, new index 0 is compared with old index 1 and new index 1 with
            // old index 2. The ids in sprinxID are among these arrays too. Looking up with at()
            // throws if the evaluation added an array that was not there before.
            for (unsigned int j = 0; j < kept; ++j)
                EXPECT_EQ(entry.second[j], before.doubles.at(entry.first)[c.survivors[j]]) << j;
        }
        for (const auto& entry : after.vectors) {
            SCOPED_TRACE(entry.first);
            ASSERT_EQ(entry.second.size(), p->count());
            // Their lengths have been checked by now; just the comparison with the old values is
            // left out.
            if (entry.first == "position" || entry.first == "velocity") continue;
            for (unsigned int j = 0; j < kept; ++j)
                EXPECT_EQ(entry.second[j], before.vectors.at(entry.first)[c.survivors[j]]) << j;
        }
        for (const auto& entry : after.ints) {
            SCOPED_TRACE(entry.first);
            ASSERT_EQ(entry.second.size(), p->count());
            for (unsigned int j = 0; j < kept; ++j)
                EXPECT_EQ(entry.second[j], before.ints.at(entry.first)[c.survivors[j]]) << j;
        }
        // Without this the loop above would pass unnoticed if the int array had vanished, since it
        // would have nothing to compare.
        EXPECT_EQ(after.ints.size(), 1u);
        // Emitted particles fill the indices from kept up to the end. In the case "all", kept is 0
        // and the new particle sits at index 0.
        for (unsigned int j = kept; j < p->count(); ++j) {
            EXPECT_EQ(p->ints("groupPP")[j], -2);
            EXPECT_EQ(p->doubles("age")[j], 0.0);
            EXPECT_EQ(p->doubles("wetnessPP")[j], -1.0);
            EXPECT_EQ(p->vectors("rgbPP")[j], MVector(1, 1, 1));
        }
        // Survivors come first in object order, then the new ids in file order: {2, 9} with
        // survivor index 1 gives 2, then 9.
        std::vector<double> expectedIds;
        for (unsigned int k : c.survivors) expectedIds.push_back(k + 1.0);
        for (int id : c.fileIds)
            if (id < 1 || id > 3) expectedIds.push_back(id);
        EXPECT_EQ(ids(p), expectedIds);
        // The braces make a list with the single element kept: one shrinking call that goes
        // straight to the number of survivors, which is 0 in the case "all".
        EXPECT_EQ(p->setCountCalls, std::vector<unsigned int>{kept});
        TearDown();
    }
}

// Two objects hang on one emitter and differ in seed, inherit factor and start time, so an input
// read from the wrong element gives wrong positions, velocities or counts.
TEST_F(EmitterTest, EachOutputElementReadsItsOwnObjectsInputs)
{
    SprinxTestHost::createParticle("particle1");
    SprinxTestHost::createParticle("particle2");
    ASSERT_TRUE(SprinxTestHost::connectEmitter("sprinxEmitter1", "particleShape1"));
    ASSERT_TRUE(SprinxTestHost::connectEmitter("sprinxEmitter1", "particleShape2"));
    ASSERT_TRUE(SprinxTestHost::plug("particleShape2.newParticles[0]").isConnected());
    standin::ParticleArrays* first = SprinxTestHost::particles("particleShape1");
    standin::ParticleArrays* second = SprinxTestHost::particles("particleShape2");
    // Element 1 of each emitter input is the second object's.
    SprinxTestHost::setAttr("particleShape1.inheritFactor", 2.0);
    SprinxTestHost::setAttr("particleShape1.seed[0]", 3);
    SprinxTestHost::setAttr("particleShape2.inheritFactor", 0.5);
    SprinxTestHost::setAttr("particleShape2.seed[0]", 11);
    SprinxTestHost::setAttr("particleShape2.startTime", 3.0); // frames
    // The amplitude belongs to the emitter and is shared; the seeds 3 and 11 are what make the two
    // objects' jitter differ.
    SprinxTestHost::setAttr("sprinxEmitter1.jitterPos", 0.5);
    useCache();
    for (int frame = 2; frame <= 5; ++frame) writeFrame(pdcFrame(frame), particlesWithIds({4, 6}, frame));

    // Frame file particle i of an object with this seed, as emitted or moved.
    auto expectFollows = [](standin::ParticleArrays* p, int frame, float seed, double inherit, bool emitted) {
        const std::vector<FileParticle> file = particlesWithIds({4, 6}, frame);
        // An ASSERT inside a lambda leaves the lambda alone, so the test goes on with its later
        // checks after a failure here.
        ASSERT_EQ(p->count(), 2u);
        for (int i = 0; i < 2; ++i) {
            const MVector jitter = sprinx4Maya::jitterPoint(i, 1.0f, seed, 0.5f);
            expectNear(p->vectors("position")[static_cast<unsigned int>(i)], file[i].position + jitter);
            // The inherit factor applies to emission alone. A particle that was already there
            // takes the file's velocity unscaled, even with a factor of 2.
            expectNear(p->vectors("velocity")[static_cast<unsigned int>(i)],
                       emitted ? file[i].velocity * inherit : file[i].velocity);
        }
        EXPECT_EQ(p->doubles("sprinxID"), (std::vector<double>{4, 6}));
    };

    // Frame 2: the first object's start time has passed, the second's not.
    SprinxTestHost::setTime(2.0);
    ASSERT_TRUE(SprinxTestHost::evaluate("particleShape1.newParticles[0]"));
    ASSERT_TRUE(SprinxTestHost::evaluate("particleShape2.newParticles[0]"));
    expectFollows(first, 2, 3.0f, 2.0, true);
    EXPECT_EQ(second->count(), 0u);
    // Being too early still counts as a finished evaluation: the element is clean although nothing
    // was emitted.
    EXPECT_FALSE(SprinxTestHost::isDirty("sprinxEmitter1.output[1]"));

    // Frame 4: the second object starts, with its own inherit factor and seed.
    SprinxTestHost::setTime(4.0);
    ASSERT_TRUE(SprinxTestHost::evaluate("particleShape1.newParticles[0]"));
    ASSERT_TRUE(SprinxTestHost::evaluate("particleShape2.newParticles[0]"));
    // Frame 3 was never evaluated. The ids 4 and 6 are matched all the same, so the particles jump
    // from frame 2 to frame 4 and nothing is emitted again.
    expectFollows(first, 4, 3.0f, 2.0, false);
    expectFollows(second, 4, 11.0f, 0.5, true);

    // Frame 5 with the first object full: only the second follows.
    SprinxTestHost::setAttr("particleShape1.isFull", 1);
    SprinxTestHost::setTime(5.0);
    ASSERT_TRUE(SprinxTestHost::evaluate("particleShape1.newParticles[0]"));
    ASSERT_TRUE(SprinxTestHost::evaluate("particleShape2.newParticles[0]"));
    // Still the state of frame 4: a full object is neither moved nor added to, while the second
    // object moves on to frame 5.
    expectFollows(first, 4, 3.0f, 2.0, false);
    expectFollows(second, 5, 11.0f, 0.5, false);
}

} // namespace
