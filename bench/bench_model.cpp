// The data model's hot paths: kd-tree build and queries next to nanoflann, and filling a
// column-wise container next to a plain memcpy of the same bytes.
#include "ParticleSimple.h"
#include "Sprinx.h"

#include <benchmark/benchmark.h>
#include <nanoflann.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// Both libraries index this many points, and the same count scales the per-point figures, so a
// change here keeps the comparison even.
const int treePoints = 1000000;
// Each query benchmark steps through this many prepared points and wraps around, so any iteration
// count works.
const int queryCount = 1024;
// A cube of this side holds about 1% of the unit cube's points.
const float boxSide = std::cbrt(0.01f);

// Filled once, on the first call, as interleaved x, y, z. The fixed seed gives both libraries the
// same points on every run.
const std::vector<float>& cloud()
{
    static const std::vector<float> points = [] {
        std::vector<float> p(static_cast<size_t>(treePoints) * 3);
        std::mt19937 random(42);
        std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
        for (float& c : p) c = uniform(random);
        return p;
    }();
    return points;
}

// Serves both as centres for the nearest-point queries and as low corners for the box queries.
// With boxSide about 0.215 the coordinates stay below about 0.785, so a corner plus boxSide stays
// within the unit cube and no box loses volume at the border.
const std::vector<float>& queryPoints()
{
    static const std::vector<float> points = [] {
        std::vector<float> p(static_cast<size_t>(queryCount) * 3);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> uniform(0.0f, 1.0f - boxSide);
        for (float& c : p) c = uniform(random);
        return p;
    }();
    return points;
}

// The caller owns the result and ends it with release(). The particles must be added before
// dataInternal() is asked for particle 0, because the copy fills all the rows in one go and relies
// on the position column being contiguous, three floats per particle.
Sprinx::ParticlesDataMutable* makeContainer()
{
    Sprinx::ParticlesDataMutable* particles = Sprinx::create();
    Sprinx::ParticleAttribute position = particles->addAttribute("position", Sprinx::VECTOR, 3);
    particles->addParticles(treePoints);
    std::memcpy(particles->dataInternal(position, 0), cloud().data(), cloud().size() * sizeof(float));
    return particles;
}

// Shared by the query benchmarks and kept until the process ends, so callers must not release it.
// The benchmark library may call a benchmark function several times while it settles on an
// iteration count; the static keeps the fill and sort from being repeated.
Sprinx::ParticlesDataMutable* sortedContainer()
{
    static Sprinx::ParticlesDataMutable* particles = [] {
        Sprinx::ParticlesDataMutable* made = makeContainer();
        made->sort();
        return made;
    }();
    return particles;
}

// The dataset interface nanoflann expects, laid over the interleaved array without owning it.
// Returning false from kdtree_get_bbox makes nanoflann compute the bounding box from the points
// itself.
struct Cloud
{
    const float* p;
    size_t kdtree_get_point_count() const { return static_cast<size_t>(treePoints); }
    float kdtree_get_pt(size_t index, size_t dim) const { return p[index * 3 + dim]; }
    template <class BBOX> bool kdtree_get_bbox(BBOX&) const { return false; }
};

typedef nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, Cloud>, Cloud, 3, uint32_t> Flann;

// nanoflann keeps a reference to its dataset rather than a copy, so this object has to outlive
// every index made from it; hence the static.
const Cloud& flannCloud()
{
    static const Cloud points{cloud().data()};
    return points;
}

// One index for the nanoflann query benchmarks, with at most 10 points per leaf, the same setting
// the build benchmark uses.
Flann& flannIndex()
{
    static Flann index(3, flannCloud(), nanoflann::KDTreeSingleIndexAdaptorParams(10));
    return index;
}

// Worked through for 1000000 points: the counter holds 0.001, and an iteration of 0.1 s gives
// 0.001 / 0.1 = 0.01, which kInvert turns into 100 ns per point.
void perPoint(benchmark::State& state, double points, const char* name)
{
    // time / (points * 1e-9 * iterations) = ns per point
    state.counters[name] =
        benchmark::Counter(points * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TreeBuild_Sprinx(benchmark::State& state)
{
    // Made and filled before the loop, so the copy is not timed. This is a container of its own,
    // not the shared sorted one, since it is sorted repeatedly and then released.
    Sprinx::ParticlesDataMutable* particles = makeContainer();
    for (auto _ : state) particles->sort();
    particles->release();
    perPoint(state, treePoints, "ns_per_point");
}

void BM_TreeBuild_Nanoflann(benchmark::State& state)
{
    for (auto _ : state) {
        // The index is local to the loop body, so its construction and its destruction are both
        // timed.
        Flann index(3, flannCloud(), nanoflann::KDTreeSingleIndexAdaptorParams(10));
        benchmark::DoNotOptimize(&index);
    }
    perPoint(state, treePoints, "ns_per_point");
}

void BM_Nearest10_Sprinx(benchmark::State& state)
{
    // Fetched before the loop, so a first call that has to build the container does not count
    // towards the query time.
    const Sprinx::ParticlesData* particles = sortedContainer();
    const float* queries = queryPoints().data();
    // Both output arrays must have room for the 10 results requested below.
    Sprinx::ParticleIndex ids[10];
    float distances[10], radius2;
    int q = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(particles->findNPoints(queries + 3 * q, 10, 10.0f, ids, distances, &radius2));
        q = (q + 1) % queryCount;
    }
    // Each iteration is one query. At 5 us per iteration the rate is 1e-6 / 5e-6 = 0.2, inverted
    // to 5.
    state.counters["us_per_query"] =
        benchmark::Counter(1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Nearest10_Nanoflann(benchmark::State& state)
{
    const Flann& index = flannIndex();
    const float* queries = queryPoints().data();
    uint32_t ids[10];
    float distances[10];
    int q = 0;
    for (auto _ : state) {
        // A result set carries the state of one search, so each query gets a new one, and init()
        // must attach the output arrays before the search. The distances it yields are squared, as
        // the L2 adaptor never takes a root.
        nanoflann::KNNResultSet<float, uint32_t> result(10);
        result.init(ids, distances);
        index.findNeighbors(result, queries + 3 * q, nanoflann::SearchParams());
        benchmark::DoNotOptimize(distances[0]);
        q = (q + 1) % queryCount;
    }
    state.counters["us_per_query"] =
        benchmark::Counter(1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Box1Percent_Sprinx(benchmark::State& state)
{
    const Sprinx::ParticlesData* particles = sortedContainer();
    const float* queries = queryPoints().data();
    std::vector<Sprinx::ParticleIndex> found;
    // Room for 20000 hits, twice the roughly 10000 expected, so that growing the vector does not
    // disturb the timing. clear() in the loop keeps that capacity.
    found.reserve(treePoints / 50);
    int q = 0;
    size_t total = 0;
    for (auto _ : state) {
        const float* lo = queries + 3 * q;
        const float hi[3] = {lo[0] + boxSide, lo[1] + boxSide, lo[2] + boxSide};
        found.clear();
        particles->findPoints(lo, hi, found);
        total += found.size();
        q = (q + 1) % queryCount;
    }
    state.counters["us_per_query"] =
        benchmark::Counter(1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Average hits per query, expected near 10000. The nanoflann version reports the same counter,
    // so a clear difference between the two means they are not answering the same question.
    state.counters["found"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
}

// nanoflann has no box query: walk its nodes, pruning by the split values, and test each
// reached leaf's points against the box.
void flannBoxWalk(const Flann::Node* node, const Flann& index, const float* points, const float lo[3],
                  const float hi[3], std::vector<uint32_t>& found)
{
    // Goes down one side by looping and recurses only where the box reaches both children, which
    // keeps the call depth low.
    while (node) {
        // A node without children is a leaf. Its left and right are a half-open range in vAcc, the
        // index's reordered list of point ids, so each entry has to be mapped back to the original
        // point array.
        if (!node->child1 && !node->child2) {
            for (size_t i = node->node_type.lr.left; i < node->node_type.lr.right; ++i) {
                const uint32_t id = index.vAcc[i];
                const float* p = points + 3 * static_cast<size_t>(id);
                if (lo[0] <= p[0] && p[0] <= hi[0] && lo[1] <= p[1] && p[1] <= hi[1] && lo[2] <= p[2] && p[2] <= hi[2])
                    found.push_back(id);
            }
            return;
        }
        // divlow is the upper end of the left child's points on this axis and divhigh the lower
        // end of the right child's. With divlow 0.48 and divhigh 0.52, a box from 0.49 to 0.51
        // lies in the gap: both tests fail, node becomes null and the walk ends.
        const int axis = node->node_type.sub.divfeat;
        const bool left = lo[axis] <= node->node_type.sub.divlow;
        const bool right = hi[axis] >= node->node_type.sub.divhigh;
        if (left && right) flannBoxWalk(node->child1, index, points, lo, hi, found);
        node = right ? node->child2 : (left ? node->child1 : nullptr);
    }
}

void BM_Box1Percent_Nanoflann(benchmark::State& state)
{
    const Flann& index = flannIndex();
    const float* queries = queryPoints().data();
    std::vector<uint32_t> found;
    found.reserve(treePoints / 50);
    int q = 0;
    size_t total = 0;
    for (auto _ : state) {
        const float* lo = queries + 3 * q;
        const float hi[3] = {lo[0] + boxSide, lo[1] + boxSide, lo[2] + boxSide};
        // flannBoxWalk only appends, so without this the hits of earlier queries would be counted
        // again.
        found.clear();
        flannBoxWalk(index.root_node, index, cloud().data(), lo, hi, found);
        total += found.size();
        q = (q + 1) % queryCount;
    }
    state.counters["us_per_query"] =
        benchmark::Counter(1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["found"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
}

const int fillParticles = 10000000;
// Two vectors of three 4-byte floats plus one 4-byte int make 28 bytes per particle, 280000000 in
// all. It must match the attributes BM_Fill10M_Sprinx adds.
const size_t fillBytes = static_cast<size_t>(fillParticles) * (12 + 12 + 4);

void BM_Fill10M_Sprinx(benchmark::State& state)
{
    for (auto _ : state) {
        // Creating and releasing the container are part of the timed work, just as malloc and free
        // are in the memcpy benchmark.
        Sprinx::ParticlesDataMutable* particles = Sprinx::create();
        Sprinx::ParticleAttribute position = particles->addAttribute("position", Sprinx::VECTOR, 3);
        Sprinx::ParticleAttribute velocity = particles->addAttribute("velocity", Sprinx::VECTOR, 3);
        Sprinx::ParticleAttribute id = particles->addAttribute("id", Sprinx::INT, 1);
        Sprinx::ParticlesDataMutable::iterator it = particles->addParticles(fillParticles);
        Sprinx::ParticleAccessor positionAccess(position), velocityAccess(velocity), idAccess(id);
        // An accessor has to be attached to the iterator before valuesAt() is used with that
        // iterator.
        it.attachAccessor(positionAccess);
        it.attachAccessor(velocityAccess);
        it.attachAccessor(idAccess);
        for (int i = 0; it.isValid(); ++it, ++i) {
            float* p = positionAccess.valuesAt<float>(it);
            float* v = velocityAccess.valuesAt<float>(it);
            // Exact for every i here, since a float represents all integers up to 16777216.
            const float f = static_cast<float>(i);
            p[0] = f;
            p[1] = f;
            p[2] = f;
            v[0] = -f;
            v[1] = -f;
            v[2] = -f;
            *idAccess.valuesAt<int>(it) = i;
        }
        benchmark::DoNotOptimize(particles->dataInternal(id, fillParticles - 1));
        particles->release();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fillBytes));
}

void BM_Fill10M_Memcpy(benchmark::State& state)
{
    std::vector<char> source(fillBytes, 1);
    for (auto _ : state) {
        char* target = static_cast<char*>(std::malloc(fillBytes));
        std::memcpy(target, source.data(), fillBytes);
        benchmark::DoNotOptimize(target);
        // Makes the compiler treat the copied bytes as observed; otherwise it could drop a copy
        // into memory that is freed straight away.
        benchmark::ClobberMemory();
        std::free(target);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fillBytes));
}

} // namespace

BENCHMARK(BM_TreeBuild_Sprinx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeBuild_Nanoflann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nearest10_Sprinx);
BENCHMARK(BM_Nearest10_Nanoflann);
BENCHMARK(BM_Box1Percent_Sprinx);
BENCHMARK(BM_Box1Percent_Nanoflann);
BENCHMARK(BM_Fill10M_Sprinx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fill10M_Memcpy)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
