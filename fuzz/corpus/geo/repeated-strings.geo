PGEOMETRY V5
NPoints 5 NPrims 1
NPointAttrib 1 NVertexAttrib 0 NPrimAttrib 1 NAttrib 0
PointAttrib
tag 1 index 4 a b a c
0 0 0 1 (0)
1 0 0 1 (1)
2 0 0 1 (2)
3 0 0 1 (3)
4 0 0 1 (2)
