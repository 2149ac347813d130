// The output file set (see files.h): names with their split suffixes, the
// opening of wanted and stale files, the file-open report and closing.
#include "output/files.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "common/console.h"
#include "common/fmt.h"
#include "common/hitkey.h"
#include "common/index.h"
#include "common/staging.h"
#include "common/text.h"
#include "common/units.h"
#include "deck/caserec.h"

namespace {

constexpr int kZLevels = 20;   // levels and entries of the Z tables
constexpr int kXLevels = 100;  // levels and entries of the X tables
constexpr int kLayers = 100;   // layers of the stack

// The five kinds of file, in the order the set is opened.
enum Kind { OT, DB, LY, NF, FF, kKinds };

struct KindInfo {
  const char* ext;
  Text72 FilesmRecord::*name;
  std::FILE* UnitsRecord::*unit;
};
constexpr std::array<KindInfo, kKinds> kKind{{
    {".ot", &FilesmRecord::OFILE, &UnitsRecord::OT},
    {".db", &FilesmRecord::DFILE, &UnitsRecord::DB},
    {".ly", &FilesmRecord::LFILE, &UnitsRecord::LY},
    {".nf", &FilesmRecord::NFILE, &UnitsRecord::NF},
    {".ff", &FilesmRecord::FFILE, &UnitsRecord::FF},
}};

// A split piece: the tag and the value scaled to a whole number.
struct Piece {
  const char* tag = nullptr;  // null: the parameter gives no piece
  double value = 0.0;
  double scale = 1.0;
};

// The piece of Z sweep variable `code` at the current point.
Piece zPiece(CaseRecord& st, int code) {
  const GrinRecord& g = st.GRIN_MOD;
  switch (code) {
    case 1: return {"W", st.LAYCOM_MOD.WVL, 10000.0};
    case 2: return {"G", g.GRW[1], 100.0};
    case 3: return {"QW", g.QW, 10000.0};
    case 4: return {"Q", g.NQW, 100.0};
    case 5: case 6: case 7: case 8: return {"X", g.XPERC[at(code - 4)], 100.0};
    case 9: case 10: case 11: return {"G", g.GRW[at(code - 7)], 100.0};
    case 12: return {"S", double(g.NSLC1), 1.0};
    case 13: return {"S", double(g.NSLC2), 1.0};
    case 14: return {"BW", g.BW, 10000.0};
    case 15: return {"B", g.NBAR, 100.0};
    case 16: return {"QS", double(g.NUMQW), 1.0};
    case 17: return {"QR", st.MODSET_MOD.QZMR, 100.0};
    case 18: return {"QI", st.MODSET_MOD.QZMI, 100.0};
    case 19: case 20: case 21: case 22: return {"Y", g.YPERC[at(code - 18)], 100.0};
    default: return {};
  }
}

// The piece of X sweep variable `code` of layer j. PER and PEI are
// recomputed from NREAL and NLOSS before every search, and JE takes part in
// no computation, so their points name no set of their own; an entry
// naming no layer of the stack gives no piece either.
Piece xPiece(CaseRecord& st, int code, int j) {
  if (j < 1 || j > kLayers) return {};
  const auto i = at(j);
  switch (code) {
    case 1: return {"T", st.LAYCOM_MOD.TL[i], 100.0};
    case 2: return {"N", st.QEFFIR_MOD.NREAL[i], 100.0};
    case 3: return {"L", st.QEFFIR_MOD.NLOSS[i], 100.0};
    default: return {};
  }
}

// Appends the piece to the suffix: the tag and the nearest whole number to
// value * scale, halves away from zero, in plain decimal. The whole number
// is formed in floating point, so any magnitude is written exactly.
void append(Text<20>& SFX, const Piece& p) {
  if (!p.tag) return;
  const double whole = std::round(p.value * p.scale) + 0.0;  // -0 becomes 0
  std::array<char, 400> buf{};
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), whole,
                         std::chars_format::fixed, 0);
  SFX = SFX.trim() + p.tag + std::string(buf.data(), r.ptr);
}

// The suffix of the current loop point. With SPLTFL 1 the innermost level
// runs inside one set and is left out.
std::string splitSuffix(CaseRecord& st) {
  const int SPLTFL = st.FILEFLAG_MOD.SPLTFL;
  const int NLOOPZ = st.NLOOP_MOD.NLOOPZ, LOOPN = st.NLOOP_MOD.LOOPN;
  Text<20> SFX("_");
  const LoopzRecord& z = st.LOOPZ_MOD;
  for (int L = 1; L <= std::min(NLOOPZ, kZLevels); ++L) {
    if (SPLTFL == 1 && LOOPN == 0 && L == NLOOPZ) continue;
    for (int K = 1; K <= std::min(z.LZCNT[L], kZLevels); ++K) append(SFX, zPiece(st, z.ILZ[L][K]));
  }
  const LoopRecord& x = st.LOOP_MOD;
  for (int L = 1; L <= std::min(LOOPN, kXLevels); ++L) {
    if (SPLTFL == 1 && L == LOOPN) continue;
    for (int K = 1; K <= std::min(x.LCNT[L], kXLevels); ++K)
      append(SFX, xPiece(st, x.ILX[L][K], x.LAYCH[L][K]));
  }
  return SFX.trim();
}

// The file-open report for the file `name` of kind k. The copies differ
// slightly from kind to kind (a backslash in the title of the report file,
// two misspelt words for stale files); they are kept as users know them.
[[noreturn]] void openFault(int k, bool wanted, const std::string& name) {
  if (k == OT)
    con::put(" Luntar98 Error Report: ERROR OPENING FILE \\ FILE SHARING ERROR:");
  else
    con::put(" Luntar98 Error Report: ERROR OPENING FILE / FILE SHARING ERROR:");
  const char* lead = " > Possible problem: another program is currently using: ";
  if (k == DB && !wanted) lead = " > Possbile problem: another program is currently using: ";
  if (k == LY && !wanted) lead = " > Possible probelm: another program is currently using: ";
  con::put(lead + name);
  con::put("   Close the file in the other program and restart Luntar98");
  con::put(" > Possible problem: directory does not exist.");
  con::blank();
  HITKEY();
}

// A stream appending to a text of the memory file set.
ssize_t appendTo(void* text, const char* buf, size_t n) {
  static_cast<std::string*>(text)->append(buf, n);
  return static_cast<ssize_t>(n);
}

std::FILE* openMemory(std::string& text) {
  cookie_io_functions_t io{};
  io.write = &appendTo;
  return fopencookie(&text, "w", io);
}

// The stream of file `name` of kind k: into the memory set, the staged
// file, or the file itself.
std::FILE* open(UnitsRecord& U, int k, const std::string& name, bool wanted) {
  if (U.memory) return openMemory((*U.memory)[at(k)]);
  if (U.staging) return U.staging->open(name, wanted);
  return std::fopen(name.c_str(), "w");
}

// Closes a stream of the set: checked by the staging that opened it.
void close(UnitsRecord& U, std::FILE*& f) {
  if (!f) return;
  if (U.staging) U.staging->close(f);
  else std::fclose(f);
  f = nullptr;
}

// A wanted file: created (or overwritten) and announced.
void createWanted(CaseRecord& st, int k) {
  const std::string name = (st.FILESM_MOD.*kKind[k].name).trim();
  std::FILE* f = open(st.UNITS_MOD, k, name, true);
  if (!f) openFault(k, true, name);
  st.UNITS_MOD.*kKind[k].unit = f;
  // A staged file exists under its name only once the run commits, which
  // announces it then.
  if (!st.UNITS_MOD.staging) con::put(" Created OUTPUT file:  " + (" " + name));
}

// A file that is not wanted: emptied when it exists, never created.
void emptyStale(CaseRecord& st, int k) {
  if (st.UNITS_MOD.memory) return;
  const std::string name = (st.FILESM_MOD.*kKind[k].name).trim();
  std::error_code ec;
  if (!std::filesystem::exists(name, ec)) return;
  std::FILE* f = open(st.UNITS_MOD, k, name, false);
  if (!f) openFault(k, false, name);
  st.UNITS_MOD.stale[at(k)] = f;
}

void openKind(CaseRecord& st, int k, bool wanted) {
  if (wanted)
    createWanted(st, k);
  else
    emptyStale(st, k);
}


}  // namespace

std::string FILES(CaseRecord& st) {
  FilesmRecord& filesm = st.FILESM_MOD;
  FileflagRecord& FL = st.FILEFLAG_MOD;
  const std::string sfx = FL.SPLTFL > 0 ? splitSuffix(st) : std::string();
  for (const KindInfo& k : kKind) filesm.*k.name = filesm.IFILE.trim() + k.ext + sfx;
  // Split suffixes are rounded values, cut at 72 characters: two points of
  // a sweep can name the same set, which would keep only the last.
  if (Staging* staged = st.UNITS_MOD.staging)
    for (const KindInfo& k : kKind)
      if (staged->has((filesm.*k.name).trim())) return (filesm.*k.name).trim();

  closeFiles(st);  // the files of an earlier set
  FL.OPENF = 1;
  con::blank();
  con::blank();
  // The five names differ only in their extensions: a prefix so long that
  // the cut at 72 characters reaches into the extension would leave names
  // that no longer tell the files apart (all five the same, once no letter
  // of the extension is left). Such a set cannot be opened; its first file
  // is reported under its whole name. A cut within the split suffix keeps
  // the extensions and is made as usual.
  const std::string first = filesm.IFILE.trim() + kKind[OT].ext;
  if (first.size() > 72) openFault(OT, FL.MODOUT > 0, first + sfx);
  openKind(st, OT, FL.MODOUT > 0);
  openKind(st, DB, FL.DBOUT > 0);
  openKind(st, LY, FL.LYROUT > 0);
  OutflagRecord& O = st.OUTFLAG_MOD;
  if (st.PLOT_MOD.NFPLT < 1 || FL.NFOUT < 1) {
    openKind(st, NF, false);
    openKind(st, FF, false);
    O.FWHPFO = 0;
    O.FWHPNO = 0;
  } else {
    openKind(st, NF, true);
    const bool far = st.PLOT_MOD.IFFPLT >= 1 && FL.FFOUT >= 1;
    openKind(st, FF, far);
    if (!far) O.FWHPFO = 0;
  }

  // A single loop level keeps the whole sweep in this one set; from here
  // on the sweep and its results table treat it as unsplit.
  if (st.NLOOP_MOD.NLOOPZ + st.NLOOP_MOD.LOOPN == 1 && FL.SPLTFL < 2) FL.SPLTFL = 0;
  return {};
}

std::vector<std::string> setNames(const std::string& prefix) {
  std::vector<std::string> names;
  for (const KindInfo& k : kKind) names.push_back(prefix + k.ext);
  return names;
}

bool splitSetName(std::string_view stem, std::string_view name) {
  for (const KindInfo& k : kKind) {
    const std::string head = std::string(stem) + k.ext + "_";
    if (name.substr(0, head.size()) != head) continue;
    const std::string_view rest = name.substr(head.size());
    if (std::all_of(rest.begin(), rest.end(), [](char c) {
          return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        }))
      return true;
  }
  return false;
}

void writeSet(CaseRecord& st, const std::array<std::string, 5>& texts) {
  for (std::size_t k = 0; k < kKinds; ++k) {
    std::FILE* f = st.UNITS_MOD.*kKind[k].unit;
    if (f && !texts[k].empty()) std::fwrite(texts[k].data(), 1, texts[k].size(), f);
  }
}

void flushFiles(CaseRecord& st) {
  UnitsRecord& U = st.UNITS_MOD;
  for (std::FILE* f : {U.OT, U.LY, U.NF, U.FF, U.DB})
    if (f) std::fflush(f);
}

void closeFiles(CaseRecord& st) {
  UnitsRecord& U = st.UNITS_MOD;
  for (std::FILE** f : {&U.OT, &U.LY, &U.NF, &U.FF, &U.DB}) close(U, *f);
  for (std::FILE*& f : U.stale) close(U, f);
}
