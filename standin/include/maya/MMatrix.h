#ifndef MAYA_MMATRIX_H
#define MAYA_MMATRIX_H

#include <maya/MStatus.h>

#include <ostream>

// Row-major 4x4; translation in row 3.
class MMatrix
{
public:
    MMatrix() { setToIdentity(); }
    MMatrix(const double m[4][4])
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) matrix[r][c] = m[r][c];
    }
    MMatrix& setToIdentity()
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) matrix[r][c] = r == c ? 1.0 : 0.0;
        return *this;
    }
    double operator()(unsigned int row, unsigned int col) const { return matrix[row][col]; }
    double* operator[](unsigned int row) { return matrix[row]; }
    const double* operator[](unsigned int row) const { return matrix[row]; }
    MMatrix operator*(const MMatrix& o) const
    {
        MMatrix r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                double s = 0;
                for (int k = 0; k < 4; ++k) s += matrix[i][k] * o.matrix[k][j];
                r.matrix[i][j] = s;
            }
        return r;
    }
    bool operator==(const MMatrix& o) const
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (matrix[r][c] != o.matrix[r][c]) return false;
        return true;
    }
    bool operator!=(const MMatrix& o) const { return !(*this == o); }
    MStatus get(double dest[4][4]) const
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) dest[r][c] = matrix[r][c];
        return MS::kSuccess;
    }

    static const MMatrix identity;

    double matrix[4][4];
};

#endif
