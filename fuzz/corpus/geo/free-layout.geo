PGEOMETRY V5
NPoints 2 NPrims 0
NPointGroups 0 NPrimGroups 0
NPointAttrib 3  NVertexAttrib 0 NPrimAttrib 0 NAttrib 0
PointAttrib
Cd 3 float 1 1 1
label 2 index 2 plain "two words"
n 1 int 0
1 2 3 1 ( 0.25 0.5 0.75	1 -3 )
4
5 6 1(1 1 1 0 7)
