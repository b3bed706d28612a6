#ifndef MAYA_MFNARRAYATTRSDATA_H
#define MAYA_MFNARRAYATTRSDATA_H

#include <maya/MDoubleArray.h>
#include <maya/MFnData.h>
#include <maya/MIntArray.h>
#include <maya/MStringArray.h>
#include <maya/MVectorArray.h>

// Named arrays in one data object (particle instancer input, emitter output).
class MFnArrayAttrsData : public MFnData
{
public:
    enum Type
    {
        kInvalid,
        kVectorArray,
        kDoubleArray,
        kIntArray,
        kStringArray,
        kLast
    };

    MFnArrayAttrsData() = default;
    MFnArrayAttrsData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kDynArrayAttrsData; }

    MObject create(MStatus* status = nullptr);
    unsigned int count() const;
    MStringArray list(MStatus* status = nullptr) const;
    bool checkArrayExist(const MString attrName, MFnArrayAttrsData::Type& arrayType, MStatus* ReturnStatus = NULL);
    // Maya does not say whether clear removes the named arrays or only empties them; the
    // stand-in removes them.
    MStatus clear();
    // These make the array when it is missing and write through to the data's storage, as the
    // devkit's own emitter examples rely on.
    MVectorArray vectorArray(const MString attrName, MStatus* ReturnStatus = NULL);
    MDoubleArray doubleArray(const MString attrName, MStatus* ReturnStatus = NULL);
    MIntArray intArray(const MString attrName, MStatus* ReturnStatus = NULL);
    // These only find an array that exists. Maya does not say whether they write through; the
    // stand-in assumes they do, as the getters above.
    MVectorArray getVectorData(const MString attrName, MStatus* ReturnStatus = NULL);
    MDoubleArray getDoubleData(const MString attrName, MStatus* ReturnStatus = NULL);
    MIntArray getIntData(const MString attrName, MStatus* ReturnStatus = NULL);
};

#endif
