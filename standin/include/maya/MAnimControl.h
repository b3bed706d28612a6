/*
 * Gives static access to the current time, the playback range and the animation range. The class
 * has no members, so callers share one timeline and no instance is needed.
 */
#ifndef MAYA_MANIMCONTROL_H
#define MAYA_MANIMCONTROL_H

#include <maya/MStatus.h>
#include <maya/MTime.h>

class MAnimControl {
public:
  static MTime currentTime();
  static MStatus setCurrentTime(const MTime& time);
  static MTime minTime();
  static MTime maxTime();
  static MStatus setMinTime(const MTime& time);
  static MStatus setMaxTime(const MTime& time);
  static MStatus setMinMaxTime(const MTime& min, const MTime& max);
  static MTime animationStartTime();
  static MTime animationEndTime();
  static MStatus setAnimationStartTime(const MTime& time);
  static MStatus setAnimationEndTime(const MTime& time);
  /* Constant, so code that branches on playback takes its stopped path. */
  static bool isPlaying() { return false; }
};

#endif
