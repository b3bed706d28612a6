// The numbers the maya/ headers give their enumerations are the 2016 devkit's: scenes,
// scripts and a real build see these values, not the stand-in's own.
#include <maya/M3dView.h>
#include <maya/MFn.h>
#include <maya/MFnData.h>
#include <maya/MPxNode.h>
#include <maya/MSceneMessage.h>
#include <maya/MSelectionMask.h>
#include <maya/MTime.h>

#include <gtest/gtest.h>

namespace {

// The right-hand numbers are literals and not taken from the headers, so a shifted enumerator
// fails here instead of moving both sides together.
TEST(EnumValuesTest, AreTheDevkitsNumbers)
{
    struct Row
    {
        const char* name;
        // Enumerators of unrelated types convert to long long without a cast, which lets one table
        // and one loop cover them all.
        long long value, devkit;
    };
    // The kDisplay rows are bit flags, so kDisplayLocators is 1 << 11 = 2048, while the
    // MSelectionMask rows are small plain numbers such as 29. Keep the two forms apart when adding
    // rows.
    const Row rows[] = {
        {"MFn::kParticle", MFn::kParticle, 311},
        {"MFn::kNParticle", MFn::kNParticle, 996},
        {"MFn::kPluginEmitterNode", MFn::kPluginEmitterNode, 723},
        {"MFn::kPluginShape", MFn::kPluginShape, 703},
        {"MFn::kTypedAttribute", MFn::kTypedAttribute, 567},
        {"MFn::kDynArrayAttrsData", MFn::kDynArrayAttrsData, 721},
        {"MFnData::kVectorArray", MFnData::kVectorArray, 11},
        {"MFnData::kDynArrayAttrs", MFnData::kDynArrayAttrs, 19},
        {"MPxNode::kEmitterNode", MPxNode::kEmitterNode, 6},
        {"MPxNode::kLast", MPxNode::kLast, 26},
        {"M3dView::kTemplateColor", M3dView::kTemplateColor, 5},
        {"M3dView::kBackgroundColor", M3dView::kBackgroundColor, 6},
        {"M3dView::kDisplayDynamics", M3dView::kDisplayDynamics, 1 << 9},
        {"M3dView::kDisplayLocators", M3dView::kDisplayLocators, 1 << 11},
        {"M3dView::kDisplayGrid", M3dView::kDisplayGrid, 1 << 16},
        {"MSelectionMask::kSelectParticleShapes", MSelectionMask::kSelectParticleShapes, 15},
        {"MSelectionMask::kSelectLocators", MSelectionMask::kSelectLocators, 28},
        {"MSelectionMask::kSelectObjectsMask", MSelectionMask::kSelectObjectsMask, 29},
        {"MSceneMessage::kMayaExiting", MSceneMessage::kMayaExiting, 30},
        {"MSceneMessage::kLast", MSceneMessage::kLast, 51},
        {"MTime::kFilm", MTime::kFilm, 6},
        {"MTime::k6000FPS", MTime::k6000FPS, 42},
        {"MTime::kUserDef", MTime::kUserDef, 43},
    };
    // EXPECT_EQ carries on after a mismatch, so one run names every wrong row.
    for (const Row& row : rows) EXPECT_EQ(row.value, row.devkit) << row.name;
}

} // namespace
