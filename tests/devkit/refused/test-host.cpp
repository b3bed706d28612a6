// The test host is not on a devkit build's include path.
#include <SprinxTestHost.h>
