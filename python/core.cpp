// The extension module luntar98._core: the library's Layer and Stack as
// Python classes, and solve, solve-many and evaluate returning plain
// Python values (dicts, lists, numpy arrays) that the package's Python
// part wraps into its result classes. The GIL is released while the
// library computes; the library's faults become DeckError (a ValueError
// with the place of the fault), EvaluationError (a RuntimeError) and
// ValueError.
#include <pybind11/complex.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <string>
#include <vector>

#include "luntar98/luntar98.h"

namespace py = pybind11;
using namespace luntar98;

namespace {

template <typename T>
py::array_t<T> array(const std::vector<T>& v) {
  return py::array_t<T>(static_cast<py::ssize_t>(v.size()), v.data());
}

py::object optional(const std::optional<double>& v) {
  return v ? py::object(py::float_(*v)) : py::object(py::none());
}

std::string polarisation(Polarisation p) { return p == Polarisation::TM ? "TM" : "TE"; }

Polarisation polarisation(const std::string& s) {
  if (s == "TE" || s == "te") return Polarisation::TE;
  if (s == "TM" || s == "tm") return Polarisation::TM;
  throw py::value_error("polarization must be \"TE\" or \"TM\", not \"" + s + "\"");
}

py::dict modeDict(const Point& p, const Mode& m) {
  py::dict d;
  d["slot"] = m.slot;
  d["order"] = m.order;
  d["km"] = m.km;
  d["status"] = m.status;
  d["label"] = m.label;
  d["converged"] = m.converged;
  d["qz"] = m.qz;
  d["neff"] = m.neff;
  d["phm"] = m.phm;
  d["loss_per_cm"] = m.lossPerCm;
  d["loss_db_per_cm"] = m.lossDbPerCm;
  d["gamma_layers"] = array(p.gammaLayers);
  d["gamma"] = array(m.gamma);
  d["fwhp_near"] = optional(m.fwhpNear);
  d["fwhp_far"] = optional(m.fwhpFar);
  d["near_x"] = array(m.nearX);
  d["near_e"] = array(m.nearE);
  d["far_theta"] = array(m.farTheta);
  d["far_intensity"] = array(m.farIntensity);
  d["far_phase"] = array(m.farPhase);
  return d;
}

py::dict pointDict(const Point& p) {
  py::dict d;
  d["index"] = p.index;
  py::dict swept;
  for (const Swept& s : p.swept)
    swept[py::str(s.label)] = s.whole ? py::object(py::int_(static_cast<long>(s.value)))
                                      : py::object(py::float_(s.value));
  d["swept"] = swept;
  d["wavelength"] = p.wavelength;
  d["polarization"] = polarisation(p.polarisation);
  d["gamma_layers"] = p.gammaLayers;
  d["layers"] = p.layers;
  py::list modes;
  for (const Mode& m : p.modes) modes.append(modeDict(p, m));
  d["modes"] = modes;
  return d;
}

Options options(int modes, bool nearField, bool farField, double thetaMax, double thetaStep,
                double widthTolerance, bool allGamma) {
  Options o;
  o.modes = modes;
  o.nearField = nearField || farField;
  o.farField = farField;
  o.thetaMax = thetaMax;
  o.thetaStep = thetaStep;
  o.widthTolerance = widthTolerance;
  o.allGamma = allGamma;
  return o;
}

std::string layerRepr(const Layer& l) {
  std::string s = "Layer(";
  if (l.matsys)
    s += "matsys=" + py::repr(py::float_(*l.matsys)).cast<std::string>() +
         ", x=" + py::repr(py::float_(l.x)).cast<std::string>() +
         ", y=" + py::repr(py::float_(l.y)).cast<std::string>();
  else
    s += "n=" + py::repr(py::float_(l.n)).cast<std::string>();
  s += ", thickness=" + py::repr(py::float_(l.thickness)).cast<std::string>();
  if (l.loss != 0.0) s += ", loss=" + py::repr(py::float_(l.loss)).cast<std::string>();
  return s + ")";
}

py::tuple layerState(const Layer& l) {
  return py::make_tuple(l.n, l.thickness, l.loss, optional(l.matsys), l.x, l.y, l.material);
}
Layer layerFrom(const py::tuple& t) {
  Layer l;
  l.n = t[0].cast<double>();
  l.thickness = t[1].cast<double>();
  l.loss = t[2].cast<double>();
  l.matsys = t[3].cast<std::optional<double>>();
  l.x = t[4].cast<double>();
  l.y = t[5].cast<double>();
  l.material = t[6].cast<std::string>();
  return l;
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The compiled part of luntar98: see the package's documentation.";

  static py::exception<DeckError> deckError(m, "DeckError", PyExc_ValueError);
  static py::exception<EvaluationError> evaluationError(m, "EvaluationError", PyExc_RuntimeError);
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const DeckError& e) {
      py::object err = py::handle(deckError.ptr())(e.what());
      err.attr("file") = e.file;
      err.attr("line") = e.line;
      err.attr("column") = e.column;
      err.attr("description") = e.description;
      err.attr("hint") = e.hint;
      PyErr_SetObject(deckError.ptr(), err.ptr());
    } catch (const EvaluationError& e) {
      evaluationError(e.what());
    }
  });

  py::class_<Layer>(m, "Layer", R"(One layer of a stack.

Either an index: Layer(n=3.6, thickness=0.3, loss=0.0), or a material model
with its composition: Layer(matsys=0, x=0.3, thickness=0.1), whose index is
the model's at the wavelength of the solve.

n          refractive index (real part)
thickness  um; the first and last layer are semi-infinite (0)
loss       the deck's NLOSS in 1/um: the layer's index is n + i loss/k0,
           k0 = 2 pi / wavelength
matsys     material system as a deck writes MATSYS: 0 Al(X)Ga(1-X)As,
           1 InGaAsP (y the arsenic share), 2 AlGaInAs, ... (see the help)
x, y       composition fractions
material   the system's name (results and Stack.from_deck; read only))")
      .def(py::init([](double n, double thickness, double loss, std::optional<double> matsys,
                       double x, double y) {
             Layer l = matsys ? Layer::model(*matsys, x, y, thickness, loss)
                              : Layer::index(n, thickness, loss);
             return l;
           }),
           py::arg("n") = 1.0, py::arg("thickness") = 0.0, py::arg("loss") = 0.0,
           py::arg("matsys") = py::none(), py::arg("x") = 0.0, py::arg("y") = 0.0)
      .def_readwrite("n", &Layer::n)
      .def_readwrite("thickness", &Layer::thickness)
      .def_readwrite("loss", &Layer::loss)
      .def_readwrite("matsys", &Layer::matsys)
      .def_readwrite("x", &Layer::x)
      .def_readwrite("y", &Layer::y)
      .def_readonly("material", &Layer::material)
      .def("__repr__", &layerRepr)
      .def(py::pickle(&layerState, &layerFrom));

  py::class_<Stack>(m, "Stack", R"(A planar multilayer waveguide.

Stack(layers, wavelength=0.83, polarization="TE"): layers top cladding
first (at most 100), wavelength in um, polarization "TE" or "TM".
Stack.from_deck(path) reads the stack a deck describes. The boundary
conditions of the outer layers are those of the deck's MODCON card
(kbc1, kbc2, kbd1, kbd2, apb1, apb2), by default a guide's.)")
      .def(py::init([](std::vector<Layer> layers, double wavelength, const std::string& pol) {
             Stack s;
             s.layers = std::move(layers);
             s.wavelength = wavelength;
             s.polarisation = polarisation(pol);
             return s;
           }),
           py::arg("layers") = std::vector<Layer>{}, py::arg("wavelength") = 0.83,
           py::arg("polarization") = "TE")
      .def_readwrite("layers", &Stack::layers,
                     "The layers (a copy: assign a new list, or use add()).")
      .def_readwrite("wavelength", &Stack::wavelength, "Free-space wavelength, um.")
      .def_property(
          "polarization", [](const Stack& s) { return polarisation(s.polarisation); },
          [](Stack& s, const std::string& p) { s.polarisation = polarisation(p); })
      .def(
          "add",
          [](Stack& s, const Layer& l) -> Stack& {
            s.layers.push_back(l);
            return s;
          },
          py::arg("layer"), "Appends a layer; returns the stack.", py::return_value_policy::reference)
      .def_property(
          "boundary",
          [](const Stack& s) {
            const Boundary& b = s.boundary;
            py::dict d;
            d["kbc1"] = b.kbc1, d["kbc2"] = b.kbc2, d["kbd1"] = b.kbd1, d["kbd2"] = b.kbd2;
            d["apb1"] = b.apb1, d["apb2"] = b.apb2;
            return d;
          },
          [](Stack& s, const py::dict& d) {
            Boundary& b = s.boundary;
            for (auto [key, value] : d) {
              const std::string k = py::str(key);
              if (k == "kbc1") b.kbc1 = value.cast<int>();
              else if (k == "kbc2") b.kbc2 = value.cast<int>();
              else if (k == "kbd1") b.kbd1 = value.cast<int>();
              else if (k == "kbd2") b.kbd2 = value.cast<int>();
              else if (k == "apb1") b.apb1 = value.cast<double>();
              else if (k == "apb2") b.apb2 = value.cast<double>();
              else throw py::key_error("no boundary setting " + k);
            }
          },
          "The MODCON boundary settings as a dict (kbc1, kbc2, kbd1, kbd2, apb1, apb2).")
      .def_static(
          "from_deck",
          [](const std::filesystem::path& path, bool exact) {
            py::gil_scoped_release free;
            return Stack::fromDeck(path.string(), exact);
          },
          py::arg("path"), py::arg("exact") = false,
          R"(The stack a deck describes before its sweeps: the layers as the deck
reader builds them (graded regions as their slices), the wavelength, the
polarization and the boundary settings. exact: the deck's numbers as the
nearest double of their decimals (batch --exact). Raises DeckError.)")
      .def("__len__", [](const Stack& s) { return s.layers.size(); })
      .def("__repr__",
           [](const Stack& s) {
             std::string r = "Stack([";
             for (std::size_t i = 0; i < s.layers.size(); ++i)
               r += (i ? ", " : "") + layerRepr(s.layers[i]);
             return r + "], wavelength=" + py::repr(py::float_(s.wavelength)).cast<std::string>() +
                    ", polarization='" + polarisation(s.polarisation) + "')";
           })
      .def(py::pickle(
          [](const Stack& s) {
            const Boundary& b = s.boundary;
            return py::make_tuple(s.layers, s.wavelength, polarisation(s.polarisation),
                                  py::make_tuple(b.kbc1, b.kbc2, b.kbd1, b.kbd2, b.apb1, b.apb2));
          },
          [](const py::tuple& t) {
            Stack s;
            s.layers = t[0].cast<std::vector<Layer>>();
            s.wavelength = t[1].cast<double>();
            s.polarisation = polarisation(t[2].cast<std::string>());
            const auto b = t[3].cast<py::tuple>();
            s.boundary = {b[0].cast<int>(),    b[1].cast<int>(),    b[2].cast<int>(),
                          b[3].cast<int>(),    b[4].cast<double>(), b[5].cast<double>()};
            return s;
          }));

  m.def(
      "solve",
      [](const Stack& stack, int modes, bool nearField, bool farField, double thetaMax,
         double thetaStep, double widthTolerance, bool allGamma) {
        const Options o =
            options(modes, nearField, farField, thetaMax, thetaStep, widthTolerance, allGamma);
        Point p;
        {
          py::gil_scoped_release free;
          p = solve(stack, o);
        }
        return pointDict(p);
      },
      py::arg("stack"), py::arg("modes"), py::arg("near_field"), py::arg("far_field"),
      py::arg("theta_max"), py::arg("theta_step"), py::arg("width_tolerance"),
      py::arg("all_gamma"));

  m.def(
      "solve_all",
      [](const std::vector<Stack>& stacks, int modes, bool nearField, bool farField,
         double thetaMax, double thetaStep, double widthTolerance, bool allGamma, int threads) {
        const Options o =
            options(modes, nearField, farField, thetaMax, thetaStep, widthTolerance, allGamma);
        std::vector<Point> points;
        {
          py::gil_scoped_release free;
          points = solveAll(stacks, o, threads);
        }
        py::list out;
        for (const Point& p : points) out.append(pointDict(p));
        return out;
      },
      py::arg("stacks"), py::arg("modes"), py::arg("near_field"), py::arg("far_field"),
      py::arg("theta_max"), py::arg("theta_step"), py::arg("width_tolerance"),
      py::arg("all_gamma"), py::arg("threads"));

  m.def(
      "evaluate",
      [](const std::string& path, bool exact, int threads) {
        Evaluation ev;
        {
          py::gil_scoped_release free;
          ev = evaluate(path, exact, threads);
        }
        py::list points;
        for (const Point& p : ev.points) points.append(pointDict(p));
        py::dict d;
        d["points"] = points;
        d["warnings"] = ev.warnings;
        return d;
      },
      py::arg("path"), py::arg("exact"), py::arg("threads"));
}
