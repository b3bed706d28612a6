/*
 * Carries an untyped geometry pointer, which it neither owns nor frees.
 */
#ifndef MAYA_MDRAWDATA_H
#define MAYA_MDRAWDATA_H

class MDrawData {
public:
  void* geometry() { return geometry_; }
  void standinSetGeometry(void* geometry) { geometry_ = geometry; }

private:
  void* geometry_ = nullptr;
};

#endif
