// MFnPlugin.h defines MApiVersion itself.
#include <maya/MFnPlugin.h>
extern "C" {
char MApiVersion[] = "201300";
}
