#ifndef MAYA_MFN_H
#define MAYA_MFN_H

// Object type codes, as the 2016 devkit numbers them (the numbers move between releases, so
// code compares them by name only). Only the codes the plug-in and the host use are declared.
class MFn
{
public:
    enum Type
    {
        kInvalid = 0,
        kBase = 1,
        kNamedObject = 2,
        kDependencyNode = 4,
        kDagNode = 107,
        kTransform = 110,
        kShape = 248,
        kLocator = 281,
        kMesh = 296,
        kParticle = 311,
        kPluginDependNode = 452,
        kPluginLocatorNode = 453,
        kTime = 513,
        kAttribute = 558,
        kNumericAttribute = 559,
        kEnumAttribute = 565,
        kUnitAttribute = 566,
        kTypedAttribute = 567,
        kCompoundAttribute = 568,
        kMessageAttribute = 573,
        kData = 575,
        kDoubleArrayData = 577,
        kIntArrayData = 578,
        kMatrixData = 580,
        kPointArrayData = 594,
        kStringData = 597,
        kStringArrayData = 598,
        kVectorArrayData = 599,
        kPluginShape = 703,
        kDynArrayAttrsData = 721,
        kPluginEmitterNode = 723,
        kNParticle = 996,
        kLast = 1106
    };
};

#endif
