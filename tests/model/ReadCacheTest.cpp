// The read cache: sharing, reference counts, failed reads.
#include "ModelTestUtil.h"
#include "ParticleCaching.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>

using namespace Sprinx;
using modeltest::Capture;

namespace {

// Writes a small pdc file of `count` particles with positions (i, 2i, 3i).
std::string writeSample(const testutil::TempDir& dir, const std::string& name, int count = 50)
{
    // Goes through create(), write() and release() in that order: write() reads the container, so
    // it is given back only once the file is on disk.
    ParticlesDataMutable* particles = create();
    ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
    particles->addParticles(count);
    for (int p = 0; p < count; ++p) {
        float* v = particles->mutableValuesOf<float>(position, p);
        // Each position follows from the index, so tests can predict query results: particle 10
        // lies at (10, 20, 30).
        v[0] = p;
        v[1] = 2.0f * p;
        v[2] = 3.0f * p;
    }
    const std::string path = dir.file(name);
    write(path.c_str(), *particles);
    particles->release();
    return path;
}

// The cache's reference count for this container, or 0 when it has no entry. The pointer serves
// only as a map key and is not followed, so a container that was already given back may be asked
// about.
int references(const ParticlesData* particles)
{
    SprinxMutexLock lock(cacheMutex());
    // find() rather than operator[], which would add a zero entry to the map being checked. The
    // const_cast is there only because the map's keys are non-const pointers.
    std::map<ParticlesData*, int>::const_iterator found =
        cachedParticlesCount.find(const_cast<ParticlesData*>(particles));
    return found == cachedParticlesCount.end() ? 0 : found->second;
}

bool cached(const std::string& name)
{
    SprinxMutexLock lock(cacheMutex());
    return cachedParticles.count(name) != 0;
}

class ReadCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sample = writeSample(dir, "sample.pdc");
        // A plain read() checks that the format works without adding a cache reference that the
        // tests would count. Skipping in SetUp keeps the test body from running.
        ParticlesDataMutable* probe = read(sample.c_str());
        if (!probe) GTEST_SKIP() << "no pdc reader or writer yet";
        probe->release();
    }
    testutil::TempDir dir;
    std::string sample;
};

// Runs a readCached call that must come back; a hang fails the test instead of blocking it.
ParticlesData* readCachedWithin(const std::string& name, bool sort)
{
    // std::launch::async is required: under the default policy the call could be deferred, and
    // wait_for would then never report ready. The lambda copies its arguments.
    std::future<ParticlesData*> pending =
        std::async(std::launch::async, [name, sort] { return readCached(name.c_str(), sort); });
    if (pending.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "readCached(" << name << ") did not return";
        std::cerr.flush();
        // Leaving normally would hang here, because the destructor of a future from std::async
        // waits for its task. _Exit runs no destructors, and ends the whole test program with
        // status 1.
        std::_Exit(1);
    }
    return pending.get();
}

} // namespace

TEST_F(ReadCache, SharedContainerLivesUntilTheLastRelease)
{
    ParticlesData* first = readCached(sample.c_str(), true);
    ASSERT_NE(first, nullptr);
    ParticlesData* second = readCached(sample.c_str(), true);
    EXPECT_EQ(first, second);
    EXPECT_EQ(references(first), 2);
    EXPECT_EQ(first->numParticles(), 50);

    // The first of two references goes: the count drops from 2 to 1 and the entry stays.
    first->release();
    EXPECT_TRUE(cached(sample));
    EXPECT_EQ(references(first), 1);
    // Still alive: its tree answers.
    std::vector<ParticleIndex> found;
    // Only x = 10 falls between 9.5 and 10.5, and y = 20 and z = 30 are inside the wide ranges, so
    // exactly particle 10 must come back.
    const float lo[3] = {9.5f, 0, 0}, hi[3] = {10.5f, 100, 100};
    second->findPoints(lo, hi, found);
    EXPECT_EQ(found, std::vector<ParticleIndex>{10});

    // freeCached() gives up a reference just as release() does, and being the last one it removes
    // the entry. From here on second is only an address to look up.
    freeCached(second);
    EXPECT_FALSE(cached(sample));
    EXPECT_EQ(references(second), 0);

    ParticlesData* third = readCached(sample.c_str(), false);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(references(third), 1);
    third->release();
    EXPECT_FALSE(cached(sample));
}

TEST_F(ReadCache, SortFlagOnlyCountsOnTheFirstRead)
{
    ParticlesData* unsorted = readCached(sample.c_str(), false);
    ParticlesData* again = readCached(sample.c_str(), true);
    ASSERT_NE(unsorted, nullptr);
    EXPECT_EQ(unsorted, again);
    {
        Capture err(std::cerr);
        std::vector<ParticleIndex> found;
        // This box holds particles 0 to 33, since 3i must not exceed 100. An empty result
        // therefore means the query was refused, not that nothing lay inside.
        const float lo[3] = {0, 0, 0}, hi[3] = {100, 100, 100};
        again->findPoints(lo, hi, found);
        EXPECT_EQ(err.text(), "Sprinx: findPoints without first calling sort()\n");
        EXPECT_TRUE(found.empty());
    }
    unsorted->release();
    again->release();
}

TEST_F(ReadCache, EachNameTextIsCachedOnItsOwn)
{
    // The extra "/./" names the same file with different text, and the cache compares text, so two
    // separate containers are expected.
    const std::string other = dir.path() + "/./sample.pdc";
    ParticlesData* a = readCached(sample.c_str(), false);
    ParticlesData* b = readCached(other.c_str(), false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(references(a), 1);
    EXPECT_EQ(references(b), 1);
    // A headers-only container of the same file is never counted and goes at once.
    ParticlesDataMutable* headers = readHeaders(sample.c_str());
    ASSERT_NE(headers, nullptr);
    EXPECT_EQ(references(headers), 0);
    headers->release();
    EXPECT_EQ(a->numParticles(), 50);
    a->release();
    b->release();
    EXPECT_FALSE(cached(sample));
    EXPECT_FALSE(cached(other));
}

TEST_F(ReadCache, FailedReadsReturnNullAndCacheNothing)
{
    struct Case
    {
        std::string name;
        std::string message;
    };
    // A truncated file makes the reader give back the container it had made, through the
    // cache's lock: that must not meet a lock the cache still holds.
    const std::string whole = testutil::readFile(sample);
    const std::string truncated = dir.file("truncated.pdc");
    testutil::writeFile(truncated, whole.substr(0, whole.size() / 2));
    const Case cases[] = {
        {dir.file("sample.nothing"), "Sprinx: No reader defined for extension nothing\n"},
        {dir.file("missing.pdc"), ""},
        {truncated, ""},
    };
    for (const Case& c : cases) {
        Capture err(std::cerr);
        EXPECT_EQ(readCachedWithin(c.name, true), nullptr) << c.name;
        // An empty message in the table means the exact text is left open; the next check still
        // demands that something was reported.
        if (!c.message.empty()) { EXPECT_EQ(err.text(), c.message); }
        EXPECT_NE(err.text(), "") << c.name;
        EXPECT_FALSE(cached(c.name));
    }
    // The lock is free again, and a good read after a bad one works.
    ParticlesData* good = readCachedWithin(sample, false);
    ASSERT_NE(good, nullptr);
    good->release();
    EXPECT_EQ(readCached(nullptr, false), nullptr);
}
