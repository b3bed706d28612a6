PGEOMETRY V5
NPoints 4 NPrims 1
NPointGroups 0 NPrimGroups 0
NPointAttrib 4 NVertexAttrib 0 NPrimAttrib 1 NAttrib 0
PointAttrib

velocity 3 vector 0 0 0
id 1 int 0
radius 1 float 0
state 1 index 3 "alive" "say \"hi\"" "back\\slash"
0 0 0 1 (1 2 3	1	0.5	0)
1.5 -2.25 3.125 1 (-0.5 0.25 0	42	0.1	2)
0.1 0.001 2.5e+07 1 (100 1e+06 -3.5e-08	2139095041	1e-07	1)
-7 1e-05 123457 1 (0.666667 1e+20 6	-4194305	65504	0)
PrimitiveAttrib
generator 1 index 1 papi
Part 4 0 1 2 3 [0]
beginExtra
endExtra
