// The layer propagation kernel: SYSMAT builds, for one trial value of QZ
// (the square of the complex effective index), the transverse wave numbers,
// phase thicknesses and 2x2 characteristic matrices of the finite layers,
// their product over the stack and the boundary-matching residuals SM; it
// leaves everything in MATSYS_MOD. LAYMAT is the layer matrix of a part of
// a layer, for the field routines. ABSQ and AQ are small complex helpers.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "common/complex.h"
#include "deck/caserec.h"
#include "solver/structure.h"

struct SolverRecord;

// Kernel results of the last call: the workspace of one computation (the
// state's MATSYS_MOD in the deck's run, a value of its own in every other
// caller). Written by SYSMAT only (PUTSIN resets WZ and QZS at the start of
// a case); read by EIGEQF, SEARCH, FIELDS, FTFELD, FLDINT, WRITE. The
// per-layer tables grow to the structure at SYSMAT's level 0.
struct MatsysRecord {
  // Tables for the deck's 100 layers (the state's), or for a stack of the
  // given number of layers.
  MatsysRecord() : MatsysRecord(100) {}
  explicit MatsysRecord(int layers);

  Complex QZS, KCS;                 // QZ and KC of the last call
  int KDID = 0;                     // level of the last call, 0..5
  int LO = 0;                       // first finite layer, L1+1 (latched at level 0)
  int LP = 0;                       // number of finite layers, L2-L1 (latched at level 0)
  Complex PBV1, PBV2;               // branch vectors VPB1, VPB2 (latched at level 0)
  std::vector<Complex> WX;          // transverse wave number sqrt(QN-QZ) per layer, [0] unused
  std::vector<Complex> PH;          // phase thickness TR*WX*KC per layer
  std::vector<Complex> YX;          // transverse admittance (TE) / impedance (TM) YN*WX
  std::vector<Complex> CL1;         // layer matrix: CL(1,1) = CL(2,2) = cos(PH)
  std::vector<Complex> CL2;         // layer matrix: CL(2,1) = i*YX*sin(PH)
  std::vector<Complex> CL3;         // layer matrix: CL(1,2) = i*sin(PH)/YX
  std::vector<Complex> YZ;          // longitudinal admittance/impedance YN*WZ
  // Entries [0, written) of the tables may hold results of the calls since
  // the last reset; the entries past them hold their reset values, so that
  // a reset restores only what was written (all of them after construction).
  std::size_t written = 0;
  Complex PHR;                      // sum of PH over the finite layers
  Complex PHI;                      // the same sum, every term taken with Im >= 0
  Complex CM1, CM2, CM3, CM4;       // stack matrix CM(1,1), CM(2,1), CM(1,2), CM(2,2)
  Complex DETC;                     // det CM (1 in exact arithmetic)
  Complex DETNORM;                  // CM(1,1)*CM(2,2) + CM(1,2)*CM(2,1)
  Complex QX1, QX2;                 // QN-QZ of the open upper / lower bounding layer, else (1,0)
  Complex FY1, FZ1;                 // tangential field vector at the top of the stack
  Complex FY2, FZ2;                 // tangential field vector at the bottom of the stack
  Complex SM1, SM2, SM3, SM4;       // residuals SM(1,1), SM(2,1), SM(1,2), SM(2,2)
  Complex DETS;                     // det SM
  Complex WZ;                       // effective index sqrt(QZ)
  double AQZ = 0.0;                 // argument of QZ, quarter turns (-0 when QZ ~ 0)
  double AQX1 = 0.0, AQX2 = 0.0;    // arguments of QX1, QX2, quarter turns
};

// Runs the kernel up to level KDID (0 reset, 1 wave numbers, 2 phases,
// 3 matrices, 4 boundaries, 5 longitudinal quantities) for trial value QZ
// and complex frequency factor KC, on the structure S with the boundary
// conditions B; the results go to M.
void SYSMAT(const Structure& S, const BdyconRecord& B, MatsysRecord& M, Complex QZ, Complex KC,
            int KDID);

// The same on the state of the deck's run: STRUCT_MOD, BDYCON_MOD and
// MATSYS_MOD of st.
void SYSMAT(SolverRecord& st, Complex QZ, Complex KC, int KDID);

// The workspace a kernel call evaluates in: the caller's, when one is lent
// (set up for S and B already, by PUTSIN's level 0), else `own`, made for
// S and set up here.
MatsysRecord& workspace(const Structure& S, const BdyconRecord& B, MatsysRecord* lent,
                        std::optional<MatsysRecord>& own);

// Layer matrix of a slab of normalised thickness X (already times KO) of a
// layer with transverse wave number WX and admittance factor YN: C = CL(1,1)
// = CL(2,2), CL2 = CL(2,1), CL3 = CL(1,2).
void LAYMAT(double X, Complex WX, Complex KC, Complex YN, Complex& C, Complex& CL2,
            Complex& CL3);

// Squared modulus Re(Z)**2 + Im(Z)**2.
double ABSQ(Complex Z);

// Argument of Z in quarter turns, atan2(Im Z, Re Z)/(pi/2). Z must not be 0.
double AQ(Complex Z);
