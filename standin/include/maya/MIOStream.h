#ifndef MAYA_MIOSTREAM_H
#define MAYA_MIOSTREAM_H
#include <iostream>
#include <iomanip>
using std::cerr;
using std::cout;
using std::endl;
using std::flush;
using std::ostream;
#endif
