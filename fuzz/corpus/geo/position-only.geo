PGEOMETRY V5
NPoints 4 NPrims 1
NPointGroups 0 NPrimGroups 0
NPointAttrib 0 NVertexAttrib 0 NPrimAttrib 1 NAttrib 0

0 0 0 1
1.5 -2.25 3.125 1
0.1 0.001 2.5e+07 1
-7 1e-05 123457 1
PrimitiveAttrib
generator 1 index 1 papi
Part 4 0 1 2 3 [0]
beginExtra
endExtra
