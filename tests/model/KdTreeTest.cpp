// The kd-tree: its shape, boundaries, and both queries against a brute-force scan.
#include "KdTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

using Sprinx::BBox;
// These tests drive the tree in its working order: setPoints takes the coordinates, sort builds,
// and only then do findPoints and findNPoints give results. Both queries answer in tree positions,
// which id() turns back into input indexes, so expectations can be written against the input
// array. Small hand-made inputs pin down the split, the bounds and the edge cases. The
// parameterised suite then checks the shape recursively and compares random queries with a linear
// scan.
typedef Sprinx::KdTree<3> Tree;

namespace {

// Comparisons such as < and <= are false for NaN, so in the scans a point with one such coordinate
// is in no box and within no radius.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

BBox<3> box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    const float lo[3] = {x0, y0, z0}, hi[3] = {x1, y1, z1};
    return BBox<3>(lo, hi);
}

// The loop overwrites each tree position with the input index stored there. The result keeps tree
// order, so it is not sorted by id.
std::vector<uint64_t> boxIds(const Tree& tree, const BBox<3>& query)
{
    std::vector<uint64_t> found;
    tree.findPoints(found, query);
    for (uint64_t& position : found) position = tree.id(static_cast<int>(position));
    return found;
}

// The grouping of the sum matters, because float addition is not associative and the brute-force
// test compares this value with the tree's distances for exact equality.
float distance2(const float* p, const float* q)
{
    const float dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    return (dx * dx + dy * dy) + dz * dz;
}

// Places NaN after every number and treats two NaN as equal: (5, NaN) is true, while (NaN, 5) and
// (NaN, NaN) are false. A plain < would leave NaN without a place in the order.
bool lessNaNLast(float a, float b) { return a < b || (!std::isnan(a) && std::isnan(b)); }

// Every left descendant is not after its root on the root's axis, every right one not before.
void checkShape(const Tree& tree, int position, int size, int axis)
{
    // This must come before the next line, since __builtin_clz is undefined for zero.
    if (size <= 1) return;
    // The largest power of two not above size. For size 10 it is 8, which gives 7 nodes on the
    // left and 2 on the right; with the root they make up 10 again.
    const unsigned power = 1u << (31 - __builtin_clz(static_cast<unsigned>(size)));
    const int left = static_cast<int>(power) - 1, right = size - static_cast<int>(power);
    const float split = tree.point(position).p[axis];
    // Nodes lie in preorder: the root, then its whole left subtree, then the right one. Values
    // equal to the split may stand on either side, so only a strictly wrong order fails.
    for (int i = position + 1; i <= position + left; ++i)
        ASSERT_FALSE(lessNaNLast(split, tree.point(i).p[axis])) << "left of " << position;
    for (int i = position + left + 1; i < position + size; ++i)
        ASSERT_FALSE(lessNaNLast(tree.point(i).p[axis], split)) << "right of " << position;
    checkShape(tree, position + 1, left, (axis + 1) % 3);
    checkShape(tree, position + left + 1, right, (axis + 1) % 3);
}

} // namespace

TEST(KdTree, TenPointsOnXHaveSevenAtTheRoot)
{
    const float shuffled[10] = {4, 9, 0, 7, 2, 5, 8, 1, 6, 3};
    std::vector<float> coordinates;
    for (float x : shuffled) coordinates.insert(coordinates.end(), {x, 0, 0});
    Tree tree;
    tree.setPoints(coordinates.data(), 10);
    tree.sort();
    EXPECT_EQ(tree.point(0).p[0], 7.0f);
    // The value 7 stood at index 3 of the shuffled input.
    EXPECT_EQ(tree.id(0), 3u);
    // Sets are used because the root fixes only which values fall on each side, not their order
    // there.
    std::set<float> left, right;
    for (int i = 1; i <= 7; ++i) left.insert(tree.point(i).p[0]);
    for (int i = 8; i <= 9; ++i) right.insert(tree.point(i).p[0]);
    EXPECT_EQ(left, (std::set<float>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(right, (std::set<float>{8, 9}));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(shuffled[tree.id(i)], tree.point(i).p[0]);
}

TEST(KdTree, BoundsAndBuildState)
{
    Tree tree;
    EXPECT_EQ(tree.bbox().lo[1], FLT_MAX);
    // FLT_MIN is the smallest positive normal float, not the lowest one. The all-negative points
    // below would reveal it if it stayed on as a maximum.
    EXPECT_EQ(tree.bbox().hi[1], FLT_MIN);
    const float points[] = {-3, -2, -5, -1, kNaN, -4, -2, -6, -7};
    tree.setPoints(points, 3);
    EXPECT_EQ(tree.bbox().lo[0], -3.0f);
    EXPECT_EQ(tree.bbox().hi[0], -1.0f);
    // The y values are -2, NaN and -6, and NaN is passed over. The other coordinates of that same
    // point still count: it supplies the maxima -1 on x and -4 on z.
    EXPECT_EQ(tree.bbox().lo[1], -6.0f);
    EXPECT_EQ(tree.bbox().hi[1], -2.0f);
    EXPECT_EQ(tree.bbox().hi[2], -4.0f);

    EXPECT_TRUE(boxIds(tree, box(-10, -10, -10, 0, 0, 0)).empty()); // not built yet
    tree.sort();
    EXPECT_TRUE(tree.isBuilt());
    const float moved[] = {1, 1, 1, 2, 2, 2};
    // New points clear the built state and start the bounds afresh, so lo on x becomes 1 and does
    // not keep the earlier -3.
    tree.setPoints(moved, 2);
    EXPECT_FALSE(tree.isBuilt());
    EXPECT_EQ(tree.bbox().lo[0], 1.0f);
    tree.sort();
    tree.sort();
    EXPECT_EQ(boxIds(tree, box(0, 0, 0, 3, 3, 3)).size(), 2u);

    tree.setPoints(nullptr, 0);
    EXPECT_EQ(tree.bbox().lo[0], FLT_MAX);
    tree.sort();
    EXPECT_TRUE(boxIds(tree, box(-FLT_MAX, -FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX)).empty());
    uint64_t index = 7;
    float distance = -1, radius2 = -1;
    const float center[3] = {0, 0, 0};
    EXPECT_EQ(tree.findNPoints(&index, &distance, &radius2, center, 1, 10.0f), 0);
    // On an empty tree the radius is left unwritten. A tree with points writes it even when
    // nothing is near enough, as the next test shows.
    EXPECT_EQ(radius2, -1.0f);
}

TEST(KdTree, OnePointOnFacesAndRadius)
{
    const float point[3] = {1, 2, 3};
    Tree tree;
    tree.setPoints(point, 1);
    tree.sort();
    struct Case
    {
        BBox<3> query;
        bool found;
    };
    const Case cases[] = {
        {box(0, 0, 0, 5, 5, 5), true},      {box(1, 2, 3, 1, 2, 3), true},        {box(1, 0, 0, 4, 4, 4), true},
        {box(0, 0, 0, 1, 2, 3), true},      {box(1.01f, 0, 0, 4, 4, 4), false},   {box(0, 0, 3.01f, 4, 4, 4), false},
        {box(0, 0, 0, 0.99f, 5, 5), false}, {box(-5, -5, -5, -1, -1, -1), false},
    };
    for (const Case& c : cases) EXPECT_EQ(boxIds(tree, c.query).size(), c.found ? 1u : 0u);

    // Strictly within the radius: a point at exactly the radius is not found.
    const float center[3] = {1, 2, 0};
    uint64_t index = 9;
    float distance = -1, radius2 = -1;
    EXPECT_EQ(tree.findNPoints(&index, &distance, &radius2, center, 1, 3.0f), 0);
    EXPECT_EQ(radius2, 9.0f);
    EXPECT_EQ(tree.findNPoints(&index, &distance, &radius2, center, 1, 3.001f), 1);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(distance, 9.0f);
    EXPECT_EQ(radius2, 9.0f);
}

TEST(KdTree, BoxFacesTouchingTheBounds)
{
    std::vector<float> grid;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            for (int z = 0; z < 4; ++z) grid.insert(grid.end(), {float(x), float(y), float(z)});
    Tree tree;
    tree.setPoints(grid.data(), 64);
    tree.sort();
    // The plane x = 3 holds 4 * 4 = 16 points. Below, only the corner at the origin touches the
    // second box, and the third takes 4 x values, one y and two z values, which is 8.
    EXPECT_EQ(boxIds(tree, box(3, -1, -1, 10, 10, 10)).size(), 16u);
    EXPECT_EQ(boxIds(tree, box(-5, -5, -5, 0, 0, 0)).size(), 1u);
    EXPECT_EQ(boxIds(tree, box(-1, 3, 0, 5, 5, 1)).size(), 8u);
    EXPECT_TRUE(boxIds(tree, box(3.5f, 0, 0, 10, 10, 10)).empty());
    EXPECT_TRUE(boxIds(tree, box(0, 0, -9, 3, 3, -0.5f)).empty());
}

TEST(KdTree, NearestWithFewerPointsOrNoneWanted)
{
    const float points[] = {0, 0, 0, 1, 0, 0, 0, 2, 0, 10, 10, 10};
    Tree tree;
    tree.setPoints(points, 4);
    tree.sort();
    const float center[3] = {0, 0, 0};
    uint64_t ids[8];
    float distances[8], radius2 = 0;
    // The squared distances are 0, 1, 4 and 300 against a limit of 25. Three hits do not fill
    // eight places, so the radius stays at 25.
    EXPECT_EQ(tree.findNPoints(ids, distances, &radius2, center, 8, 5.0f), 3);
    EXPECT_EQ(radius2, 25.0f);
    std::multiset<float> found(distances, distances + 3);
    EXPECT_EQ(found, (std::multiset<float>{0, 1, 4}));

    // Three wanted and three within reach: the heap's root is the farthest, and the radius shrinks to it.
    EXPECT_EQ(tree.findNPoints(ids, distances, &radius2, center, 3, 5.0f), 3);
    EXPECT_EQ(distances[0], 4.0f);
    EXPECT_EQ(radius2, 4.0f);

    for (int n : {0, -1, INT_MIN}) {
        uint64_t untouched[8] = {77};
        float untouchedDistance[8] = {-2}, untouchedRadius = -3;
        EXPECT_EQ(tree.findNPoints(untouched, untouchedDistance, &untouchedRadius, center, n, 5.0f), 0);
        EXPECT_EQ(untouched[0], 77u);
        EXPECT_EQ(untouchedDistance[0], -2.0f);
        EXPECT_EQ(untouchedRadius, -3.0f);
    }
    std::vector<uint64_t> list{1, 2};
    std::vector<float> listDistances{1, 2};
    // The vector overload empties whatever the lists held and returns the squared radius, even for
    // a negative count.
    EXPECT_EQ(tree.findNPoints(list, listDistances, center, -4, 5.0f), 25.0f);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(listDistances.empty());
    EXPECT_EQ(tree.findNPoints(list, listDistances, center, INT_MAX, 5.0f), 25.0f);
    EXPECT_EQ(list.size(), 3u);
}

class KdTreeBruteForce : public ::testing::TestWithParam<int>
{};

// Random points with many repeated coordinates and some NaN; both queries must match a scan
// over the points without NaN.
TEST_P(KdTreeBruteForce, QueriesMatchAScan)
{
    const int n = GetParam();
    // A fixed seed per size makes a failing run repeatable.
    std::mt19937 random(1234u + static_cast<unsigned>(n));
    std::uniform_real_distribution<float> uniform(-50.0f, 50.0f);
    std::uniform_int_distribution<int> coarse(-5, 5);
    std::uniform_int_distribution<int> kind(0, 19);
    std::vector<float> points(static_cast<size_t>(n) * 3);
    for (float& c : points) {
        // Of twenty equally likely values, one gives NaN, seven give a multiple of 10 from -50 to
        // 50, and twelve give an arbitrary float. The multiples produce many ties on the split
        // planes.
        const int k = kind(random);
        c = k == 0 ? kNaN : k < 8 ? static_cast<float>(coarse(random)) * 10.0f : uniform(random);
    }
    Tree tree;
    tree.setPoints(points.data(), n);
    tree.sort();
    checkShape(tree, 0, n, 0);
    // The sorted ids must be exactly 0 to n - 1, so building neither lost nor doubled a point.
    std::vector<uint64_t> seen;
    for (int i = 0; i < n; ++i) seen.push_back(tree.id(i));
    std::sort(seen.begin(), seen.end());
    for (int i = 0; i < n; ++i) ASSERT_EQ(seen[i], static_cast<uint64_t>(i));

    const int queries = n > 10000 ? 12 : 40;
    for (int q = 0; q < queries; ++q) {
        float lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            // In every third query one face per axis lies on a multiple of 10, where many points
            // sit exactly on it.
            float x = uniform(random), y = q % 3 == 0 ? static_cast<float>(coarse(random)) * 10.0f : uniform(random);
            lo[a] = std::min(x, y);
            hi[a] = std::max(x, y);
        }
        std::vector<uint64_t> found;
        tree.findPoints(found, BBox<3>(lo, hi));
        // Preorder is ascending tree position.
        ASSERT_TRUE(std::is_sorted(found.begin(), found.end()));
        std::vector<uint64_t> ids;
        for (uint64_t position : found) ids.push_back(tree.id(static_cast<int>(position)));
        std::sort(ids.begin(), ids.end());
        std::vector<uint64_t> expected;
        for (int i = 0; i < n; ++i) {
            const float* p = &points[static_cast<size_t>(i) * 3];
            bool inside = true;
            for (int a = 0; a < 3; ++a) inside = inside && lo[a] <= p[a] && p[a] <= hi[a];
            if (inside) expected.push_back(static_cast<uint64_t>(i));
        }
        ASSERT_EQ(ids, expected) << "box query " << q;

        const float center[3] = {uniform(random), q % 4 == 0 ? 0.0f : uniform(random), uniform(random)};
        const int wanted = 1 + q % 17;
        // The square of 1e30 overflows a float to infinity, so every point without NaN is within
        // reach.
        const float maxRadius = q % 5 == 0 ? 1e30f : 5.0f + static_cast<float>(q);
        std::vector<uint64_t> nearest;
        std::vector<float> nearestDistances;
        const float radius2 = tree.findNPoints(nearest, nearestDistances, center, wanted, maxRadius);
        std::vector<float> all;
        for (int i = 0; i < n; ++i) {
            const float d = distance2(&points[static_cast<size_t>(i) * 3], center);
            if (d < maxRadius * maxRadius) all.push_back(d);
        }
        std::sort(all.begin(), all.end());
        const size_t k = std::min(all.size(), static_cast<size_t>(wanted));
        ASSERT_EQ(nearest.size(), k) << "nearest query " << q;
        std::vector<float> got;
        for (size_t i = 0; i < k; ++i) {
            const uint64_t id = tree.id(static_cast<int>(nearest[i]));
            ASSERT_EQ(nearestDistances[i], distance2(&points[id * 3], center));
            got.push_back(nearestDistances[i]);
        }
        // A full result has its farthest hit in slot 0 and that distance as the radius. A partly
        // filled one leaves the radius at the given maximum.
        if (k == static_cast<size_t>(wanted)) {
            ASSERT_EQ(radius2, *std::max_element(got.begin(), got.end()));
            ASSERT_EQ(nearestDistances[0], radius2);
        } else {
            ASSERT_EQ(radius2, maxRadius * maxRadius);
        }
        std::sort(got.begin(), got.end());
        // Distances are compared rather than ids, because points at equal distance may replace one
        // another at the cut-off.
        ASSERT_EQ(got, std::vector<float>(all.begin(), all.begin() + static_cast<long>(k))) << "nearest query " << q;
        std::set<uint64_t> distinct(nearest.begin(), nearest.end());
        ASSERT_EQ(distinct.size(), k);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, KdTreeBruteForce, ::testing::Values(0, 1, 2, 3, 5, 10, 31, 100, 1000, 10000, 100000));
