#ifndef MAYA_MFNATTRIBUTE_H
#define MAYA_MFNATTRIBUTE_H

#include <maya/MFnBase.h>
#include <maya/MString.h>

class MFnAttribute : public MFnBase
{
public:
    enum DisconnectBehavior
    {
        kDelete,
        kReset,
        kNothing
    };

    MFnAttribute() = default;
    MFnAttribute(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kAttribute; }

    MString name(MStatus* status = nullptr) const;
    MString shortName(MStatus* status = nullptr) const;
    MObject parent(MStatus* status = nullptr) const;
    bool isReadable(MStatus* status = nullptr) const;
    bool isWritable(MStatus* status = nullptr) const;
    bool isConnectable(MStatus* status = nullptr) const;
    bool isStorable(MStatus* status = nullptr) const;
    bool isCached(MStatus* status = nullptr) const;
    bool isArray(MStatus* status = nullptr) const;
    bool isKeyable(MStatus* status = nullptr) const;
    bool isHidden(MStatus* status = nullptr) const;
    bool isUsedAsColor(MStatus* status = nullptr) const;
    bool indexMatters(MStatus* ReturnStatus = NULL) const;
    bool isChannelBoxFlagSet(MStatus* status = nullptr) const;
    bool usesArrayDataBuilder(MStatus* status = nullptr) const;
    bool internal(MStatus* status = nullptr) const;

    MStatus setReadable(bool state);
    MStatus setWritable(bool state);
    MStatus setConnectable(bool state);
    MStatus setStorable(bool state);
    MStatus setCached(bool state);
    MStatus setArray(bool state);
    MStatus setKeyable(bool state);
    MStatus setHidden(bool state);
    MStatus setUsedAsColor(bool state);
    MStatus setIndexMatters(bool state);
    MStatus setChannelBox(bool state);
    MStatus setUsesArrayDataBuilder(bool state);
    MStatus setInternal(bool state);
    MStatus setAffectsAppearance(bool state);
    MStatus setRenderSource(bool state);
    MStatus setDisconnectBehavior(DisconnectBehavior behavior);
    MStatus setNiceNameOverride(const MString& name);
};

#endif
