// Maya's MVectorArray::append takes an MVector only.
#include <maya/MVectorArray.h>
void f(MVectorArray& a) { a.append(1.0, 2.0, 3.0); }
