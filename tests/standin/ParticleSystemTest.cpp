/*
 * Checks MFnParticleSystem against the raw arrays that back a particle shape. Most tests write
 * through the function set or a plug and look at the arrays, or fill the arrays and read through
 * the function set. Both sides work on the same data, so a change shows at once without any sync
 * step. The rules tested throughout are that kinds must match, that lengths must equal the
 * particle count, and that a refused write changes nothing.
 */
#include <maya/MFnAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnDoubleArrayData.h>
#include <maya/MFnIntArrayData.h>
#include <maya/MFnParticleSystem.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>

#include <SprinxTestHost.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Gives each test a fresh shape with two particles, one extra vector attribute and one extra int
// attribute, with fn already attached to it.
class ParticleSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The reset has to come first, because it drops the nodes that the pointers fetched below
        // would refer to.
        SprinxTestHost::reset();
        shape = SprinxTestHost::createParticle("particle1");
        arrays = shape->particles.get();
        arrays->setParticles({MVector(1, 2, 3), MVector(4, 5, 6)}, {MVector(0, 1, 0), MVector(0, 2, 0)});
        arrays->addVectorAttribute("rgbPP", MVector(1, 1, 1));
        arrays->addIntAttribute("flags", 9);
        fn.setObject(SprinxTestHost::object(shape));
    }
    // Both pointers are borrowed: the arrays belong to the node, so a test that resets the host or
    // deletes the node must not use them afterwards.
    standin::Node* shape = nullptr;
    standin::ParticleArrays* arrays = nullptr;
    MFnParticleSystem fn;
};

TEST_F(ParticleSystemTest, ReadsBuiltInAndNamedArrays)
{
    ASSERT_TRUE(fn.isValid());
    EXPECT_EQ(fn.count(), 2u);
    EXPECT_EQ(fn.particleName(), "particleShape1");
    MVectorArray pos, vel, rgb;
    fn.position(pos);
    fn.velocity(vel);
    fn.rgb(rgb);
    ASSERT_EQ(pos.length(), 2u);
    EXPECT_EQ(pos[1], MVector(4, 5, 6));
    EXPECT_EQ(vel[1], MVector(0, 2, 0));
    EXPECT_EQ(rgb[0], MVector(1, 1, 1));
    MIntArray ids;
    fn.particleIds(ids);
    ASSERT_EQ(ids.length(), 2u);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 1);

    EXPECT_TRUE(fn.isPerParticleVectorAttribute("rgbPP"));
    // The fixture never adds lifespanPP, so a new shape has it from the start. opacityPP is not
    // there until someone adds it, which is why opacity() below returns an empty array.
    EXPECT_TRUE(fn.isPerParticleDoubleAttribute("lifespanPP"));
    EXPECT_TRUE(fn.isPerParticleIntAttribute("flags"));
    EXPECT_FALSE(fn.isPerParticleDoubleAttribute("rgbPP"));
    EXPECT_FALSE(fn.isPerParticleDoubleAttribute("opacityPP"));

    MIntArray flags;
    MStatus st;
    EXPECT_EQ(fn.getPerParticleAttribute("flags", flags, &st), 2u);
    EXPECT_TRUE(st);
    EXPECT_EQ(flags[1], 9);
    MDoubleArray wrongKind;
    // Asking for a vector attribute as doubles converts nothing: the count is 0 and the status
    // fails.
    EXPECT_EQ(fn.getPerParticleAttribute("rgbPP", wrongKind, &st), 0u);
    EXPECT_FALSE(st);
    MDoubleArray opacity;
    fn.opacity(opacity);
    EXPECT_EQ(opacity.length(), 0u);
}

// As in Maya, every per-particle array is an attribute of the shape, and its plug takes
// array data of its kind, one value per particle.
TEST_F(ParticleSystemTest, PerParticleArraysAreAttributesWithPlugs)
{
    MFnDependencyNode node(SprinxTestHost::object(shape));
    std::set<std::string> listed;
    // The names go into a set because only their presence matters here, not the order in which
    // attributes are listed.
    for (unsigned int a = 0; a < node.attributeCount(); ++a)
        listed.insert(MFnAttribute(node.attribute(a)).name().asChar());
    for (const char* name : {"position", "velocity", "mass", "age", "rgbPP", "flags"})
        EXPECT_EQ(listed.count(name), 1u) << name;

    MPlug flags(SprinxTestHost::object(shape), node.attribute("flags"));
    MIntArray ints;
    ints.append(4);
    ints.append(5);
    MFnIntArrayData fnInts;
    MObject data = fnInts.create(ints);
    EXPECT_TRUE(flags.setValue(data));
    EXPECT_EQ(arrays->ints("flags"), (std::vector<int>{4, 5}));
    ints.append(6);
    // Three values for two particles, so the plug refuses them.
    MObject tooLong = fnInts.create(ints);
    EXPECT_FALSE(flags.setValue(tooLong));
    MFnDoubleArrayData fnDoubles;
    // The length of two is right here, which leaves the kind as the only reason for refusal. The
    // check after it shows that neither refused write altered 4 and 5.
    MObject otherKind = fnDoubles.create(MDoubleArray(2, 1.0));
    EXPECT_FALSE(flags.setValue(otherKind));
    EXPECT_EQ(arrays->ints("flags"), (std::vector<int>{4, 5}));
}

TEST_F(ParticleSystemTest, WritesNeedOneValuePerParticle)
{
    MStatus st;
    MDoubleArray life(2, 5.0);
    fn.setPerParticleAttribute("lifespanPP", life, &st);
    EXPECT_TRUE(st);
    EXPECT_EQ(arrays->doubles("lifespanPP"), (std::vector<double>{5.0, 5.0}));
    // One value for two particles is refused as a whole; the first particle keeps 5.0 and does not
    // take the 7.0.
    MDoubleArray tooShort(1, 7.0);
    fn.setPerParticleAttribute("lifespanPP", tooShort, &st);
    EXPECT_FALSE(st);
    EXPECT_EQ(arrays->doubles("lifespanPP")[0], 5.0);
    fn.setPerParticleAttribute("missing", life, &st);
    EXPECT_FALSE(st);
    // Two elements match the particle count, so only the kind can make this write fail.
    MVectorArray asVectors(2);
    fn.setPerParticleAttribute("lifespanPP", asVectors, &st);
    EXPECT_FALSE(st);
}

TEST_F(ParticleSystemTest, EmitAppendsAndSetCountOnlyLowers)
{
    MPointArray points;
    points.append(7, 8, 9);
    // The fourth coordinate is the homogeneous weight, and positions are stored divided by it: (2,
    // 4, 6) over 2 becomes (1, 2, 3).
    points.append(MPoint(2, 4, 6, 2));
    MVectorArray velocities;
    velocities.append(MVector(1, 0, 0));
    velocities.append(MVector(0, 0, 1));
    ASSERT_TRUE(fn.emit(points, velocities));
    ASSERT_EQ(fn.count(), 4u);
    EXPECT_EQ(arrays->vectors("position")[2], MVector(7, 8, 9));
    EXPECT_EQ(arrays->vectors("position")[3], MVector(1, 2, 3));
    EXPECT_EQ(arrays->vectors("velocity")[3], MVector(0, 0, 1));
    // The first two particles have ids 0 and 1, so the emitted pair gets 2 and 3. Ids are stored
    // as doubles.
    EXPECT_EQ(arrays->doubles("particleId")[3], 3.0);
    // Attributes that emit is given no values for grow too, and rgbPP takes the default it was
    // added with, so all arrays stay as long as the count.
    EXPECT_EQ(arrays->vectors("rgbPP")[3], MVector(1, 1, 1));
    EXPECT_EQ(arrays->ints("flags").size(), 4u);

    MVectorArray oneVelocity;
    oneVelocity.append(MVector(0, 0, 0));
    // Two points with one velocity fail before anything is appended, so the count stays at 4.
    EXPECT_FALSE(fn.emit(points, oneVelocity));
    EXPECT_EQ(fn.count(), 4u);

    // Asking for more particles than exist does nothing, while a lower number cuts every array.
    // The call record keeps the requested values, so the 10 without effect still appears in it.
    fn.setCount(10);
    EXPECT_EQ(fn.count(), 4u);
    fn.setCount(1);
    EXPECT_EQ(fn.count(), 1u);
    EXPECT_EQ(arrays->vectors("velocity").size(), 1u);
    EXPECT_EQ(arrays->setCountCalls, (std::vector<unsigned int>{10, 1}));

    // Ids keep counting after a deletion.
    ASSERT_TRUE(fn.emit(MPoint(0, 0, 0)));
    // Ids 0 to 3 were given out before the cut to one particle, so the newcomer at index 1 gets 4,
    // not 1.
    EXPECT_EQ(arrays->doubles("particleId")[1], 4.0);

    EXPECT_TRUE(fn.saveInitialState());
    EXPECT_EQ(arrays->initialStateSaves, 1u);
    // The snapshot holds the survivor and the newcomer.
    EXPECT_EQ(arrays->initialState.at("position").vectors.size(), 2u);
}

TEST_F(ParticleSystemTest, AttachesOnlyToParticleShapes)
{
    MStatus st;
    MSelectionList list;
    list.add("particle1");
    MObject transform;
    list.getDependNode(0, transform);
    // The transform is refused even though a particle shape sits right below it; callers must pass
    // the shape itself. The unattached object can still be asked for its count and answers 0.
    MFnParticleSystem onTransform(transform, &st);
    EXPECT_FALSE(st);
    EXPECT_FALSE(onTransform.isValid());
    EXPECT_EQ(onTransform.count(), 0u);
    MFnParticleSystem onNull(MObject::kNullObj, &st);
    EXPECT_FALSE(st);
    MFnParticleSystem onShape(SprinxTestHost::object(shape), &st);
    EXPECT_TRUE(st);
    EXPECT_EQ(onShape.fullPathName(), "|particle1|particleShape1");
}

} // namespace
