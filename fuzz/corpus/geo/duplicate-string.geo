PGEOMETRY V5
NPoints 1 NPrims 1
NPointAttrib 1 NVertexAttrib 0 NPrimAttrib 1 NAttrib 0
PointAttrib
tag 1 index 3 "a" b a
0 0 0 1 (1)
