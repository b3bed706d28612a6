#ifndef MAYA_MFN_H
#define MAYA_MFN_H

// Object type codes. kParticle and kNParticle carry the host's own numbers, which scenes
// and scripts compare against; the rest only need to be distinct.
class MFn {
public:
  enum Type {
    kInvalid = 0,
    kBase = 1,
    kNamedObject = 2,
    kDependencyNode = 4,
    kDagNode = 107,
    kTransform = 110,
    kShape = 248,
    kLocator = 281,
    kMesh = 296,
    kParticle = 310,
    kTime = 516,
    kAttribute = 554,
    kNumericAttribute = 555,
    kTypedAttribute = 556,
    kEnumAttribute = 557,
    kUnitAttribute = 558,
    kCompoundAttribute = 559,
    kMessageAttribute = 560,
    kPluginDependNode = 449,
    kPluginLocatorNode = 450,
    kPluginShape = 698,
    kPluginEmitterNode = 718,
    kData = 571,
    kStringData = 572,
    kStringArrayData = 573,
    kDoubleArrayData = 574,
    kIntArrayData = 575,
    kVectorArrayData = 576,
    kPointArrayData = 577,
    kMatrixData = 578,
    kDynArrayAttrsData = 716,
    kNParticle = 989,
    kLast = 1100
  };
};

#endif
