// The three containers: iteration, accessors, growth, lookups, string tables and their faults.
#include "ModelTestUtil.h"
#include "ParticleHeaders.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <iostream>

using namespace Sprinx;
using modeltest::Capture;
using modeltest::reserved;

// Huge requests in these tests must fail as a null result, also under the sanitizers.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
// The sanitizer runtimes look these hooks up by their unmangled names, hence extern "C"; a build
// without a sanitizer does not call them.
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

namespace {

const char* const duplicatePosition = "Sprinx: addAttribute failed because attr 'position' already exists\n";

// Checks the one form an end iterator has: no provider, both indices zero and no accessor chain.
// Since current and last are also zero for a container with a single particle, only isValid() and
// the provider tell the two apart.
template <bool constant> void expectEnd(const ParticleIterator<constant>& it)
{
    EXPECT_FALSE(it.isValid());
    EXPECT_EQ(it.provider, nullptr);
    EXPECT_EQ(it.current, 0u);
    EXPECT_EQ(it.last, 0u);
    EXPECT_EQ(it.accessors, nullptr);
}

// One container implementation under test. The name becomes the suffix of the test's name, so it
// may hold only letters, digits and underscores.
struct Factory
{
    const char* name;
    // Returns a new container that the caller must release; the fixture hands it to Owned.
    ParticlesDataMutable* (*make)();
};

class FullContainer : public ::testing::TestWithParam<Factory>
{
protected:
    OwnedParticles<ParticlesDataMutable> particles{GetParam().make()};
};

} // namespace

TEST_P(FullContainer, EmptyContainerHandsOutEndIterators)
{
    ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
    expectEnd(particles->setupIterator());
    expectEnd(particles->setupConstIterator());
    expectEnd(particles->addParticles(0));

    ParticlesDataMutable::iterator it = particles->setupIterator();
    ParticleAccessor accessor(position);
    // Attaching to an end iterator gives the accessor a null base and stride 0, yet still links it
    // into the chain.
    it.attachAccessor(accessor);
    EXPECT_EQ(accessor.base, nullptr);
    EXPECT_EQ(accessor.stride, 0);
    EXPECT_EQ(it.accessors, &accessor);
}

TEST_P(FullContainer, IteratorVisitsEveryParticleThenEnds)
{
    ParticleAttribute id = particles->addAttribute("id", INT, 1);
    ParticleAttribute velocity = particles->addAttribute("velocity", VECTOR, 3);
    ParticlesDataMutable::iterator it = particles->addParticles(5);
    ASSERT_TRUE(it.isValid());
    // last is the index of the final particle, not one past it: five particles give 4.
    EXPECT_EQ(it.last, 4u);

    ParticleAccessor idAccess(id), velocityAccess(velocity);
    it.attachAccessor(idAccess);
    it.attachAccessor(velocityAccess);
    // The last one attached heads the chain.
    EXPECT_EQ(it.accessors, &velocityAccess);
    // The iterator and the accessors link to each other by address, so an accessor must stay alive
    // and in place while its iterator is in use.
    EXPECT_EQ(velocityAccess.next, &idAccess);
    EXPECT_EQ(idAccess.next, nullptr);

    int visited = 0;
    // Stepping past last turns the iterator into the end form.
    for (; it.isValid(); ++it, ++visited) {
        EXPECT_EQ(it.current, static_cast<ParticleIndex>(visited));
        *idAccess.valuesAt<int>(it) = 100 + visited;
        float* v = velocityAccess.valuesAt<float>(it);
        v[0] = visited;
        v[1] = -visited;
        v[2] = 0.5f * visited;
    }
    EXPECT_EQ(visited, 5);
    // The accessor chain is gone as well, so a second pass needs a new iterator with its accessors
    // attached again.
    expectEnd(it);

    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(*particles->valuesOf<int>(id, p), 100 + p);
        const float* v = particles->valuesOf<float>(velocity, p);
        EXPECT_EQ(v[0], p);
        EXPECT_EQ(v[1], -p);
        EXPECT_EQ(v[2], 0.5f * p);
    }
    ParticlesData::const_iterator read = particles->setupConstIterator();
    ParticleAccessor readId(id);
    read.attachAccessor(readId);
    int sum = 0;
    for (; read.isValid(); ++read) sum += *readId.valuesAt<int>(read);
    // 100 + 101 + 102 + 103 + 104 = 510.
    EXPECT_EQ(sum, 510);
}

TEST_P(FullContainer, DuplicateNameIsRefused)
{
    particles->addAttribute("position", VECTOR, 3);
    Capture err(std::cerr);
    // The name alone decides: a different type and count do not make it a new attribute.
    ParticleAttribute again = particles->addAttribute("position", FLOAT, 1);
    EXPECT_EQ(err.text(), duplicatePosition);
    EXPECT_EQ(again.type, NONE);
    EXPECT_EQ(again.count, 0);
    EXPECT_EQ(again.name, "");
    // Index 0 is also the index of a real attribute, so it cannot signal the refusal; the empty
    // name and type NONE do.
    EXPECT_EQ(again.index, 0);
    EXPECT_EQ(particles->numAttributes(), 1);
    ParticleAttribute found;
    ASSERT_TRUE(particles->attributeInfo("position", found));
    EXPECT_EQ(found.type, VECTOR);
}

TEST_P(FullContainer, LookupMissesLeaveTheHandleAlone)
{
    particles->addAttribute("position", VECTOR, 3);
    ParticleAttribute id = particles->addAttribute("id", INT, 1);
    EXPECT_EQ(id.index, 1);
    ParticleAttribute handle;
    handle.name = "untouched";
    handle.index = 42;
    for (int index : {-1, 2, INT_MIN}) EXPECT_FALSE(particles->attributeInfo(index, handle)) << index;
    for (const char* name : {"Position", "positio", "position ", ""})
        EXPECT_FALSE(particles->attributeInfo(name, handle));
    EXPECT_EQ(handle.name, "untouched");
    EXPECT_EQ(handle.index, 42);
    ASSERT_TRUE(particles->attributeInfo(1, handle));
    EXPECT_EQ(handle.name, "id");
}

TEST_P(FullContainer, StringTablesPerAttribute)
{
    ParticleAttribute first = particles->addAttribute("material", INDEXEDSTR, 1);
    ParticleAttribute second = particles->addAttribute("group", INDEXEDSTR, 1);
    EXPECT_EQ(particles->registerIndexedStr(first, "a"), 0);
    EXPECT_EQ(particles->registerIndexedStr(first, "b"), 1);
    // Registering a known string returns its old index and adds no entry, as the two-entry table
    // below confirms.
    EXPECT_EQ(particles->registerIndexedStr(first, "a"), 0);
    EXPECT_EQ(particles->lookupIndexedStr(first, "b"), 1);
    EXPECT_EQ(particles->lookupIndexedStr(first, "never"), -1);
    EXPECT_EQ(particles->indexedStrs(first), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(particles->indexedStrs(second).empty());
    EXPECT_EQ(particles->lookupIndexedStr(second, "a"), -1);
    // Each attribute numbers its own strings from 0: "b" is 1 in the first table and 0 in this
    // one.
    EXPECT_EQ(particles->registerIndexedStr(second, "b"), 0);
}

TEST_P(FullContainer, AddParticleGrowsGeometrically)
{
    particles->addAttribute("position", VECTOR, 3);
    EXPECT_EQ(particles->addParticle(), 0u);
    // The first particle reserves room for 10, and each later growth multiplies the room by 1.5
    // and rounds down: 10, 15, 22.
    EXPECT_EQ(reserved(particles.get()), 10);
    // Index 10 is the eleventh particle, the first that does not fit into 10 places.
    for (ParticleIndex expected = 1; expected <= 10; ++expected) EXPECT_EQ(particles->addParticle(), expected);
    EXPECT_EQ(reserved(particles.get()), 15);
    // Five more make 16 particles, one over 15, so the room grows to 22 (22.5 rounded down).
    for (int i = 0; i < 5; ++i) particles->addParticle();
    EXPECT_EQ(reserved(particles.get()), 22);
    EXPECT_EQ(particles->numParticles(), 16);
}

TEST_P(FullContainer, NegativeAddParticlesAddsNothing)
{
    particles->addAttribute("position", VECTOR, 3);
    // Nothing is added and the container is still empty, so the result is an end iterator, as for
    // a count of 0.
    expectEnd(particles->addParticles(-5));
    EXPECT_EQ(particles->numParticles(), 0);
    particles->addParticles(3);
    // The returned iterator covers all particles, not just new ones: with nothing added it still
    // runs over the three present.
    ParticlesDataMutable::iterator it = particles->addParticles(INT_MIN);
    EXPECT_EQ(particles->numParticles(), 3);
    ASSERT_TRUE(it.isValid());
    EXPECT_EQ(it.current, 0u);
    EXPECT_EQ(it.last, 2u);
}

TEST_P(FullContainer, NewStorageIsZeroFilled)
{
    ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
    particles->addParticles(4);
    for (int p = 0; p < 4; ++p) {
        // A value other than zero in the first four particles shows that growing copies old values
        // as well as clearing new room.
        float* v = particles->mutableValuesOf<float>(position, p);
        v[0] = v[1] = v[2] = 7.0f;
    }
    // Both ways of adding are covered: 4 + 300 + 40 = 344 particles, with storage moved on the
    // way.
    particles->addParticles(300);
    for (int i = 0; i < 40; ++i) particles->addParticle();
    // An attribute added late needs storage for every particle already there, and that must read
    // as zero too.
    ParticleAttribute id = particles->addAttribute("id", INT, 2);
    for (int p = 0; p < particles->numParticles(); ++p) {
        const float* v = particles->valuesOf<float>(position, p);
        const float expected = p < 4 ? 7.0f : 0.0f;
        ASSERT_EQ(v[0], expected) << p;
        ASSERT_EQ(v[2], expected) << p;
        ASSERT_EQ(particles->valuesOf<int>(id, p)[0], 0) << p;
        ASSERT_EQ(particles->valuesOf<int>(id, p)[1], 0) << p;
    }
}

TEST_P(FullContainer, GrowthPastIntMaxIsRefused)
{
    // Without attributes no memory is needed, so the limit itself can be reached.
    ASSERT_TRUE(particles->addParticles(INT_MAX).isValid());
    EXPECT_EQ(particles->numParticles(), INT_MAX);
    {
        Capture err(std::cerr);
        // A refused growth returns an end iterator even though the container is full of particles,
        // unlike a negative count, which returns an iterator over them.
        expectEnd(particles->addParticles(1));
        EXPECT_EQ(particles->numParticles(), INT_MAX);
        // addParticle() signals refusal by returning the unchanged particle count. That is one
        // past the last valid index, INT_MAX - 1, so it must not be used as an index.
        EXPECT_EQ(particles->addParticle(), static_cast<ParticleIndex>(INT_MAX));
        EXPECT_EQ(particles->numParticles(), INT_MAX);
        // The messages name INT_MAX + 1, a total that does not fit in an int.
        EXPECT_EQ(err.text(), "Sprinx: addParticles failed because 2147483648 particles cannot be allocated\n"
                              "Sprinx: addParticle failed because 2147483648 particles cannot be allocated\n");
    }
}

TEST_P(FullContainer, FailedAllocationLeavesTheContainerAsItWas)
{
    ParticleAttribute wide = particles->addAttribute("wide", FLOAT, 1 << 20);
    ASSERT_EQ(wide.index, 0);
    particles->addParticles(2);
    particles->mutableValuesOf<float>(wide, 1)[5] = 3.0f;
    {
        Capture err(std::cerr);
        expectEnd(particles->addParticles(1 << 30));
        EXPECT_EQ(err.text(), "Sprinx: addParticles failed because 1073741826 particles cannot be allocated\n");
    }
    EXPECT_EQ(particles->numParticles(), 2);
    EXPECT_EQ(particles->valuesOf<float>(wide, 1)[5], 3.0f);
    EXPECT_TRUE(particles->addParticles(1).isValid());
    EXPECT_EQ(particles->numParticles(), 3);

    OwnedParticles<ParticlesDataMutable> many(GetParam().make());
    many->addParticles(1 << 30);
    struct Case
    {
        const char* name;
        int count;
    };
    for (Case c : {Case{"huge", 1 << 20}, Case{"overflowing", INT_MAX / 2}, Case{"negative", -1}}) {
        Capture err(std::cerr);
        ParticleAttribute refused = many->addAttribute(c.name, FLOAT, c.count);
        EXPECT_EQ(err.text(),
                  std::string("Sprinx: addAttribute failed because attr '") + c.name + "' cannot be allocated\n");
        EXPECT_EQ(refused.type, NONE);
        EXPECT_EQ(refused.name, "");
        EXPECT_EQ(many->numAttributes(), 0);
    }
    // NONE takes no bytes, whatever its count.
    ParticleAttribute none = many->addAttribute("nothing", NONE, INT_MAX);
    EXPECT_EQ(none.index, 0);
    ParticlesDataMutable::iterator it = many->setupIterator();
    ParticleAccessor accessor(none);
    it.attachAccessor(accessor);
    EXPECT_EQ(accessor.base, nullptr);
}

// The lambda turns the factory's name into the test suffix, giving names such as
// Model/FullContainer.StringTablesPerAttribute/Simple.
INSTANTIATE_TEST_SUITE_P(Model, FullContainer,
                         ::testing::Values(Factory{"Simple", create}, Factory{"Interleave", createInterleave}),
                         [](const ::testing::TestParamInfo<Factory>& info) { return std::string(info.param.name); });

TEST(ParticlesSimple, AddParticlesGrowsExactly)
{
    OwnedParticles<ParticlesDataMutable> particles(create());
    particles->addAttribute("position", VECTOR, 3);
    ParticlesDataMutable::iterator it = particles->addParticles(5);
    EXPECT_EQ(reserved(particles.get()), 5);
    EXPECT_EQ(it.current, 0u);
    EXPECT_EQ(it.last, 4u);
    it = particles->addParticles(3);
    EXPECT_EQ(reserved(particles.get()), 8);
    EXPECT_EQ(it.current, 0u);
    EXPECT_EQ(it.last, 7u);
}

TEST(ParticlesSimple, ColumnsArePackedAndAccessorsUseTheirCount)
{
    OwnedParticles<ParticlesDataMutable> particles(create());
    ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
    ParticleAttribute id = particles->addAttribute("id", INT, 1);
    particles->addParticles(3);
    const char* p0 = static_cast<const char*>(particles->dataInternal(position, 0));
    EXPECT_EQ(static_cast<const char*>(particles->dataInternal(position, 2)) - p0, 24);
    ParticlesDataMutable::iterator it = particles->setupIterator();
    ParticleAccessor positionAccess(position), idAccess(id);
    it.attachAccessor(positionAccess);
    it.attachAccessor(idAccess);
    EXPECT_EQ(positionAccess.stride, 12);
    EXPECT_EQ(positionAccess.base, p0);
    EXPECT_EQ(idAccess.stride, 4);
    EXPECT_EQ(idAccess.base, particles->dataInternal(id, 0));
}

TEST(ParticlesSimple, DataAsFloatConvertsIntegers)
{
    OwnedParticles<ParticlesDataMutable> particles(create());
    ParticleAttribute pair = particles->addAttribute("pair", INT, 2);
    ParticleAttribute label = particles->addAttribute("label", INDEXEDSTR, 1);
    ParticleAttribute velocity = particles->addAttribute("velocity", VECTOR, 3);
    ParticleAttribute none = particles->addAttribute("none", NONE, 1);
    particles->addParticles(3);
    for (int p = 0; p < 3; ++p) {
        int* values = particles->mutableValuesOf<int>(pair, p);
        values[0] = 3 + p;
        values[1] = -4 - p;
        *particles->mutableValuesOf<int>(label, p) = 10 * p;
        float* v = particles->mutableValuesOf<float>(velocity, p);
        v[0] = 0.25f + p;
        v[1] = -1e30f;
        v[2] = p;
    }
    const ParticleIndex listed[] = {2, 0};
    float out[6] = {9, 9, 9, 9, 9, 9};
    particles->dataAsFloat(pair, 1, listed + 1, false, out);
    EXPECT_EQ(out[0], 3.0f);
    EXPECT_EQ(out[1], -4.0f);
    EXPECT_EQ(out[2], 9.0f);

    particles->dataAsFloat(label, 2, listed, true, out);
    EXPECT_EQ(out[0], 20.0f);
    EXPECT_EQ(out[1], 0.0f);

    particles->dataAsFloat(velocity, 2, listed, false, out);
    EXPECT_EQ(out[0], 2.25f);
    EXPECT_EQ(out[1], -1e30f);
    EXPECT_EQ(out[2], 2.0f);
    EXPECT_EQ(out[3], 0.25f);
    EXPECT_EQ(out[5], 0.0f);

    float untouched[3] = {9, 9, 9};
    particles->dataAsFloat(none, 1, listed, false, untouched);
    EXPECT_EQ(untouched[0], 9.0f);

    char bytes[16];
    particles->dataInternalMultiple(pair, 2, listed, false, bytes);
    EXPECT_EQ(std::memcmp(bytes, particles->dataInternal(pair, 2), 8), 0);
    EXPECT_EQ(std::memcmp(bytes + 8, particles->dataInternal(pair, 0), 8), 0);
}

TEST(ParticlesSimple, SortNeedsAVectorPosition)
{
    struct Case
    {
        const char* name;
        ParticleAttributeType type;
        int count;
        const char* message;
    };
    const Case cases[] = {
        {"velocity", VECTOR, 3, "Sprinx: sort, Failed to find position in particle\n"},
        {"position", FLOAT, 3, "Sprinx: sort, position attribute is not a vector of size 3\n"},
        {"position", VECTOR, 2, "Sprinx: sort, position attribute is not a vector of size 3\n"},
    };
    for (const Case& c : cases) {
        OwnedParticles<ParticlesDataMutable> particles(create());
        particles->addAttribute(c.name, c.type, c.count);
        particles->addParticles(4);
        Capture err(std::cerr);
        particles->sort();
        std::vector<ParticleIndex> found{77};
        const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
        particles->findPoints(lo, hi, found);
        EXPECT_EQ(err.text(), std::string(c.message) + "Sprinx: findPoints without first calling sort()\n");
        EXPECT_EQ(found, std::vector<ParticleIndex>{77});
    }
}

TEST(ParticlesSimple, QueriesBeforeSortReportAndFindNothing)
{
    OwnedParticles<ParticlesDataMutable> particles(create());
    particles->addAttribute("position", VECTOR, 3);
    particles->addParticles(2);
    const float center[3] = {0, 0, 0};
    std::vector<ParticleIndex> points{5};
    std::vector<float> distances{1.0f};
    ParticleIndex array[2] = {9, 9};
    float arrayDistances[2];
    float radius2 = -1;
    Capture err(std::cerr);
    EXPECT_EQ(particles->findNPoints(center, 2, 10.0f, points, distances), 0.0f);
    EXPECT_EQ(particles->findNPoints(center, 2, 10.0f, array, arrayDistances, &radius2), 0);
    EXPECT_EQ(err.text(), "Sprinx: findNPoints without first calling sort()\n"
                          "Sprinx: findNPoints without first calling sort()\n");
    EXPECT_EQ(points, std::vector<ParticleIndex>{5});
    EXPECT_EQ(distances, std::vector<float>{1.0f});
    EXPECT_EQ(array[0], 9u);
    EXPECT_EQ(radius2, -1.0f);
}

TEST(ParticlesSimple, QueriesMapTreePositionsToParticles)
{
    OwnedParticles<ParticlesDataMutable> particles(create());
    ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
    particles->addParticles(20);
    for (int p = 0; p < 20; ++p) {
        float* v = particles->mutableValuesOf<float>(position, p);
        v[0] = static_cast<float>((p * 7) % 20);
        v[1] = v[2] = 0;
    }
    particles->sort();
    // Corners in either order, faces included; entries already in the list stay in front.
    std::vector<ParticleIndex> found{1000};
    const float a[3] = {3, 1, 1}, b[3] = {1, 0, 0};
    particles->findPoints(a, b, found);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0], 1000u);
    std::vector<ParticleIndex> particlesFound(found.begin() + 1, found.end());
    std::sort(particlesFound.begin(), particlesFound.end());
    EXPECT_EQ(particlesFound, (std::vector<ParticleIndex>{3, 6, 9})); // x = 1, 2, 3

    const float center[3] = {10.2f, 0, 0};
    std::vector<ParticleIndex> nearest;
    std::vector<float> distances;
    const float radius2 = particles->findNPoints(center, 1, 5.0f, nearest, distances);
    ASSERT_EQ(nearest.size(), 1u);
    EXPECT_EQ(nearest[0], 10u); // x = 10
    EXPECT_FLOAT_EQ(radius2, distances[0]);

    // Positions changed after sort() are not seen until the next sort().
    particles->mutableValuesOf<float>(position, 10)[0] = 100;
    particles->findNPoints(center, 1, 5.0f, nearest, distances);
    EXPECT_EQ(nearest, std::vector<ParticleIndex>{10});
    particles->sort();
    particles->findNPoints(center, 1, 5.0f, nearest, distances);
    EXPECT_EQ(nearest, std::vector<ParticleIndex>{13}); // x = 11
}

TEST(ParticlesSimple, VectorQueryWithMoreWantedThanFound)
{
    OwnedParticles<ParticlesDataMutable> particles(create());
    ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
    particles->addParticles(2);
    particles->mutableValuesOf<float>(position, 1)[1] = 1.0f;
    particles->sort();
    const float center[3] = {0, 0, 0};
    std::vector<ParticleIndex> nearest{4, 4, 4, 4};
    std::vector<float> distances;
    EXPECT_EQ(particles->findNPoints(center, 3, 2.0f, nearest, distances), 4.0f);
    EXPECT_EQ(nearest.size(), 2u);
    EXPECT_EQ(distances.size(), 2u);
    EXPECT_EQ(particles->findNPoints(center, -3, 2.0f, nearest, distances), 4.0f);
    EXPECT_TRUE(nearest.empty());
    EXPECT_TRUE(distances.empty());
}

TEST(ParticlesSimpleInterleave, RecordLayoutAndValuesSurviveAddAttribute)
{
    OwnedParticles<ParticlesDataMutable> particles(createInterleave());
    ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
    particles->addParticles(4);
    for (int p = 0; p < 4; ++p) {
        float* v = particles->mutableValuesOf<float>(position, p);
        v[0] = p;
        v[1] = p + 0.5f;
        v[2] = -p;
    }
    ParticleAttribute id = particles->addAttribute("id", INT, 1);
    const char* base = static_cast<const char*>(particles->dataInternal(position, 0));
    EXPECT_EQ(static_cast<const char*>(particles->dataInternal(id, 0)) - base, 12);
    EXPECT_EQ(static_cast<const char*>(particles->dataInternal(position, 1)) - base, 16);
    for (int p = 0; p < 4; ++p) {
        const float* v = particles->valuesOf<float>(position, p);
        EXPECT_EQ(v[0], p);
        EXPECT_EQ(v[1], p + 0.5f);
        EXPECT_EQ(v[2], -p);
        EXPECT_EQ(*particles->valuesOf<int>(id, p), 0);
    }
    ParticlesDataMutable::iterator it = particles->setupIterator();
    ParticleAccessor positionAccess(position), idAccess(id);
    it.attachAccessor(positionAccess);
    it.attachAccessor(idAccess);
    EXPECT_EQ(positionAccess.stride, 16);
    EXPECT_EQ(idAccess.stride, 16);
    EXPECT_EQ(positionAccess.base, base);
    EXPECT_EQ(idAccess.base, base + 12);
}

TEST(ParticlesSimpleInterleave, AddParticlesGrowsGeometrically)
{
    OwnedParticles<ParticlesDataMutable> particles(createInterleave());
    particles->addAttribute("position", VECTOR, 3);
    ParticlesDataMutable::iterator it = particles->addParticles(25);
    EXPECT_EQ(reserved(particles.get()), 33);
    EXPECT_EQ(particles->numParticles(), 25);
    EXPECT_EQ(it.last, 24u);
    particles->addParticles(8);
    EXPECT_EQ(reserved(particles.get()), 33);
    particles->addParticles(1);
    EXPECT_EQ(reserved(particles.get()), 49);
}

TEST(ParticlesSimpleInterleave, SpatialAndBulkOperationsAreSilentStubs)
{
    OwnedParticles<ParticlesDataMutable> particles(createInterleave());
    ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
    particles->addParticles(3);
    Capture out(std::cout), err(std::cerr);
    particles->sort();
    const float lo[3] = {-10, -10, -10}, hi[3] = {10, 10, 10};
    std::vector<ParticleIndex> found{8};
    particles->findPoints(lo, hi, found);
    EXPECT_EQ(found, std::vector<ParticleIndex>{8});
    std::vector<float> distances{2.0f};
    EXPECT_EQ(particles->findNPoints(lo, 3, 100.0f, found, distances), 0.0f);
    EXPECT_EQ(found, std::vector<ParticleIndex>{8});
    EXPECT_EQ(distances, std::vector<float>{2.0f});
    ParticleIndex array[3] = {5, 5, 5};
    float arrayDistances[3] = {1, 1, 1}, radius2 = -1;
    EXPECT_EQ(particles->findNPoints(lo, 3, 100.0f, array, arrayDistances, &radius2), 0);
    EXPECT_EQ(array[0], 5u);
    EXPECT_EQ(radius2, -1.0f);
    const ParticleIndex listed[] = {0, 1};
    float values[6] = {4, 4, 4, 4, 4, 4};
    particles->dataAsFloat(position, 2, listed, false, values);
    particles->dataInternalMultiple(position, 2, listed, false, reinterpret_cast<char*>(values));
    EXPECT_EQ(values[0], 4.0f);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(err.text(), "");
}

TEST(ParticleHeaders, KeepsDuplicatesAndStoresNoValues)
{
    OwnedParticles<ParticleHeaders> headers(new ParticleHeaders());
    Capture err(std::cerr);
    ParticleAttribute first = headers->addAttribute("id", INT, 1);
    ParticleAttribute second = headers->addAttribute("id", FLOAT, 2);
    EXPECT_EQ(err.text(), "");
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(second.index, 1);
    EXPECT_EQ(headers->numAttributes(), 2);
    ParticleAttribute found;
    ASSERT_TRUE(headers->attributeInfo("id", found));
    EXPECT_EQ(found.index, 1);
    EXPECT_EQ(found.type, FLOAT);
    EXPECT_FALSE(headers->attributeInfo(2, found));
    EXPECT_FALSE(headers->attributeInfo(-1, found));

    expectEnd(headers->addParticles(100));
    EXPECT_EQ(headers->numParticles(), 100);
    headers->addParticles(-7);
    EXPECT_EQ(headers->addParticle(), 100u);
    // Declarations past INT_MAX particles are dropped instead of wrapping the count.
    headers->addParticles(INT_MAX);
    EXPECT_EQ(headers->numParticles(), 101);
    headers->addParticles(INT_MAX - 101);
    EXPECT_EQ(headers->addParticle(), static_cast<ParticleIndex>(INT_MAX));
    EXPECT_EQ(headers->numParticles(), INT_MAX);
    expectEnd(headers->setupIterator());
    expectEnd(headers->setupConstIterator());
    EXPECT_EQ(headers->dataInternal(first, 0), nullptr);
    EXPECT_EQ(headers->registerIndexedStr(first, "a"), -1);
    EXPECT_EQ(headers->lookupIndexedStr(first, "a"), -1);
    EXPECT_TRUE(headers->indexedStrs(second).empty());
    OwnedParticles<ParticleHeaders> other(new ParticleHeaders());
    EXPECT_EQ(&headers->indexedStrs(first), &other->indexedStrs(first));
}

TEST(ParticleModel, TypeNamesAndComponentSizes)
{
    struct Case
    {
        int type;
        const char* name;
        int size;
    };
    const Case cases[] = {{0, "NONE", 0},       {1, "VECTOR", 4},  {2, "FLOAT", 4},   {3, "INT", 4},
                          {4, "INDEXEDSTR", 4}, {5, "UNKNOWN", 0}, {-1, "UNKNOWN", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(TypeName(static_cast<ParticleAttributeType>(c.type)), c.name);
        EXPECT_EQ(componentSize(static_cast<ParticleAttributeType>(c.type)), c.size);
    }
}

TEST(ParticleModel, PrintShowsTheFirstTenParticles)
{
    OwnedParticles<ParticlesDataMutable> particles(create());
    ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
    ParticleAttribute id = particles->addAttribute("id", INT, 1);
    particles->addAttribute("nothing", NONE, 2);
    particles->addParticles(12);
    for (int p = 0; p < 12; ++p) {
        float* v = particles->mutableValuesOf<float>(position, p);
        v[0] = p + 0.5f;
        v[1] = -1;
        v[2] = 1e-7f;
        *particles->mutableValuesOf<int>(id, p) = -p;
    }
    std::string expected = "Particle count 12\nAttribute count 3\nattribute position 1 3\nattribute id 3 1\n"
                           "attribute nothing 0 2\nnum to print 10\n";
    for (int p = 0; p < 10; ++p)
        expected += std::to_string(p) + ": " + std::to_string(p) + ".5-11e-07" + std::to_string(-p) + "\n";
    {
        Capture out(std::cout);
        print(particles.get());
        EXPECT_EQ(out.text(), expected);
    }

    OwnedParticles<ParticlesDataMutable> empty(createInterleave());
    Capture out(std::cout);
    print(empty.get());
    EXPECT_EQ(out.text(), "Particle count 0\nAttribute count 0\nnum to print 0\n");
}

// Passes if the call returns; there is no result to check.
TEST(ParticleModel, FreeCachedOfNullDoesNothing) { freeCached(nullptr); }
