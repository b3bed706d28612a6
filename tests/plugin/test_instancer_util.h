// Shared by the instancer tests: a fresh scene with one sprinxInstancer1 shape, cache files
// written through the library, and the published instance data read back.
#ifndef SPRINX_TEST_INSTANCER_UTIL_H
#define SPRINX_TEST_INSTANCER_UTIL_H

#include "ShapeTestUtil.h"
#include "sprinxInstancer.h"

#include <maya/MFnArrayAttrsData.h>

#include <string>
#include <vector>

namespace insttest {

// Builds the scene that the instancer tests share and gives short ways to drive it. A test
// describes its columns, writes them to a file in a temporary directory, points the node at that
// file and sets attributes by name. Results come back through update(), which pulls the particle
// record, or through vectors() and doubles(), which pull the published arrays after it. The host's
// state is global, so the fixture resets it before and after a test.
typedef SprinxTestHost::MessageKind Kind;

using plugintest::Column;
using plugintest::writeCache;

// A column with the same value in every component of every particle. The value is captured by
// copy, as the function outlives this call.
inline Column column(const std::string& name, Sprinx::ParticleAttributeType type, int count, float value)
{
    return {name, type, count, [value](int, int) { return value; }};
}

class InstancerTest : public plugintest::ShapeTest<sprinxInstancer, sprinxInstancerUI>
{
protected:
    InstancerTest() : ShapeTest("sprinxInstancer") {}

    // Pulls instanceData as the particle instancer would and gives its function set.
    // Maya's draw pulls updateCache first; only time marks instanceData itself dirty.
    MFnArrayAttrsData instanceData()
    {
        update();
        MObject data;
        SprinxTestHost::plug("sprinxInstancer1.instanceData").getValue(data);
        return MFnArrayAttrsData(data);
    }
    std::vector<MVector> vectors(const char* name)
    {
        MFnArrayAttrsData::Type type;
        MFnArrayAttrsData fn = instanceData();
        if (!fn.checkArrayExist(name, type)) return {};
        return standin::Access::values(fn.getVectorData(name));
    }
    std::vector<double> doubles(const char* name)
    {
        MFnArrayAttrsData::Type type;
        MFnArrayAttrsData fn = instanceData();
        if (!fn.checkArrayExist(name, type)) return {};
        return standin::Access::values(fn.getDoubleData(name));
    }
};

} // namespace insttest

#endif
