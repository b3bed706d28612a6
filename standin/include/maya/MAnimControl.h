#ifndef MAYA_MANIMCONTROL_H
#define MAYA_MANIMCONTROL_H

#include <maya/MStatus.h>
#include <maya/MTime.h>

class MAnimControl
{
public:
    static MTime currentTime();
    static MStatus setCurrentTime(const MTime& time);
    static MTime minTime();
    static MTime maxTime();
    static MStatus setMinTime(MTime newMinTime);
    static MStatus setMaxTime(MTime newMaxTime);
    static MStatus setMinMaxTime(MTime newMinTime, MTime newMaxTime);
    static MTime animationStartTime();
    static MTime animationEndTime();
    static MStatus setAnimationStartTime(MTime newStartTime);
    static MStatus setAnimationEndTime(MTime newEndTime);
    static bool isPlaying() { return false; }
};

#endif
