// The case record: every value a deck can set, the sweep tables, the layer
// stack and the mode set, as named groups gathered in CaseRecord, plus
// INITIALV (all defaults) and deckReset (the resets of every deck read).
//
// Lengths are in micrometres throughout (XU gives the unit in metres for
// the reports only); angles in degrees. Arrays are 1-based: a table of N
// entries has N+1 elements and element 0 is unused. A handful of defaults
// are single-precision constants widened to double (written double(x.f)):
// WVL holds 0.8299999833106995, not 0.83, and results depend on it.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <string>
#include <vector>

#include "common/complex.h"
#include "common/fmt.h"
#include "common/text.h"
#include "common/units.h"

// A 1-based table of N-1 entries, every entry v (element 0 stays zero).
template <typename T, std::size_t N>
constexpr std::array<T, N> filled1(T v) {
  std::array<T, N> a{};
  for (std::size_t i = 1; i < N; ++i) a[i] = v;
  return a;
}

// Optical constants and layer geometry. Written by the deck reader RDNPT
// (STRUCT and CASE cards; LN from the STRUCT keyword and from the layer
// count the layer reader STRUCT returns, which also writes TL), the sweeps
// (WVL by ZINCR, TL/PER/PEI by XINCR, LN by zPoint from STRUCT's count) and
// PUTSIN (KO, PER, PEI, TL, XL, LN, KXTL); read by NEFFSUB callers, GUESS,
// OUTLAY, XINCR, PUTSIN, SYSMAT's callers, FIELDS, FTFELD, FLDINT, FILES,
// WRITE.
struct LaycomRecord {
  int LN = 6;                                  // number of layers in the stack
  std::array<double, 101> TL{};                // layer thickness, um
  std::array<double, 101> PER = filled1<double, 101>(1.0);  // Re permittivity
  std::array<double, 101> PEI{};               // Im permittivity
  std::array<double, 101> XL{};                // position of the boundary below each layer, um
  double WVL = double(0.83f);                  // free-space wavelength, um
  double KO = 0.0;                             // free-space wave number 2*pi/WVL, rad/um
  double KFR = 1.0, KFI = 0.0;                 // normalised frequency factor KF
  double KCR = 1.0, KCI = 0.0;                 // complex frequency factor KC
  double PMR = 1.0, PMI = 0.0;                 // relative permeability of the layers
  double XU = 1.0E-6;                          // implied unit of length, m (reports only)
  int KXTL = 1;                                // 1 layers by thickness, <1 by boundary position
};

// Layer indices and the two-dimensional (effective-index) data. Written by
// the deck reader (CASE card), STRUCT/GRADLAYER and XINCR (NREAL, NLOSS),
// SEARCH (WZM), FLDINT (GAMMA); read by PUTSIN, SEARCH, FIELDS, FTFELD,
// FLDINT, GUESS, OUTLAY, WRITE.
struct QeffirRecord {
  std::array<double, 101> NREAL{};             // refractive index, real part, per layer
  std::array<double, 101> NLOSS{};             // loss per layer, 1/um (PUTSIN divides by KO)
  std::array<std::array<double, 9>, 101> TLY{};  // thickness of layer i in Y-slice j, [i][j], um
  std::array<double, 11> GAMMA{};              // confinement factor of layer LAYER, per mode
  std::array<Complex, 11> WZM{};               // effective index sqrt(QZM) of each mode found
  int NY = 0;                                  // number of Y-slices
  int MNY = 1;                                 // number of Y-modes
  int LXYOPT = 0;                              // two-dimensional option: 0 off, otherwise on
  int LMAX = 100;                              // largest number of layers
  int KGSSY = 1, KGCZY = 3, KOUFY = 3, KDOFY = 1;  // Y counterparts of KGSS, KGCZ, KOUF, KDOF
  // Settings of the two-dimensional option, taken from the CASE card and
  // kept; no computation of this program gives them a meaning.
  double W = 2.0E10;
  double WL = 0.0, WR = 0.0;
  double BL = 4.0, BR = -1.0E-10;
  double DELTAL = 0.5, DELTAR = -1.0E-10;
  double LCL = 0.0, LCR = 0.0;
  double ALPHAA = 0.019;
  double GCOEFF = 0.0045;                      // gain coefficient; kept, never read
  double GAMEPS = double(0.001f);              // relative accuracy of the confinement integrals
  double JE = 0.0;                             // scalar swept by X code 6; shown by OUTLAY
  double PFIELD = 1.0;                         // power of the normalised near field
};

// Structure parameters used to build layers. Written by the deck reader
// (STRUCT card), STRUCT/GRADLAYER (NUMQW, LBQW, LGRAD, SYMFLAG), ZINCR, QWCALC
// (QW) and the shell (LGRAD cleared at every prompt); read by STRUCT,
// GRADLAYER, GUESS, OUTLAY, WRITE.
struct GrinRecord {
  double NBAR = double(3.42f);                 // index of a barrier layer
  double NQW = double(3.64f);                  // index of a quantum-well layer
  double BW = double(0.0015f);                 // barrier thickness, um
  double QW = double(0.0025f);                 // quantum-well thickness, um
  std::array<double, 5> XPERC{0.0, double(0.7f), 0.25, 0.0, 0.0};  // first composition of sets 1..4
  std::array<double, 5> YPERC{0.0, double(0.7f), 0.25, 0.0, 0.0};  // second composition of sets 1..4
  std::array<double, 5> GRW{};                 // widths of graded regions 1..4, um
  std::array<int, 5> MATSYS{};                 // material-system codes of sets 1..4 (10 x card value)
  int NUMQW = 1;                               // quantum wells in a well group
  int NSLC1 = 10, NSLC2 = 10;                  // slices of the first and second graded region
  int LGRAD = 0;                               // layer before the first graded region, 0 none
  int LSTART = 1;                              // number of the first layer card; layer count after a read
  int LBQW = 1;                                // layer before the first quantum well
  int SYMFLAG = 0;                             // 1 while a well structure builds its graded regions
  int NEFFFL = 1;                              // NEFF keyword; kept, never read
};

// Start values of the Z sweep: every pass starts from these. Written by the
// deck reader together with the field each mirrors; read by NUMZLP, ZINCR.
struct IntzRecord {
  double INTWVL = double(0.83f);               // WVL, um
  std::array<double, 5> INTGRW{0.0, double(0.1f), 0.0, 0.0, 0.0};  // GRW(1..4), um
  double INTQW = double(0.0025f);              // QW, um
  double INTNQW = double(3.64f);               // NQW
  std::array<double, 5> INTXPERC{0.0, double(0.7f), 0.25, 0.0, 0.0};  // XPERC(1..4)
  std::array<double, 5> INTYPERC{0.0, double(0.7f), 0.25, 0.0, 0.0};  // YPERC(1..4)
  std::array<int, 3> INTNSLC{0, 10, 10};       // NSLC1, NSLC2
  double INTBW = double(0.005f);               // BW, um
  double INTNBAR = double(3.42f);              // NBAR
  int INTNUMQW = 1;                            // NUMQW
  double INTQZMR = double(11.7f);              // QZMR
  double INTQZMI = double(0.003f);             // QZMI
  std::array<int, 5> INTMATSYS{};              // 10 x MATSYS(1..4); kept, never swept
};

// Start values of the X sweep. Copied from the layer arrays by the deck
// reader at the end of every read (INJE by the CASE keyword JE); read by
// NUMLOO, XINCR.
struct InputRecord {
  std::array<double, 101> INTL{};              // TL per layer, um
  std::array<double, 101> INNREAL{};           // NREAL per layer
  std::array<double, 101> INNLOSS{};           // NLOSS per layer
  std::array<double, 101> INPER{};             // PER per layer
  std::array<double, 101> INPEI{};             // PEI per layer
  double INJE = 0.0;                           // JE
};

// Case and solver settings (CASE card). Written by the deck reader, PUTSIN
// (MN, MO, MK, ML, KSUB, KDOF, KOUF), SEARCH (QZNR, KGSS, KGCZ) and ZINCR
// (INITGS); read by LOOPZSUB, PUTSIN, EIGEQF, SEARCH, FIELDS, FLDINT.
struct KasetsRecord {
  int KASE = 1;                                // case number printed in the reports
  int KSUB = 0;                                // running sub-case count
  int MN = 1;                                  // number of X-modes wanted, 1..10
  int MO = -1;                                 // mode-number offset (keyword M0)
  int ML = 0, MK = 0;                          // highest and lowest intended mode index
  int KGSS = 1;                                // initial-guess strategy of the mode search
  int KGCZ = 3;                                // root-finder start code for computed guesses
  int INITGS = 0;                              // >0: GUESS sets the guess at every Z point
  int IL = 30;                                 // iteration limit per root
  int IMAX = 15;                               // least number of field intervals per layer
  int INFX = 3;                                // decay lengths sampled in a semi-infinite layer
  int IDEN = 10;                               // field points per unit of phase or decay
  int KMDO = 5;                                // least mode status that gets a field
  int KEIF = 1;                                // weighting option of the eigen-condition
  int KDOF = 2, KDOI = 1, KDOM = 0, KDOO = 1;  // work switches (KDOI kept, never read)
  int KDOP = 1, KDOS = 1, KDOZ = 1;
  int KOUE = 0, KOUF = -1, KOUI = 1, KOUM = 0;  // print levels (KOUI kept, never read)
  int KOUP = 1, KOUS = 3, KOUT = 4, KOUZ = 3;
  double EPS1 = 1.0E-8;                        // root tolerance on position
  double EPS2 = 1.0E-8;                        // root tolerance on function value
  double EPS3 = 1.0E-9;                        // kept, never read
  double QZNR = 0.9;                           // lower representative real QZ of the search
  double QZNI = -1.0E-4;                       // imaginary part of computed guesses
  double PMFR = 0.3;                           // phase-integral offset of individual guesses
  double PMDM = 1.0;                           // phase-integral step between modes
  double WFMP = 100.0;                         // weight factor of the eigen-condition
  // Full double precision (batch --exact): deck numbers read as the
  // correctly rounded double of their decimal, layer phase thicknesses
  // kept in double. Set by the front end before a deck is read.
  int exact = 0;
  // 1 (keyword POLISH): every converged root is polished by Newton's
  // method on the eigen-condition to the roundings of QZ. The library
  // always asks for it.
  int polish = 0;
  // 1 (keyword LEAKY): the complete search (KGSS 4) also finds every leaky
  // mode whose modal loss is at most alphaMax (keyword ALPHAMAX), 1/cm.
  int leaky = 0;
  double alphaMax = 1000.0;
  // Relative change of FWHPN and FWHPF below which the field sampling is
  // refined no further (keyword FWHPTOL); 0 keeps the sampling as given.
  double FWHPTOL = 0.0;
  // 1 when the deck read last gave INFX, DXIN: its own field sampling,
  // which a front end may leave unrefined. Written by the deck reader.
  int infxGiven = 0, dxinGiven = 0;
  // The rectangle of the QZ plane in which KGSS 5 finds every root.
  double QZRMIN = 0.0, QZRMAX = 0.0;           // bounds of Re QZ
  double QZIMIN = 0.0, QZIMAX = 0.0;           // bounds of Im QZ
};

// Boundary conditions (MODCON card). Written by the deck reader and PUTSIN
// (L1, L2, KBCO, VPB1, VPB2); read by PUTSIN, SYSMAT, EIGEQF, SEARCH, FIELDS,
// FLDINT.
struct BdyconRecord {
  int KPOL = 1;                                // polarisation: 1 TE, 2 TM
  int L1 = 1, L2 = 3;                          // layers of the first and second condition
  int KBC1 = 1, KBC2 = 1;                      // kind: 0 open non-eigen, 1 open eigen, 2 fixed YB, >=3 fixed ZB
  int KBD1 = 2, KBD2 = 2;                      // wave direction: <=1 inward, >=2 outward
  int KBCO = 0;                                // 1 if KBC1 > 0, plus 2 if KBC2 > 0
  double APB1 = 0.25, APB2 = 0.25;             // principal-branch angle, units of pi
  Complex VPB1, VPB2;                          // (cos, sin) of APB*pi
  Complex YB1{1.0, 0.0}, YB2{1.0, 0.0};        // surface admittance (TE) / impedance (TM)
  Complex ZB1{1.0, 0.0}, ZB2{1.0, 0.0};        // surface impedance (TE) / admittance (TM)
};

// The mode set, kept from point to point so each point's roots seed the
// next. Written by the deck reader (QZMR, QZMI, QZM, KM), ZINCR, GUESS,
// PUTSIN (NM, NK, NL, PHM reset), SEARCH, FIELDS (PHM); read by SEARCH,
// FIELDS, FLDINT, OUTLAY, WRITE.
struct ModsetRecord {
  double QZMR = double(11.7f), QZMI = 0.0;     // initial guess of QZ (square of the effective index)
  std::array<Complex, 11> QZM{Complex{}, Complex{double(11.7f), 0.0}};  // guess, then root, per mode
  std::array<int, 11> KM = filled1<int, 11>(5);  // start code, then status, per mode
  std::array<Complex, 11> PHM{};               // phase integral (PI, DEC) per mode
  int NM = 0;                                  // number of modes in the set
  int NO = 0;                                  // mode-index offset
  int NK = 0, NL = 0;                          // lowest and highest mode index
  int guidedModes = -1;                        // guided modes the structure supports (KGSS 4), -1 not counted
  // Of the complete search with LEAKY (SEARCH): the leaky modes within
  // ALPHAMAX (-1 not sought), and the modes found beyond the slots MO+1..MO+MN.
  int leakyModes = -1;
  int leftOut = 0;
  // Why the complete search could not answer ("" when it did); read by the
  // result recorder.
  std::string noAnswer;
  // Per slot (SEARCH): the order of its field's zeros (-1: by the phase
  // integral), and the claddings a converged root leaks into (everymode.h
  // Leaks: 0 guided, 1 top, 2 bottom, 3 both).
  std::array<int, 11> order = filled1<int, 11>(-1);
  std::array<int, 11> leaks{};
};

// Status KM of a slot whose mode order the structure does not guide, or
// for which a window holds no further root (KGSS 4 and 5). Negative, as
// the root finder's "not searched": no field, no confinement factor, and a
// later search leaves the slot alone.
inline constexpr int kNoMode = -1;

// Per-mode window of the sampled field. Written by the deck reader; read by
// FIELDS.
struct CutoffRecord {
  std::array<double, 11> LCUTOF = filled1<double, 11>(-1.0E10);  // lower bound of x, um
  std::array<double, 11> XCUTOF = filled1<double, 11>(1.0E10);   // upper bound of x, um
};

// Far field. Written by the deck reader and PUTSIN (NTHETA, DTHETA); read by
// FIELDS (DXIN), FTFELD.
struct FourtrRecord {
  double THETAX = 90.0;                        // largest far-field angle, deg
  double DTHETA = 1.0;                         // angle step, deg
  double DXIN = 0.0;                           // fixed field sampling step, um; 0 automatic
  double NBARFF = 3.45;                        // index in the obliquity factor
  int PRINTF = 0;                              // 1: far-field table in the main report
  int NTHETA = 0;                              // angles on each side of the axis, <= 180
};

// Confinement factors. Written by the deck reader (CASE LAYER, MODCON F1,
// F2); read by FLDINT.
struct CfintRecord {
  int LAYER = 2;                               // layer whose factor is the mode's GAMMA
  double F1 = 6.0, F2 = 6.0;                   // reach into upper / lower cladding, decay lengths
};

// Near- and far-field output switches. Written by the deck reader; read by
// PUTSIN, FIELDS, FTFELD, FILES.
struct PlotRecord {
  int IFFPLT = 0;                              // far field wanted (keyword FFPLT)
  int NFPLT = 0;                               // near field wanted
  int IPLTCN = 0, NYCH = 0, NXCH = 0, INL = 0;  // no keyword; never read
};

// Selection of the confinement-factor output. Written by the deck reader;
// read by STRUCT (AUTOQW), FLDINT, LABELS, WRITE.
struct GamselRecord {
  int AUTOQW = 0;                              // >0: QWCALC sets QW from WVL
  int COMPGAM = 0;                             // 1: also the complex factors
  int GAMCALC = 0;                             // keyword GAMALL: !=0 every layer, 0 LAYOUT only
};

// Output files of an evaluation (OUTPUT card). Written by the deck reader,
// FILES (OPENF) and the shell (OPENF := 0 before a sweep); read by LOOPZSUB,
// LOOPX, FILES and every writer of the main report (MODOUT).
struct FileflagRecord {
  int MODOUT = 1;                              // main report ".ot"
  int LYROUT = 1;                              // layer summary ".ly"
  int NFOUT = 1;                               // near field ".nf"
  int FFOUT = 1;                               // far field ".ff"
  int DBOUT = 1;                               // results table ".db"
  int SCROUT = 1;                              // kept, never read
  int SPLTFL = 0;                              // 0 one set, 1 per innermost X pass, 2 per point
  int OPENF = 0;                               // 1 once the current file set is open
};

// Results-table columns and the marker flag. Written by the deck reader,
// FILES (FWHPNO, FWHPFO) and the shell (CRICKET); read by LABELS, WRITE,
// FTFELD, OUTLAY (JEO).
struct OutflagRecord {
  int QZRO = 1, QZIO = 0;                      // QZ of the last mode
  int QZMRO = 0, QZMIO = 0;                    // initial guess QZMR, QZMI
  int PHMO = 1;                                // phase integral
  int WZRO = 1, WZIO = 0;                      // effective index
  int ITO = 0, KMO = 0;                        // iterations and status
  int RAO = 1;                                 // confinement factors (keyword GAMMAO)
  int FWHPNO = 1, FWHPFO = 1;                  // near- and far-field FWHP
  int JEO = 0, PERO = 0, PEIO = 0;             // no keyword
  int CRICKET = 0;                             // 1: marker line "*" before tables and blocks
  // 1 (keyword GROUPO): each converged mode's group index and dispersion in
  // the report and the results table's NG, BETA2 and D columns (written by
  // the sweep and WRITE, output/).
  int groupOut = 0;
  // 1 (keyword GRADO): each mode's sensitivities to every layer in the
  // batch run's JSON (the result record's Mode::dneffD...).
  int gradOut = 0;
};

// Active file names. Written by the shell (TFILE, IFILE) and by FILES
// (the five output names); read by the deck reader and the output routines.
struct FilesmRecord {
  Text72 TFILE;  // active input deck
  Text72 IFILE;  // active output prefix
  Text72 OFILE, DFILE, NFILE, FFILE, LFILE;  // ".ot" ".db" ".nf" ".ff" ".ly"
};

// Where a sweep level's first entry stands in the deck: the card that
// opened it, or the one that gave its final value; line 0 when unknown.
struct SweepSpot {
  std::string file;
  int line = 0, col = 0;
  std::string card;
};

// X sweep tables (LOOPX cards), [level][entry], and the confinement-output
// list (GAMOUT card). Written by the deck reader; read by the shell, NUMLOO,
// XINCR, OUTLAY, FILES, LABELS, WRITE, FLDINT.
struct LoopRecord {
  std::array<int, 101> LCNT{};                 // entries declared at each level
  std::array<std::array<int, 101>, 101> ILX{};     // variable code, 0 none
  std::array<std::array<int, 101>, 101> LAYCH{};   // layer whose variable changes
  std::array<std::array<double, 101>, 101> XINC{};  // increment
  std::array<std::array<double, 101>, 101> FINV{};  // final value
  int LAYCNT = 0;                              // layers listed on LAYGAM=
  std::array<int, 101> LAYOUT{};               // those layers, ascending
  std::array<SweepSpot, 101> xAt{};            // per level, for a range fault (sweepPlace)
};

// Z sweep tables (LOOPZ cards), [level][entry]. Written by the deck reader;
// read by the shell, NUMZLP, ZINCR, OUTLAY, FILES, LABELS, WRITE.
struct LoopzRecord {
  std::array<int, 21> LZCNT{};                 // entries declared at each level
  std::array<std::array<int, 21>, 21> ILZ{};       // variable code, 0 none
  std::array<std::array<double, 21>, 21> ZINC{};   // increment
  std::array<std::array<double, 21>, 21> ZFINV{};  // final value
  std::array<SweepSpot, 21> zAt{};                 // per level, for a range fault (sweepPlace)
};

// Sweep shape. Written by the shell after a deck read (the deck reader keeps
// its current LOOPZ level in NLOOPZ while reading); read by LOOPZSUB, LOOPX,
// OUTLAY, FILES, LABELS, WRITE.
struct NloopRecord {
  int NLOOPZ = 0;                              // 1 when any ILZ entry is positive
  int LOOPN = 0;                               // positive ILX entries over all levels
};

// Deepest X level in use. Written by INITIALV and the shell; read by LOOPX.
struct LastmRecord {
  int XLASTLOOP = 0;                           // largest level with a positive ILX, 0 none
};

// The error pair. Set by the routine that detects a reportable fault;
// shown and cleared by the shell.
struct ErrRecord {
  // 0 none; -1 sweep range; -2 bad keyword; -3 bad card; -4 a fault that
  // ends the program (fatal holds its report)
  int NERR = 0;
  Text72 ERRMES;  // message of a pending fault
  // The report of a fault that ends the program (NERR -4), line by line as
  // the user sees it before the request for a key.
  std::vector<std::string> fatal;
  // Where a deck fault stands, for the located message: the file, the
  // 1-based line and column (0 when unknown), the card line as read, a
  // plain description and a suggestion (empty when none). Written by the
  // deck readers with NERR; read by the front ends.
  std::string errFile;
  int errLine = 0, errCol = 0;
  std::string errCard, errWhat, errHint;
  // Warnings of the last deck read, each located ("deck.l98:5:73: ..."),
  // for the front end to show. Written by the deck readers.
  std::vector<std::string> warnings;
};

// Continuation deck of the editor. Written by EDIT; read and cleared by the
// deck reader.
struct EdflRecord {
  int MYEDITFILE = 0;                          // 1: "TEMP_LUNII" holds cards to read after the deck
};

// Product labels. Set by INITIALV; read by the about banner and PUTSIN.
struct InfoRecord {
  Text<20> PROGRAM{" LUNTAR/98"};
  Text<20> VERSION{" Version 6.0"};
  Text<20> REVDATE{" 01 January 1998"};
};

// Quantum-well width by wavelength, for AUTOQW. Never written (the table is
// empty); read by QWCALC.
struct QwidthmRecord {
  std::array<double, 21> QWWVL{};              // wavelengths, um, ascending
  std::array<double, 21> QWIDTH{};             // well widths, um
};

// The case record: every group above, one instance each, and the streams
// of the output file set. It is the deck's part of the computation's state
// (solver/solverrec.h and fields/state.h add the solver's and the field
// routines' records on top of it); a procedure that reads or writes a group
// is handed the record, never reaches for it.
// The material a layer's index came from. Written by the layer-card reader
// when a material model gives a layer its index (MATSYS with XPERC/YPERC,
// GRADLAYER); read by the result recorder, which reports a layer's
// material only while NREAL still holds the index the model gave (a later
// card may set the index directly).
struct LayerMaterials {
  std::array<int, 101> MATSYS{};   // model code, per layer; -1 no model
  std::array<double, 101> X{}, Y{};  // composition fractions
  std::array<double, 101> N{};     // the index the model gave
  LayerMaterials() { MATSYS.fill(-1); }
};

// The card that last described each layer on a deck's read: its file,
// line and text, so that a fault of the stack the read built (a layer no
// card described, an index that is no medium) is placed on its card.
// Written by the layer-card reader on a deck's read (not the sweep's
// re-reads); read by RDNPT's check of the stack.
struct LayerPlaces {
  std::array<int, 101> line{};  // 0: no card described the layer
  std::array<std::string, 101> file, card;
};

struct CaseRecord {
  LaycomRecord LAYCOM_MOD;
  QeffirRecord QEFFIR_MOD;
  GrinRecord GRIN_MOD;
  IntzRecord INTZ_MOD;
  InputRecord INPUT_MOD;
  KasetsRecord KASETS_MOD;
  BdyconRecord BDYCON_MOD;
  ModsetRecord MODSET_MOD;
  CutoffRecord CUTOFF_MOD;
  FourtrRecord FOURTR_MOD;
  CfintRecord CFINT_MOD;
  PlotRecord PLOT_MOD;
  GamselRecord GAMSEL_MOD;
  FileflagRecord FILEFLAG_MOD;
  OutflagRecord OUTFLAG_MOD;
  FilesmRecord FILESM_MOD;
  LoopRecord LOOP_MOD;
  LoopzRecord LOOPZ_MOD;
  NloopRecord NLOOP_MOD;
  LastmRecord LASTM_MOD;
  ErrRecord ERR_MOD;
  EdflRecord EDFL_MOD;
  InfoRecord INFO_MOD;
  QwidthmRecord QWIDTHM_MOD;
  LayerMaterials layerMaterials;
  LayerPlaces layerPlaces;
  UnitsRecord UNITS_MOD;  // output streams: opened by FILES, closed by closeFiles

  // Every group at its start-up value (INITIALV); the streams are left as
  // they are. The layers above extend it (SolverRecord, State).
  void reset();
};

// Gives every field of every group its default, sets the product labels,
// blanks the file names; the output streams are left alone (they are
// closed by closeFiles, never dropped).
void INITIALV(CaseRecord& st);

// The resets at the start of every deck read: per-read counters and flags,
// the results-table switches, the layer arrays and the sweep tables.
void deckReset(CaseRecord& st);

// The main report stream when the report is wanted (MODOUT > 0) and open;
// null otherwise. Every writer of the main report asks this.
std::FILE* reportFile(const CaseRecord& st);

// Writes a line (every record of a statement, a list-directed line or a
// plain text) to the main report when reportFile gives a stream, nothing
// otherwise: how the procedures write their report lines.
void reportPut(const CaseRecord& st, const ed::Line& line);
void reportPut(const CaseRecord& st, const ed::List& line);
void reportPut(const CaseRecord& st, std::string_view text);
