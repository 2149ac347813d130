// The extension module luntar98._core: the library's own types bound as
// Python classes, Layer, Stack, Mode and Point, with nothing copied into
// dicts: a point's modes are views of the point's own modes (a mode keeps
// its point alive), a mode's arrays numpy views of its vectors, read only,
// and its field is evaluated over a numpy array in C++. Every class
// pickles (a Dask cluster ships them). solve, solve_all and evaluate
// release the GIL while the library computes; the library's faults become
// DeckError (a ValueError with the place of the fault), EvaluationError (a
// RuntimeError) and ValueError.
#include <pybind11/complex.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "luntar98/luntar98.h"

namespace py = pybind11;
using namespace luntar98;

namespace {

// A present value becomes a Python float and an empty one None; the complex overload below does
// the same through pybind11's complex caster.
py::object optional(const std::optional<double>& v) {
  return v ? py::object(py::float_(*v)) : py::object(py::none());
}
py::object optional(const std::optional<Complex>& v) {
  return v ? py::cast(*v) : py::object(py::none());
}

// Only these four spellings are accepted: "TE"/"te" or "TM"/"tm". Anything else, mixed case such
// as "Te" included, raises ValueError, so the constructor, the property setter and unpickling all
// reject it the same way.
Polarisation polarisation(const std::string& s) {
  if (s == "TE" || s == "te") return Polarisation::TE;
  if (s == "TM" || s == "tm") return Polarisation::TM;
  throw py::value_error("polarization must be \"TE\" or \"TM\", not \"" + s + "\"");
}

// A read-only numpy view of v, kept alive by the Python object owner.
template <typename T>
py::array_t<T> view(const std::vector<T>& v, py::handle owner) {
  // Passing owner as the array's base makes numpy point at v's own buffer instead of copying it,
  // and holds a reference to owner for as long as the array lives. v must therefore stay inside
  // owner.
  py::array_t<T> a(static_cast<py::ssize_t>(v.size()), v.data(), owner);
  // The writeable flag is cleared on the array object, so numpy refuses any assignment through the
  // view.
  py::detail::array_proxy(a.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return a;
}

// The float's Python repr, so 0.1 prints as 0.1 and not as a long fixed expansion.
std::string repr(double v) { return py::repr(py::float_(v)).cast<std::string>(); }

// How a deck's numbers are read: in full precision unless single=True (or
// the older spelling exact=False) asks for the shell's single precision.
bool fullPrecision(std::optional<bool> exact, bool single) {
  // The two flags clash only when exact equals single. For example, exact=True with single=True,
  // or exact=False with single=False, ask for both readings. exact=None leaves single alone.
  if (exact && *exact == single)
    throw py::value_error("single=" + std::string(single ? "True" : "False") + " and exact=" +
                          (*exact ? "True" : "False") + " ask for two readings of the deck");
  return !single;
}

// ---- Layer and Stack --------------------------------------------------------

// The outer layers of a stack are semi-infinite: Python shows their
// thickness as None, which a Layer carries as NaN (the library reads no
// thickness of an outer layer, and the deck of a stack writes it as 0).
constexpr double kSemiInfinite = std::numeric_limits<double>::quiet_NaN();

py::object thicknessOf(const Layer& l) {
  return std::isnan(l.thickness) ? py::object(py::none()) : py::object(py::float_(l.thickness));
}

// The layers as Python shows them: the first and last semi-infinite.
std::vector<Layer> shownLayers(std::vector<Layer> v) {
  // With a single layer, front and back are the same element. An empty list passes through
  // untouched.
  if (!v.empty()) v.front().thickness = v.back().thickness = kSemiInfinite;
  return v;
}

// A layer's values checked as the library checks a layer on its own (a
// thickness of None is a cladding's).
void checkInput(Layer l) {
  // l is a copy, so replacing NaN by 0 here never reaches the caller's layer. checkLayer then sees
  // an outer layer as the deck writes it.
  if (std::isnan(l.thickness)) l.thickness = 0.0;
  checkLayer(l);
}

// A thickness of None only where a stack's layer is semi-infinite, at
// either end.
void checkEnds(const std::vector<Layer>& layers) {
  // Only the inner layers are visited, indices 1 to size-2; stacks of fewer than three layers
  // pass. For four layers, indices 1 and 2 are checked, and the message names them 2 and 3,
  // 1-based.
  for (std::size_t i = 1; i + 1 < layers.size(); ++i)
    if (std::isnan(layers[i].thickness))
      throw py::value_error("stack: layer " + std::to_string(i + 1) +
                            ": thickness None: only the first and last layers are semi-infinite");
}

std::string layerRepr(const Layer& l) {
  std::string s = "Layer(";
  // A layer with a material model is shown by its composition and not by n, since its index is the
  // model's.
  if (l.matsys)
    s += "matsys=" + repr(*l.matsys) + ", x=" + repr(l.x) + ", y=" + repr(l.y);
  else
    s += "n=" + repr(l.n);
  // NaN marks a semi-infinite layer and is printed as Python's None.
  s += ", thickness=" + (std::isnan(l.thickness) ? std::string("None") : repr(l.thickness));
  // A zero loss is left out, so a lossless layer's repr stays short.
  if (l.loss != 0.0) s += ", loss=" + repr(l.loss);
  return s + ")";
}

py::tuple layerState(const Layer& l) {
  // The field order here is the order layerFrom reads back; change both together. A NaN thickness
  // pickles as a float nan and returns as NaN.
  return py::make_tuple(l.n, l.thickness, l.loss, optional(l.matsys), l.x, l.y, l.material);
}

Layer layerFrom(const py::tuple& t) {
  Layer l;
  l.n = t[0].cast<double>();
  l.thickness = t[1].cast<double>();
  l.loss = t[2].cast<double>();
  // A None matsys in the tuple casts to an empty optional.
  l.matsys = t[3].cast<std::optional<double>>();
  l.x = t[4].cast<double>();
  l.y = t[5].cast<double>();
  l.material = t[6].cast<std::string>();
  return l;
}

py::dict boundaryDict(const Boundary& b) {
  py::dict d;
  // The comma operator only chains the assignments; each key gets its own field.
  d["kbc1"] = b.kbc1, d["kbc2"] = b.kbc2, d["kbd1"] = b.kbd1, d["kbd2"] = b.kbd2;
  d["apb1"] = b.apb1, d["apb2"] = b.apb2;
  return d;
}

void setBoundary(Stack& s, const py::dict& d) {
  Boundary& b = s.boundary;
  for (auto [key, value] : d) {
    // Any key is turned into its str, so a non-string key such as 1 is looked up as "1" and raises
    // KeyError.
    const std::string k = py::str(key);
    if (k == "kbc1") b.kbc1 = value.cast<int>();
    else if (k == "kbc2") b.kbc2 = value.cast<int>();
    else if (k == "kbd1") b.kbd1 = value.cast<int>();
    else if (k == "kbd2") b.kbd2 = value.cast<int>();
    else if (k == "apb1") b.apb1 = value.cast<double>();
    else if (k == "apb2") b.apb2 = value.cast<double>();
    else throw py::key_error("no boundary setting " + k);
  }
}

std::string stackRepr(const Stack& s) {
  std::string r = "Stack([";
  // A copy with the outer thicknesses as NaN, so the repr shows None at both ends.
  const std::vector<Layer> layers = shownLayers(s.layers);
  for (std::size_t i = 0; i < layers.size(); ++i) r += (i ? ", " : "") + layerRepr(layers[i]);
  return r + "], wavelength=" + repr(s.wavelength) + ", polarization='" + name(s.polarisation) +
         "')";
}

py::tuple stackState(const Stack& s) {
  const Boundary& b = s.boundary;
  // The stored layers go in as they are, not shownLayers. The polarisation goes as its name, which
  // stackFrom parses again through polarisation().
  return py::make_tuple(s.layers, s.wavelength, name(s.polarisation),
                        py::make_tuple(b.kbc1, b.kbc2, b.kbd1, b.kbd2, b.apb1, b.apb2));
}

Stack stackFrom(const py::tuple& t) {
  Stack s;
  s.layers = t[0].cast<std::vector<Layer>>();
  s.wavelength = t[1].cast<double>();
  s.polarisation = polarisation(t[2].cast<std::string>());
  const auto b = t[3].cast<py::tuple>();
  // Brace initialisation follows Boundary's member order, kbc1, kbc2, kbd1, kbd2, apb1, apb2,
  // which is also the order of the pickled tuple.
  s.boundary = {b[0].cast<int>(),    b[1].cast<int>(),    b[2].cast<int>(),
                b[3].cast<int>(),    b[4].cast<double>(), b[5].cast<double>()};
  return s;
}

void bindLayer(py::module_& m) {
  // Layer is bound by value: reading stack.layers gives copies, and editing one does not change
  // the stack.
  py::class_<Layer>(m, "Layer", R"(One layer of a stack.

Either an index: Layer(n=3.6, thickness=0.3, loss=0.0), or a material model
with its composition: Layer(matsys=0, x=0.3, thickness=0.1), whose index is
the model's at the wavelength of the solve.

n          refractive index (real part)
thickness  um; None for the first and last layer of a stack, which are
           semi-infinite (a thickness given to them is not used)
loss       the deck's NLOSS in 1/um: the layer's index is n + i loss/k0,
           k0 = 2 pi / wavelength
matsys     material system as a deck writes MATSYS: 0 Al(X)Ga(1-X)As,
           1 InGaAsP (y the arsenic share), 2 AlGaInAs, ... (see the help)
x, y       composition fractions
material   the system's name (results and Stack.from_deck; read only))")
      .def(py::init([](double n, std::optional<double> thickness, double loss,
                       std::optional<double> matsys, double x, double y) {
             // An explicit None becomes NaN. The default thickness is 0.0, not None, so an outer
             // layer must be given None to read as semi-infinite.
             const double t = thickness.value_or(kSemiInfinite);
             // When matsys is given, n is not used; the layer is built from the model and its x,
             // y.
             Layer l = matsys ? Layer::model(*matsys, x, y, t, loss) : Layer::index(n, t, loss);
             // Bad values raise here, at construction, as the library's own layer check reports
             // them.
             checkInput(l);
             return l;
           }),
           py::arg("n") = 1.0, py::arg("thickness") = 0.0, py::arg("loss") = 0.0,
           py::arg("matsys") = py::none(), py::arg("x") = 0.0, py::arg("y") = 0.0)
      .def_readwrite("n", &Layer::n)
      .def_property(
          "thickness", &thicknessOf,
          [](Layer& l, std::optional<double> t) { l.thickness = t.value_or(kSemiInfinite); })
      .def_readwrite("loss", &Layer::loss)
      .def_readwrite("matsys", &Layer::matsys)
      .def_readwrite("x", &Layer::x)
      .def_readwrite("y", &Layer::y)
      .def_readonly("material", &Layer::material)
      .def("__repr__", &layerRepr)
      .def(py::pickle(&layerState, &layerFrom));
}

void bindStack(py::module_& m) {
  py::class_<Stack>(m, "Stack", R"(A planar multilayer waveguide.

Stack(layers, wavelength=0.83, polarization="TE"): layers top cladding
first (at most 100), wavelength in um, polarization "TE" or "TM".
Stack.from_deck(path) reads the stack a deck describes. The boundary
conditions of the outer layers are those of the deck's MODCON card
(kbc1, kbc2, kbd1, kbd2, apb1, apb2), by default a guide's.)")
      .def(py::init([](std::vector<Layer> layers, double wavelength, const std::string& pol) {
             // Each layer is checked on its own first, then the thickness None rule across the
             // whole list.
             for (const Layer& l : layers) checkInput(l);
             checkEnds(layers);
             Stack s;
             s.layers = std::move(layers);
             s.wavelength = wavelength;
             // An unknown polarization raises ValueError only after the layers have been checked.
             s.polarisation = polarisation(pol);
             return s;
           }),
           py::arg("layers") = std::vector<Layer>{}, py::arg("wavelength") = 0.83,
           py::arg("polarization") = "TE")
      .def_property(
          "layers", [](const Stack& s) { return shownLayers(s.layers); },
          [](Stack& s, std::vector<Layer> layers) { s.layers = std::move(layers); },
          "The layers (a copy: assign a new list, or use add()); the outer two "
          "semi-infinite (thickness None).")
      .def_readwrite("wavelength", &Stack::wavelength, "Free-space wavelength, um.")
      .def_property(
          "polarization", [](const Stack& s) { return name(s.polarisation); },
          [](Stack& s, const std::string& p) { s.polarisation = polarisation(p); })
      .def(
          "add",
          [](Stack& s, const Layer& l) -> Stack& {
            // The layer is copied into the stack. The reference return policy below hands Python
            // the same stack object, so add() calls can be chained.
            s.layers.push_back(l);
            return s;
          },
          py::arg("layer"), "Appends a layer; returns the stack.", py::return_value_policy::reference)
      .def_property(
          "boundary", [](const Stack& s) { return boundaryDict(s.boundary); }, &setBoundary,
          "The MODCON boundary settings as a dict (kbc1, kbc2, kbd1, kbd2, apb1, apb2).")
      .def_static(
          "from_deck",
          [](const std::filesystem::path& path, std::optional<bool> exact, bool single) {
            // The clash of exact and single is decided while the GIL is still held, before any
            // library work.
            const bool full = fullPrecision(exact, single);
            // Other Python threads run while the deck is read. From here on only C++ values are
            // used, and the returned Stack is cast to Python after the GIL is taken back.
            py::gil_scoped_release free;
            return Stack::fromDeck(path.string(), full);
          },
          py::arg("path"), py::arg("exact") = py::none(), py::kw_only(), py::arg("single") = false,
          R"(The stack a deck describes before its sweeps: the layers as the deck
reader builds them (graded regions as their slices), the wavelength, the
polarization and the boundary settings. The deck's numbers are read as
the nearest double of their decimals; single=True reads them in single
precision, as the interactive shell does (the batch run's --single;
exact=False says the same). Raises DeckError.)")
      .def("__len__", [](const Stack& s) { return s.layers.size(); })
      .def("__repr__", &stackRepr)
      .def(py::pickle(&stackState, &stackFrom));
}

// ---- Mode and Point ---------------------------------------------------------

// A mode as Python sees it: one of the modes of a point, which it keeps
// alive (the layers of its confinement factors are the point's). The
// modes of a solve share their point.
struct PyMode {
  // Sharing the point keeps its modes and gammaLayers alive for as long as any Mode object refers
  // to them.
  std::shared_ptr<const Point> point;
  std::size_t i = 0;
  // The mode is looked up on every access; nothing is copied out of the point.
  const Mode& mode() const { return point->modes[i]; }
};

py::list modeList(const std::shared_ptr<const Point>& p) {
  py::list out(p->modes.size());
  // Each Python Mode holds the same shared point with its own index. For a point of three modes
  // the list holds three views of that one Point.
  for (std::size_t i = 0; i < p->modes.size(); ++i) out[i] = py::cast(PyMode{p, i});
  return out;
}

std::string modeRepr(const PyMode& pm) {
  const Mode& m = pm.mode();
  // An unconverged mode has no meaningful n_eff or loss, so only its label and status are shown.
  if (!m.converged) return "Mode(" + m.label + ", " + m.status + ")";
  char b[160];
  // %+ prints the imaginary part with its sign, giving for example neff=3.401234+1.234e-05j.
  // Output longer than the 160-byte buffer is cut off by snprintf.
  std::snprintf(b, sizeof b, "Mode(%s, neff=%.6f%+.3ej, loss=%.4g/cm)", m.label.c_str(),
                m.neff.real(), m.neff.imag(), m.lossPerCm);
  return b;
}

// A mode's values and the stack its shape came from (the shape is made
// again on loading).
py::tuple modeValues(const Mode& m) {
  // The shape itself is not pickled. Its stack is, and modeFrom rebuilds the shape from that stack
  // and qz.
  py::object stack = m.shape ? py::cast(stackOf(*m.shape)) : py::object(py::none());
  // The layout is: 0 the thirteen scalars, 1 gamma, 2-3 the widths, 4-5 the near field, 6 the far
  // field, 7 the stack or None, 8 the dispersion values, 9 strongest. modeFrom reads these
  // indices; change both together.
  return py::make_tuple(
      py::make_tuple(m.slot, m.order, m.km, m.status, m.label, m.converged, m.qz, m.neff, m.phm,
                     m.lossPerCm, m.lossDbPerCm, m.kind, m.leaksInto),
      m.gamma, m.fwhpNear, m.fwhpFar, m.nearX, m.nearE,
      py::make_tuple(m.farTheta, m.farIntensity, m.farPhase), stack,
      py::make_tuple(m.groupIndex, m.gvd, m.dispersion, m.dneffDthickness, m.dneffDindex,
                     m.dneffDx, m.dneffDy),
      m.strongest);
}

Mode modeFrom(const py::tuple& t) {
  Mode m;
  const auto v = t[0].cast<py::tuple>();
  m.slot = v[0].cast<int>();
  m.order = v[1].cast<int>();
  m.km = v[2].cast<int>();
  m.status = v[3].cast<std::string>();
  m.label = v[4].cast<std::string>();
  m.converged = v[5].cast<bool>();
  m.qz = v[6].cast<Complex>();
  m.neff = v[7].cast<Complex>();
  m.phm = v[8].cast<Complex>();
  m.lossPerCm = v[9].cast<double>();
  m.lossDbPerCm = v[10].cast<double>();
  m.kind = v[11].cast<std::string>();
  m.leaksInto = v[12].cast<std::string>();
  m.gamma = t[1].cast<std::vector<double>>();
  m.fwhpNear = t[2].cast<std::optional<double>>();
  m.fwhpFar = t[3].cast<std::optional<double>>();
  m.nearX = t[4].cast<std::vector<double>>();
  m.nearE = t[5].cast<std::vector<Complex>>();
  const auto f = t[6].cast<py::tuple>();
  m.farTheta = f[0].cast<std::vector<double>>();
  m.farIntensity = f[1].cast<std::vector<double>>();
  m.farPhase = f[2].cast<std::vector<double>>();
  // None means the mode had no shape when it was pickled, so it gets none back.
  if (!t[7].is_none()) m.shape = shapeOf(t[7].cast<Stack>(), m.qz);
  const auto d = t[8].cast<py::tuple>();
  m.groupIndex = d[0].cast<std::optional<Complex>>();
  m.gvd = d[1].cast<std::optional<Complex>>();
  m.dispersion = d[2].cast<std::optional<Complex>>();
  m.dneffDthickness = d[3].cast<std::vector<Complex>>();
  m.dneffDindex = d[4].cast<std::vector<Complex>>();
  m.dneffDx = d[5].cast<std::vector<Complex>>();
  m.dneffDy = d[6].cast<std::vector<Complex>>();
  m.strongest = t[9].cast<std::vector<std::pair<int, double>>>();
  return m;
}

// Pickled as its values and the layers of its confinement factors; loaded
// as the one mode of a point of its own.
py::tuple modeState(const PyMode& pm) {
  // gammaLayers belongs to the point, not the mode, yet it numbers the mode's gamma entries, so it
  // travels with the mode.
  return py::make_tuple(modeValues(pm.mode()), pm.point->gammaLayers);
}

PyMode modeLoaded(const py::tuple& t) {
  // A new Point holding just this mode and gammaLayers; the rest of the Point keeps its default
  // values.
  auto p = std::make_shared<Point>();
  p->modes.push_back(modeFrom(t[0].cast<py::tuple>()));
  p->gammaLayers = t[1].cast<std::vector<int>>();
  return PyMode{std::move(p), 0};
}

// The numpy view of one of a mode's vectors, kept alive by the mode.
template <auto Member>
py::array modeArray(py::object self) {
  // Member is a pointer to a vector member of Mode. Passing self as owner ties the numpy view to
  // the Python Mode object, which in turn holds the point.
  return view(self.cast<const PyMode&>().mode().*Member, self);
}

// The modal loss's derivatives from those of n_eff (loss is linear in
// Im n_eff), at the wavelength of the mode's stack.
py::array lossSlopes(const PyMode& p, const std::vector<Complex>& dneff) {
  // The wavelength comes from the mode's point, since lossPerCm needs it to turn an n_eff slope
  // into 1/cm.
  const double wvl = p.point->wavelength;
  // A new array and not a view, because these values are computed here and exist nowhere else.
  py::array_t<double> out(static_cast<py::ssize_t>(dneff.size()));
  for (std::size_t i = 0; i < dneff.size(); ++i) out.mutable_data()[i] = lossPerCm(dneff[i], wvl);
  return out;
}

void bindMode(py::module_& m) {
  // PyMode is bound by value: each Python Mode owns a small copy, a shared point and an index.
  py::class_<PyMode>(m, "Mode", R"(One mode of a stack.

slot, order     slot (1-based) and mode order (0 the fundamental)
label           polarization and order, "TE0" (the zeros of the field)
kind            "guided" (decays into both claddings) or "leaky" (n_eff
                below a cladding's index: radiates into it)
leaks_into      for a leaky mode the cladding it radiates into: "top",
                "bottom" or "both"; None for a guided mode
status, km      "converged", "not converged", ...; the status code KM
converged       True when the values below exist
qz, neff        QZ = n_eff**2 and the complex effective index (a positive
                imaginary part is loss)
phm             phase integral
loss_per_cm, loss_db_per_cm
                modal power loss 2 k0 Im(n_eff) (negative: gain)
gamma           confinement factor of each layer of gamma_layers (1-based
                layer numbers; NaN where none), integrated exactly by solve
fwhp_near       full width at half power of the near field, um (when
                sampled)
fwhp_far        the same of the far field, deg
near_x, near_e  the sampled near field: x in um, complex field normalised
                to unit power
far_theta, far_intensity, far_phase
                the far field: angle in deg, intensity (1 at the maximum),
                phase in deg
group_index     n_g = n_eff - wavelength dn_eff/dwavelength, the material
                models' dispersion included (complex; None where it does
                not exist)
gvd, dispersion beta2 in ps**2/km and D in ps/(nm km) (complex)
dneff_dthickness, dneff_dindex, dneff_dx, dneff_dy
                dn_eff per layer (layer order, complex): per um of
                thickness (0 for the claddings), per unit of the layer's
                index n (its loss held), per unit of a material model's
                fraction x or y (NaN for a layer without one)
dloss_dthickness, dloss_dindex
                the modal loss's derivatives, 1/cm per um and per unit
                index (2 k0 Im of the above)
gamma_slopes(layer)
                (dthickness, dindex): how the confinement factor of layer
                (1-based) moves with each layer's thickness (per um) and
                index; the root continued exactly to each shifted stack
                and the exact integrals differenced there (about 1e-9)
field(x)        the transverse field (E in TE, H in TM) at the positions x
                (um, 0 at the top of the first finite layer), normalised to
                unit power, real and positive at x = 0)")
      .def_property_readonly("slot", [](const PyMode& p) { return p.mode().slot; })
      .def_property_readonly("order", [](const PyMode& p) { return p.mode().order; })
      .def_property_readonly("km", [](const PyMode& p) { return p.mode().km; })
      .def_property_readonly("status", [](const PyMode& p) { return p.mode().status; })
      .def_property_readonly("label", [](const PyMode& p) { return p.mode().label; })
      .def_property_readonly("kind", [](const PyMode& p) { return p.mode().kind; })
      .def_property_readonly("leaks_into",
                             [](const PyMode& p) -> py::object {
                               const std::string& l = p.mode().leaksInto;
                               // An empty leaksInto, as on a guided mode, reads as None.
                               return l.empty() ? py::object(py::none()) : py::str(l);
                             })
      .def_property_readonly("converged", [](const PyMode& p) { return p.mode().converged; })
      .def_property_readonly("qz", [](const PyMode& p) { return p.mode().qz; })
      .def_property_readonly("neff", [](const PyMode& p) { return p.mode().neff; })
      .def_property_readonly("phm", [](const PyMode& p) { return p.mode().phm; })
      .def_property_readonly("loss_per_cm", [](const PyMode& p) { return p.mode().lossPerCm; })
      .def_property_readonly("loss_db_per_cm",
                             [](const PyMode& p) { return p.mode().lossDbPerCm; })
      .def_property_readonly("fwhp_near",
                             [](const PyMode& p) { return optional(p.mode().fwhpNear); })
      .def_property_readonly("fwhp_far", [](const PyMode& p) { return optional(p.mode().fwhpFar); })
      .def_property_readonly("gamma_layers",
                             [](py::object self) {
                               // Like modeArray, but over the point's vector. self is the owner,
                               // so the view outlives nothing it depends on.
                               return view(self.cast<const PyMode&>().point->gammaLayers, self);
                             })
      .def_property_readonly("gamma", &modeArray<&Mode::gamma>)
      .def_property_readonly("near_x", &modeArray<&Mode::nearX>)
      .def_property_readonly("near_e", &modeArray<&Mode::nearE>)
      .def_property_readonly("far_theta", &modeArray<&Mode::farTheta>)
      .def_property_readonly("far_intensity", &modeArray<&Mode::farIntensity>)
      .def_property_readonly("far_phase", &modeArray<&Mode::farPhase>)
      .def_property_readonly("group_index",
                             [](const PyMode& p) { return optional(p.mode().groupIndex); })
      .def_property_readonly("gvd", [](const PyMode& p) { return optional(p.mode().gvd); })
      .def_property_readonly("dispersion",
                             [](const PyMode& p) { return optional(p.mode().dispersion); })
      .def_property_readonly("dneff_dthickness", &modeArray<&Mode::dneffDthickness>)
      .def_property_readonly("dneff_dindex", &modeArray<&Mode::dneffDindex>)
      .def_property_readonly("dneff_dx", &modeArray<&Mode::dneffDx>)
      .def_property_readonly("dneff_dy", &modeArray<&Mode::dneffDy>)
      .def(
          "gamma_slopes",
          [](const PyMode& p, int layer) {
            // The Python Mode passed in stays referenced for the whole call, so p.mode() stays
            // valid while the GIL is released.
            GammaSlopes g;
            {
              py::gil_scoped_release free;
              g = gammaSlopes(p.mode(), layer);
            }
            // Built without a base, these arrays copy g's data and do not outlive it as dangling
            // views.
            return py::make_tuple(py::array_t<double>(g.thickness.size(), g.thickness.data()),
                                  py::array_t<double>(g.index.size(), g.index.data()));
          },
          py::arg("layer"))
      .def_property_readonly("dloss_dthickness",
                             [](const PyMode& p) { return lossSlopes(p, p.mode().dneffDthickness); })
      .def_property_readonly("dloss_dindex",
                             [](const PyMode& p) { return lossSlopes(p, p.mode().dneffDindex); })
      .def(
          "field",
          [](const PyMode& p, const py::array_t<double, py::array::c_style | py::array::forcecast>& x) {
            // c_style with forcecast turns any numeric input, lists included, into contiguous
            // doubles. The positions are copied before the GIL is released, so the library reads a
            // vector of its own.
            const std::vector<double> xs(x.data(), x.data() + x.size());
            std::vector<Complex> e;
            {
              py::gil_scoped_release free;
              e = p.mode().field(xs);
            }
            // The output takes x's shape, and the flat C order of both arrays matches. For
            // example, x of shape (2, 3) gives a complex (2, 3) array.
            py::array_t<Complex> out(std::vector<py::ssize_t>(x.shape(), x.shape() + x.ndim()));
            std::copy(e.begin(), e.end(), out.mutable_data());
            return out;
          },
          py::arg("x"),
          "The transverse field at the positions x (um; any array shape), normalised to unit "
          "power.")
      .def("__repr__", &modeRepr)
      .def(py::pickle(&modeState, &modeLoaded));
}

py::dict sweptDict(const Point& p) {
  py::dict d;
  // A value marked whole becomes a Python int, for example 3.0 to 3; the rest stay floats. A
  // repeated label keeps the last value.
  for (const Swept& s : p.swept)
    d[py::str(s.label)] = s.whole ? py::object(py::int_(static_cast<long>(s.value)))
                                  : py::object(py::float_(s.value));
  return d;
}

std::string pointRepr(const Point& p) {
  // For example, "Point(2, WVL=0.85, 3 modes)".
  std::string s = "Point(" + std::to_string(p.index);
  for (const Swept& w : p.swept)
    s += ", " + w.label + "=" +
         (w.whole ? std::to_string(static_cast<long>(w.value)) : repr(w.value));
  return s + ", " + std::to_string(p.modes.size()) + " modes)";
}

py::tuple pointState(const Point& p) {
  py::list swept, modes;
  // Swept entries and modes go in as plain tuples, so pickling needs no registered C++ type for
  // them.
  for (const Swept& s : p.swept) swept.append(py::make_tuple(s.label, s.value, s.whole));
  for (const Mode& m : p.modes) modes.append(modeValues(m));
  return py::make_tuple(p.index, swept, p.wavelength, name(p.polarisation), p.gammaLayers,
                        p.layers, modes);
}

Point pointFrom(const py::tuple& t) {
  Point p;
  p.index = t[0].cast<int>();
  for (const auto& s : t[1].cast<py::list>()) {
    const auto w = s.cast<py::tuple>();
    // Brace initialisation in Swept's order: label, value, whole.
    p.swept.push_back({w[0].cast<std::string>(), w[1].cast<double>(), w[2].cast<bool>()});
  }
  p.wavelength = t[2].cast<double>();
  p.polarisation = polarisation(t[3].cast<std::string>());
  p.gammaLayers = t[4].cast<std::vector<int>>();
  p.layers = t[5].cast<std::vector<Layer>>();
  // Each mode is rebuilt by modeFrom, its shape included.
  for (const auto& m : t[6].cast<py::list>()) p.modes.push_back(modeFrom(m.cast<py::tuple>()));
  return p;
}

void bindPoint(py::module_& m) {
  // The shared_ptr holder lets the modes property receive the Python object's own shared pointer.
  // Each PyMode then shares the point's ownership instead of copying it.
  py::class_<Point, std::shared_ptr<Point>>(m, "Point", R"doc(One point of a deck's sweep.

index         1-based, in sweep order
swept         the values the sweep set, label -> value ("WVL", "TL(3)")
wavelength    um
polarization  "TE" or "TM"
gamma_layers  the 1-based layers of each mode's gamma
layers        the layers as evaluated (copies)
modes         the modes of every slot the deck asks for (each keeps its
              point alive))doc")
      .def_readonly("index", &Point::index)
      .def_property_readonly("swept", &sweptDict)
      .def_readonly("wavelength", &Point::wavelength)
      .def_property_readonly("polarization", [](const Point& p) { return name(p.polarisation); })
      .def_property_readonly("gamma_layers",
                             [](const Point& p) { return py::cast(p.gammaLayers); })
      .def_property_readonly("layers",
                             [](const Point& p) { return py::cast(shownLayers(p.layers)); })
      .def_property_readonly(
          "modes", [](const std::shared_ptr<Point>& p) { return modeList(p); })
      .def("__repr__", &pointRepr)
      .def(py::pickle(&pointState, &pointFrom));
}

// ---- the functions and the faults ---------------------------------------------

Options options(int modes, bool nearField, bool farField, double thetaMax, double thetaStep,
                double nbarff, double widthTolerance, bool allGamma, double maxLoss) {
  Options o;
  o.modes = modes;
  o.maxLoss = maxLoss;
  // Asking for the far field turns near-field sampling on as well, whatever near_field says.
  o.nearField = nearField || farField;
  o.farField = farField;
  o.thetaMax = thetaMax;
  o.thetaStep = thetaStep;
  o.nbarff = nbarff;
  o.widthTolerance = widthTolerance;
  o.allGamma = allGamma;
  return o;
}

// A message as Python text: the bytes of a binary deck quoted in it
// become escapes instead of failing to decode.
py::str text(const std::string& s) {
  // reinterpret_steal takes over the new reference that the decoder returns. With
  // backslashreplace, an invalid byte such as 0xff becomes the text \xff instead of raising.
  return py::reinterpret_steal<py::str>(
      PyUnicode_DecodeUTF8(s.data(), static_cast<py::ssize_t>(s.size()), "backslashreplace"));
}

void bindErrors(py::module_& m) {
  // Static, so the exception classes live as long as the module, and the capture-free translator
  // below can reach them.
  static py::exception<DeckError> deckError(m, "DeckError", PyExc_ValueError);
  static py::exception<EvaluationError> evaluationError(m, "EvaluationError", PyExc_RuntimeError);
  // Exceptions other than these two are not caught here, so they go on to pybind11's other
  // translators, which turn them into Python errors of their own.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const DeckError& e) {
      // DeckError is instantiated by calling the class with the message, so that the place of the
      // fault can be attached as attributes. The instance is then raised as it is.
      py::object err = py::handle(deckError.ptr())(text(e.what()));
      err.attr("file") = text(e.file);
      err.attr("line") = e.line;
      err.attr("column") = e.column;
      err.attr("description") = text(e.description);
      err.attr("hint") = text(e.hint);
      PyErr_SetObject(deckError.ptr(), err.ptr());
    } catch (const EvaluationError& e) {
      // EvaluationError carries only its message.
      PyErr_SetObject(evaluationError.ptr(), text(e.what()).ptr());
    }
  });
}

void bindFunctions(py::module_& m) {
  m.def(
      "solve",
      [](const Stack& stack, int modes, bool nearField, bool farField, double thetaMax,
         double thetaStep, double nbarff, double widthTolerance, bool allGamma, double maxLoss) {
        // The options are built while the GIL is held, before any library work.
        const Options o = options(modes, nearField, farField, thetaMax, thetaStep, nbarff,
                                  widthTolerance, allGamma, maxLoss);
        // The layers can change after construction through the layers setter or add(), so the ends
        // are checked again before solving.
        checkEnds(stack.layers);
        std::shared_ptr<const Point> p;
        {
          py::gil_scoped_release free;
          // Made const and shared so that every returned Mode points at this one Point.
          p = std::make_shared<const Point>(solve(stack, o));
        }
        return modeList(p);
      },
      py::arg("stack"), py::arg("modes"), py::arg("near_field"), py::arg("far_field"),
      py::arg("theta_max"), py::arg("theta_step"), py::arg("nbarff"),
      py::arg("width_tolerance"), py::arg("all_gamma"), py::arg("max_loss"));

  m.def(
      "solve_all",
      [](const std::vector<Stack>& stacks, int modes, bool nearField, bool farField,
         double thetaMax, double thetaStep, double nbarff, double widthTolerance, bool allGamma,
         double maxLoss, int threads) {
        const Options o = options(modes, nearField, farField, thetaMax, thetaStep, nbarff,
                                  widthTolerance, allGamma, maxLoss);
        // Every stack is checked before any is solved, so one bad stack raises before any work
        // starts.
        for (const Stack& s : stacks) checkEnds(s.layers);
        std::vector<Point> points;
        {
          py::gil_scoped_release free;
          // threads goes to solveAll unchanged.
          points = solveAll(stacks, o, threads);
        }
        py::list out(points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
          out[i] = modeList(std::make_shared<const Point>(std::move(points[i])));
        return out;
      },
      py::arg("stacks"), py::arg("modes"), py::arg("near_field"), py::arg("far_field"),
      py::arg("theta_max"), py::arg("theta_step"), py::arg("nbarff"),
      py::arg("width_tolerance"), py::arg("all_gamma"), py::arg("max_loss"), py::arg("threads"));

  // The points (each handed to Python as it is) and the warnings.
  m.def(
      "evaluate",
      [](const std::string& path, std::optional<bool> exact, bool single, int threads) {
        const bool full = fullPrecision(exact, single);
        Evaluation ev;
        {
          py::gil_scoped_release free;
          // The deck path is passed as a std::string, together with the precision choice and the
          // thread count.
          ev = evaluate(path, full, threads);
        }
        py::list points(ev.points.size());
        for (std::size_t i = 0; i < ev.points.size(); ++i)
          points[i] = py::cast(std::make_shared<Point>(std::move(ev.points[i])));
        // A pair of the point list and the warnings, the warnings converted by the STL casters.
        return py::make_tuple(points, ev.warnings);
      },
      py::arg("path"), py::arg("exact"), py::arg("single"), py::arg("threads"));
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The compiled part of luntar98: see the package's documentation.";
  // bindErrors creates the DeckError and EvaluationError classes that the translator raises for
  // every library call bound below.
  bindErrors(m);
  bindLayer(m);
  bindStack(m);
  bindMode(m);
  bindPoint(m);
  bindFunctions(m);
}
