// A mode's derivatives for the results (see record.h's addSlopes): the
// eigen-condition's slopes (solver/slopes.h) in the units of the results,
// the layers' material dispersion from their models.
#include <cmath>
#include <limits>

#include "common/index.h"
#include "materials/neffsub.h"
#include "output/record.h"
#include "solver/everymode.h"
#include "solver/slopes.h"

void addSlopes(Mode& m, const Structure& S, const BdyconRecord& B, const std::vector<Layer>& layers,
               bool sensitivities) {
  const int LM = S.LM;
  if (static_cast<int>(layers.size()) < LM) return;
  // Each layer's index and its slopes: in the wavelength for the path of
  // PE, in the fractions for the sensitivities.
  std::vector<PermittivityPath> paths(at(LM + 1));
  std::vector<MatSlopes> model(at(LM + 1));
  for (int L = 1; L <= LM; ++L) {
    const Layer& l = layers[at(L - 1)];
    MatSlopes& ms = model[at(L)];
    ms.n = l.n;
    if (l.matsys) {
      ms = materialSlopes(systemCode(*l.matsys), l.x, l.y, S.WVL);
      if (ms.status != MatStatus::Ok) return;  // the model gives no index here: no slopes
    }
    paths[at(L)] = permittivityPath(ms.n, ms.dWVL, ms.d2WVL, l.loss, S.WVL);
  }
  const ModeSlopes d = modeSlopes(S, B, m.qz, paths);
  if (!d.ok) return;
  const GroupDelay g = groupDelay(m.neff, d.dWVL, d.d2WVL, S.WVL);
  m.groupIndex = g.ng;
  m.gvd = g.beta2;
  m.dispersion = g.D;
  if (!sensitivities) return;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // dn_eff = dQZ / (2 n_eff); dPE/dn = 2 (n + i kappa) with the loss held.
  const Complex half = 0.5 / m.neff;
  for (int L = 1; L <= LM; ++L) {
    const Layer& l = layers[at(L - 1)];
    const Complex dndIndex = d.dPE[at(L)] * 2.0 * Complex(model[at(L)].n, l.loss / S.KS) * half;
    m.dneffDthickness.push_back(d.dTL[at(L)] * half);
    m.dneffDindex.push_back(dndIndex);
    const int code = l.matsys ? systemCode(*l.matsys) : -1;
    m.dneffDx.push_back(code >= 0 && code != 10 ? dndIndex * model[at(L)].dX : Complex(nan, nan));
    m.dneffDy.push_back(code >= 10 && code <= 60 ? dndIndex * model[at(L)].dY
                                                 : Complex(nan, nan));
  }
}

bool addSlopes(Mode& m, const State& st, int M, const std::vector<Layer>& layers,
               bool sensitivities) {
  const auto& modset = st.MODSET_MOD;
  if (M < 1 || M > modset.NM || modset.KM[at(M)] < 5 || modset.KM[at(M)] > 7) return false;
  const Structure& S = st.STRUCT_MOD;
  // The complete search of every kind found its roots on their physical
  // sheets; the others on the sheet the deck's branch vectors choose.
  const BdyconRecord& B = st.BDYCON_MOD;
  const bool every = st.KASETS_MOD.KGSS == 4 && modset.leaks[at(M)] >= 0;
  addSlopes(m, S, every ? physicalSheet(S, B, modset.leaks[at(M)]) : B, layers, sensitivities);
  return m.groupIndex.has_value();
}
