// Concurrent use: queries on one sorted container, and the read cache from many threads.
#include "ModelTestUtil.h"
#include "ParticleCaching.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

using namespace Sprinx;

namespace {

// Fills a container with positions between 0 and 100 on each axis. The same count and seed repeat
// the same cloud within a build. The caller owns the result and must release it.
ParticlesDataMutable* randomCloud(int count, unsigned seed)
{
    ParticlesDataMutable* particles = create();
    ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
    particles->addParticles(count);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(0.0f, 100.0f);
    for (int p = 0; p < count; ++p) {
        float* v = particles->mutableValuesOf<float>(position, p);
        v[0] = uniform(random);
        v[1] = uniform(random);
        v[2] = uniform(random);
    }
    return particles;
}

// One box query and one nearest-points query, with the answers found on a single thread before the
// others start. The threads only read these, so they need no lock.
struct Query
{
    float lo[3], hi[3], center[3];
    std::vector<ParticleIndex> inBox;
    std::vector<ParticleIndex> nearest;
};

// Takes a copy and orders it, so that two results compare equal whatever order the tree returned
// them in.
std::vector<ParticleIndex> sorted(std::vector<ParticleIndex> values)
{
    std::sort(values.begin(), values.end());
    return values;
}

} // namespace

TEST(ModelThreads, QueriesShareOneTreeWhileContainersComeAndGo)
{
    OwnedParticles<ParticlesDataMutable> cloud(randomCloud(20000, 7));
    // The tree has to exist before any query, and nothing changes the cloud after this, which is
    // what lets the threads share it.
    cloud->sort();
    std::mt19937 random(11);
    std::uniform_real_distribution<float> uniform(0.0f, 95.0f);
    std::vector<Query> queries(32);
    for (Query& q : queries) {
        for (int a = 0; a < 3; ++a) {
            q.lo[a] = uniform(random);
            // A box of side 10 covers a thousandth of the cloud's volume, so about 20 of the 20000
            // particles are expected in one that lies fully inside.
            q.hi[a] = q.lo[a] + 10.0f;
            q.center[a] = uniform(random);
        }
        cloud->findPoints(q.lo, q.hi, q.inBox);
        std::vector<float> distances;
        cloud->findNPoints(q.center, 10, 20.0f, q.nearest, distances);
        q.inBox = sorted(q.inBox);
        q.nearest = sorted(q.nearest);
    }

    const ParticlesData* shared = cloud.get();
    std::atomic<int> mismatches(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop goes on changing it; the rest is by reference
        // and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                // Starts are 5 apart: thread 0 runs queries 0 to 19 and thread 1 runs 5 to 24, so
                // threads meet the same queries at different times. The modulo wraps thread 7's
                // last index, 54, to 22.
                const Query& q = queries[(t * 5 + round) % queries.size()];
                std::vector<ParticleIndex> found;
                shared->findPoints(q.lo, q.hi, found);
                std::vector<ParticleIndex> nearest;
                std::vector<float> distances;
                shared->findNPoints(q.center, 10, 20.0f, nearest, distances);
                if (sorted(found) != q.inBox || sorted(nearest) != q.nearest) ++mismatches;
            }
        });
    }
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int round = 0; round < 20; ++round) {
                // Seeds do not repeat across threads: thread 0 uses 100 to 119, thread 1 uses 150
                // to 169.
                ParticlesDataMutable* own = randomCloud(500, 100u + t * 50 + round);
                own->sort();
                own->release();
                ParticlesDataMutable* interleaved = createInterleave();
                interleaved->addParticles(10);
                interleaved->release();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(ModelThreads, ReadCachedFromEightThreads)
{
    testutil::TempDir dir;
    const std::string names[2] = {dir.file("a.pdc"), dir.file("b.pdc")};
    for (int i = 0; i < 2; ++i) {
        // The files hold 200 and 201 particles, so the count alone tells which one a read
        // returned.
        ParticlesDataMutable* particles = randomCloud(200 + i, 3u + i);
        write(names[i].c_str(), *particles);
        particles->release();
    }
    ParticlesDataMutable* probe = read(names[0].c_str());
    if (!probe) GTEST_SKIP() << "no pdc reader or writer yet";
    probe->release();

    // All threads ask for one name at once: every one of them gets the same container.
    std::vector<ParticlesData*> first(8, nullptr);
    std::atomic<int> ready(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            // A starting gate: each thread reports in and then waits for all eight, so that the
            // first reads overlap as closely as possible.
            ++ready;
            while (ready.load() < 8) std::this_thread::yield();
            // Each thread writes only its own element and the vector is not resized, so no lock is
            // needed; the join makes the values visible to the main thread.
            first[t] = readCached(names[0].c_str(), true);
        });
    }
    for (std::thread& thread : threads) thread.join();
    threads.clear();
    ASSERT_NE(first[0], nullptr);
    for (ParticlesData* got : first) EXPECT_EQ(got, first[0]);
    {
        // The block drops the lock before the next threads start, as their reads and releases need
        // it.
        SprinxMutexLock lock(cacheMutex());
        EXPECT_EQ(cachedParticlesCount[first[0]], 8);
    }

    std::atomic<int> failures(0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 30; ++round) {
                // Neighbouring threads take opposite files in each round. The first file stays
                // cached through the references in first, while the second can leave the cache and
                // be read again whenever its last user releases it.
                const std::string& name = names[(t + round) % 2];
                ParticlesData* particles = readCached(name.c_str(), round % 2 == 0);
                // name refers to an element of names, so comparing addresses tells which file was
                // asked for.
                if (!particles || particles->numParticles() != (&name == &names[0] ? 200 : 201)) ++failures;
                if (particles) particles->release();
            }
            // Gives back this thread's reference from the first phase, so the first file cannot
            // leave the cache before all eight threads get here.
            first[t]->release();
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    SprinxMutexLock lock(cacheMutex());
    // Every successful read has been matched by a release, so neither name may still have an
    // entry.
    EXPECT_EQ(cachedParticles.count(names[0]), 0u);
    EXPECT_EQ(cachedParticles.count(names[1]), 0u);
}
