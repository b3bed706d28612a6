// A kd-tree without nodes: the points stored in preorder, every subtree's shape derived from its
// size alone (left subtree perfect, the rest on the right). Results are tree positions; `id` maps
// them back to the indices the points were given in.
#ifndef SPRINX_KDTREE_H
#define SPRINX_KDTREE_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace Sprinx {

template <int k> struct BBox
{
    float lo[k];
    float hi[k];

    // The empty box: inverted, so that it holds nothing.
    BBox()
    {
        for (int axis = 0; axis < k; ++axis) {
            lo[axis] = std::numeric_limits<float>::max();
            hi[axis] = std::numeric_limits<float>::min();
        }
    }
    BBox(const float* lower, const float* upper)
    {
        for (int axis = 0; axis < k; ++axis) {
            lo[axis] = lower[axis];
            hi[axis] = upper[axis];
        }
    }
};

template <int k> class KdTree
{
public:
    struct Point
    {
        float p[k];
    };

    struct NearestQuery
    {
        uint64_t* outIndices;
        float* outDistancesSquared;
        Point center;
        int wanted;
        int found;
        float radiusSquared;
    };

    // A point's ordering keys with the index it was given under, as the build moves it around.
    struct Entry
    {
        uint32_t key[k];
        uint32_t id;
    };

    // Orders entries by one axis. The keys order floats as numbers do, with NaN after every
    // number, so NaN coordinates only ever lie on the right of a number.
    struct ComparePointsById
    {
        int axis;
        explicit ComparePointsById(int axis) : axis(axis) {}
        bool operator()(const Entry& a, const Entry& b) const { return a.key[axis] < b.key[axis]; }
    };

    static uint32_t orderKey(float value)
    {
        if (value != value) return 0xffffffffu;
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
    }

    KdTree() : built(false) {}

    // Copies n points (k n floats); the tree must be built again with sort().
    void setPoints(const float* coordinates, int n)
    {
        if (n < 0 || !coordinates) n = 0;
        points.assign(reinterpret_cast<const Point*>(coordinates), reinterpret_cast<const Point*>(coordinates) + n);
        order.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) order[i] = static_cast<uint64_t>(i);
        bounds = BBox<k>();
        if (n > 0) {
            for (int axis = 0; axis < k; ++axis) {
                bounds.lo[axis] = std::numeric_limits<float>::infinity();
                bounds.hi[axis] = -std::numeric_limits<float>::infinity();
            }
            // Comparisons skip NaN, so bounds cover the points that can be found.
            for (const Point& point : points) {
                for (int axis = 0; axis < k; ++axis) {
                    if (point.p[axis] < bounds.lo[axis]) bounds.lo[axis] = point.p[axis];
                    if (point.p[axis] > bounds.hi[axis]) bounds.hi[axis] = point.p[axis];
                }
            }
        }
        built = false;
    }

    // Builds once; later calls do nothing until setPoints.
    void sort()
    {
        if (built) return;
        built = true;
        const int n = size();
        if (n <= 1) return;
        std::vector<Entry> entries(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            for (int axis = 0; axis < k; ++axis) entries[i].key[axis] = orderKey(points[i].p[axis]);
            entries[i].id = static_cast<uint32_t>(i);
        }
        buildSubtree(entries.data(), n, 0);
        std::vector<Point> reordered(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            reordered[i] = points[entries[i].id];
            order[i] = entries[i].id;
        }
        points.swap(reordered);
    }

    // Appends the tree position of every point inside the closed box, in preorder.
    void findPoints(std::vector<uint64_t>& result, const BBox<k>& box) const
    {
        const int n = size();
        if (n == 0 || !built) return;
        for (int axis = 0; axis < k; ++axis) {
            if (box.lo[axis] > bounds.hi[axis] || bounds.lo[axis] > box.hi[axis]) return;
        }
        struct Frame
        {
            int position, size, axis;
        };
        Frame pending[64];
        int top = 0;
        int position = 0, s = n, axis = 0;
        const Point* pts = points.data();
        for (;;) {
            const float* p = pts[position].p;
            bool inside = true;
            for (int d = 0; d < k; ++d) inside &= (box.lo[d] <= p[d]) & (p[d] <= box.hi[d]);
            if (inside) result.push_back(static_cast<uint64_t>(position));
            if (s > 1) {
                int left, right;
                split(s, left, right);
                const int next = axis + 1 == k ? 0 : axis + 1;
                // A NaN split hides nothing on the left; its right holds only NaN coordinates.
                const bool goLeft = !(p[axis] < box.lo[axis]);
                const bool goRight = right > 0 && box.hi[axis] >= p[axis];
                if (goLeft) {
                    if (goRight) pending[top++] = Frame{position + left + 1, right, next};
                    position += 1;
                    s = left;
                    axis = next;
                    continue;
                }
                if (goRight) {
                    position += left + 1;
                    s = right;
                    axis = next;
                    continue;
                }
            }
            if (top == 0) break;
            --top;
            position = pending[top].position;
            s = pending[top].size;
            axis = pending[top].axis;
        }
    }

    // Up to n nearest points strictly within maxRadius, in the caller's arrays (n entries each),
    // kept as a max-heap on distance once n are held. Returns how many were found.
    int findNPoints(uint64_t* result, float* distanceSquared, float* finalSearchRadius2, const float* center, int n,
                    float maxRadius) const
    {
        const float radiusSquared = maxRadius * maxRadius;
        if (size() == 0 || !built || n < 1) return 0;
        NearestQuery query;
        query.outIndices = result;
        query.outDistancesSquared = distanceSquared;
        for (int axis = 0; axis < k; ++axis) query.center.p[axis] = center[axis];
        query.wanted = n;
        query.found = 0;
        query.radiusSquared = radiusSquared;
        searchNearest(query, 0, size(), 0);
        if (finalSearchRadius2) *finalSearchRadius2 = query.radiusSquared;
        return query.found;
    }

    // Vector form: both lists end up with one entry per point found; returns the final squared radius.
    float findNPoints(std::vector<uint64_t>& result, std::vector<float>& distanceSquared, const float* center, int n,
                      float maxRadius) const
    {
        if (n < 0) n = 0;
        // No query finds more points than the tree holds, so a huge n costs no memory.
        const size_t room = static_cast<size_t>(std::min(n, size()));
        result.resize(room);
        distanceSquared.resize(room);
        float finalRadius2 = maxRadius * maxRadius;
        const int found = findNPoints(result.data(), distanceSquared.data(), &finalRadius2, center, n, maxRadius);
        result.resize(static_cast<size_t>(found));
        distanceSquared.resize(static_cast<size_t>(found));
        return finalRadius2;
    }

    int size() const { return static_cast<int>(points.size()); }
    bool isBuilt() const { return built; }
    uint64_t id(int position) const { return order[static_cast<size_t>(position)]; }
    const Point& point(int position) const { return points[static_cast<size_t>(position)]; }
    const BBox<k>& bbox() const { return bounds; }

private:
    // Left subtree: the largest perfect tree below s; right: the rest.
    static void split(int s, int& left, int& right)
    {
        unsigned power = 1u << (31 - __builtin_clz(static_cast<unsigned>(s)));
        left = static_cast<int>(power) - 1;
        right = s - static_cast<int>(power);
    }

    static void buildSubtree(Entry* entries, int s, int axis)
    {
        while (s > 1) {
            int left, right;
            split(s, left, right);
            if (s <= 16) {
                // A full sort is a selection too, and cheaper for a few entries.
                insertionSort(entries, s, axis);
            } else {
                std::nth_element(entries, entries + left, entries + s, ComparePointsById(axis));
            }
            std::swap(entries[0], entries[left]);
            const int next = axis + 1 == k ? 0 : axis + 1;
            if (left > 1) buildSubtree(entries + 1, left, next);
            entries += left + 1;
            s = right;
            axis = next;
        }
    }

    static void insertionSort(Entry* entries, int s, int axis)
    {
        for (int i = 1; i < s; ++i) {
            const Entry moving = entries[i];
            int j = i;
            for (; j > 0 && moving.key[axis] < entries[j - 1].key[axis]; --j) entries[j] = entries[j - 1];
            entries[j] = moving;
        }
    }

    void searchNearest(NearestQuery& query, int position, int s, int axis) const
    {
        const float* p = points[static_cast<size_t>(position)].p;
        if (s > 1) {
            int left, right;
            split(s, left, right);
            const int next = axis + 1 == k ? 0 : axis + 1;
            const float d = query.center.p[axis] - p[axis];
            if (d > 0) {
                if (right > 0) searchNearest(query, position + left + 1, right, next);
                if (d * d < query.radiusSquared) searchNearest(query, position + 1, left, next);
            } else {
                searchNearest(query, position + 1, left, next);
                if (right > 0 && d * d < query.radiusSquared) searchNearest(query, position + left + 1, right, next);
            }
        }
        float dist = 0;
        for (int axis2 = 0; axis2 < k; ++axis2) {
            const float delta = p[axis2] - query.center.p[axis2];
            dist += delta * delta;
        }
        if (dist < query.radiusSquared) keep(query, position, dist);
    }

    static void keep(NearestQuery& query, int position, float dist)
    {
        uint64_t* ids = query.outIndices;
        float* d = query.outDistancesSquared;
        const int wanted = query.wanted;
        if (query.found < wanted) {
            ids[query.found] = static_cast<uint64_t>(position);
            d[query.found] = dist;
            if (++query.found < wanted) return;
            for (int e = wanted / 2 - 1; e >= 0; --e) {
                int parent = e;
                for (;;) {
                    int largest = parent;
                    const int l = 2 * parent + 1, r = l + 1;
                    if (l < wanted && d[l] > d[largest]) largest = l;
                    if (r < wanted && d[r] > d[largest]) largest = r;
                    if (largest == parent) break;
                    std::swap(d[parent], d[largest]);
                    std::swap(ids[parent], ids[largest]);
                    parent = largest;
                }
            }
            query.radiusSquared = d[0];
            return;
        }
        int current = 0;
        for (;;) {
            const int l = 2 * current + 1;
            if (l >= wanted) break;
            int child = l;
            if (l + 1 < wanted && d[l + 1] >= d[l]) child = l + 1;
            if (dist > d[child]) break;
            d[current] = d[child];
            ids[current] = ids[child];
            current = child;
        }
        d[current] = dist;
        ids[current] = static_cast<uint64_t>(position);
        query.radiusSquared = d[0];
    }

    BBox<k> bounds;
    std::vector<Point> points;
    std::vector<uint64_t> order;
    bool built;
};

} // namespace Sprinx

#endif
