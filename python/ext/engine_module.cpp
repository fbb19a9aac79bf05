// torvek._engine: the engine in the Python process.
//
// What the package needs of the engine, bound once: an analysis of a deck
// text with its results handed over as Python objects (the very document
// BASE.json holds, built from the engine's results structure, no text in
// between), and a wall model turned into its deck in memory. The units
// database behind the model loads once per process, on the first model.
//
// The analysis releases the GIL: analyses are reentrant for distinct decks,
// so threads may run several at once; studies use processes.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "check_command.h"
#include "model_sections.h"
#include "model_toml.h"
#include "results_json.h"
#include "results_model.h"
#include "results_outputs.h"
#include "torvek/analysis.h"
#include "torvek/deck.h"

namespace py = pybind11;
namespace fs = std::filesystem;
using namespace torvek_app;

namespace {

// Passed to the engine as the version text of each analysis and exposed to Python as the module's
// version attribute, so both report the same string.
constexpr const char* kVersion = "1.0.0";  // the version the torvek command reports in its banner

// --- the results document as Python objects ------------------------------------------
// The keys and shapes are those of BASE.json (docs/results.schema.json), so
// that Results reads both alike; a number that is not finite is None, as
// JSON has it.
py::object num(double v) { return std::isfinite(v) ? py::object(py::float_(v)) : py::object(py::none()); }
// Maps an optional field to JSON's shape. An empty optional becomes None. A floating value goes
// through num, so NaN or infinity also becomes None. Any other type becomes a Python int.
template <class T>
py::object opt(const std::optional<T>& v) {
  if (!v) return py::none();
  if constexpr (std::is_floating_point_v<T>)
    return num(*v);
  else
    return py::int_(*v);
}
// A text as the JSON writer shows it: bytes that are not UTF-8 replaced.
py::str text(const std::string& s) {
  // Invalid byte sequences become U+FFFD instead of raising. A deck text with a stray Latin-1 byte
  // therefore still yields a str.
  PyObject* o = PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "replace");
  if (!o) throw py::error_already_set();
  // The decoder returns a new reference, so reinterpret_steal takes ownership without adding a
  // second count. A null result means Python already holds an error, which is rethrown at 144.
  return py::reinterpret_steal<py::str>(o);
}
py::list texts(const std::vector<std::string>& v) {
  // The list is sized up front and filled by index rather than appended to. Every slot is written,
  // so no placeholder is left behind.
  py::list l(v.size());
  for (size_t i = 0; i < v.size(); ++i) l[i] = text(v[i]);
  return l;
}
py::list columns(std::initializer_list<const char*> names) {
  py::list l;
  for (const char* n : names) l.append(n);
  return l;
}
// Several keys share one unit. Deflection uses the length unit, shear uses the force unit, and
// both pressureLoad and soilReaction use force per length.
py::dict units(int code) {
  const UnitNames u = unitNames(code);
  py::dict d;
  d["EI"] = u.EI, d["curvature"] = u.curvature, d["deflection"] = u.length, d["depth"] = u.depth;
  d["force"] = u.force, d["length"] = u.length, d["moment"] = u.moment, d["pressure"] = u.pressure;
  d["pressureLoad"] = u.forcePerLength, d["shear"] = u.force, d["slope"] = u.slope;
  d["soilReaction"] = u.forcePerLength, d["system"] = u.system, d["unitWeight"] = u.unitWeight;
  d["waleMoment"] = u.waleMoment;
  return d;
}

py::object extreme(const Extreme& e) {
  // An extreme that was never found is None as a whole, not a dict of empty values.
  if (!e.present) return py::none();
  py::dict d;
  d["depth"] = num(e.depth), d["station"] = e.station, d["value"] = num(e.value);
  return d;
}

py::dict anchor(const AnchorResult& a) {
  py::dict d;
  d["angle"] = num(a.angle), d["area"] = num(a.area), d["depth"] = num(a.depth), d["forcePerAnchor"] = num(a.FA);
  d["forcePerStation"] = num(a.FS), d["horizontalForcePerStation"] = num(a.HF), d["number"] = a.number;
  d["prestress"] = num(a.prestress), d["spacing"] = num(a.spacing), d["station"] = a.station;
  // The installation key appears only when an installation deflection exists; otherwise the key is
  // absent rather than None. The wale below always has a key, set to None when absent.
  if (a.installDeflection) {
    py::dict in;
    in["deflection"] = num(*a.installDeflection), in["stage"] = a.installedInStage;
    d["installation"] = in;
  }
  if (a.wale.present) {
    py::dict w;
    w["distributedLoad"] = num(a.wale.q), w["horizontalReaction"] = num(a.wale.HR);
    w["maxMoment"] = num(a.wale.maxMoment);
    // Only the value 1 reads as simply supported. Any other value, 0 or 2 alike, is written as
    // continuous.
    w["support"] = a.wale.walesSupport == 1 ? "simply supported" : "continuous";
    d["wale"] = w;
  } else {
    d["wale"] = py::none();
  }
  return d;
}

// A generic converter for a container that has size() and supports range-for. Each element goes
// through the given callable, which may be a lambda or a plain function such as anchor.
template <class List, class Each>
py::list array(const List& list, Each each) {
  py::list l(list.size());
  size_t i = 0;
  for (const auto& x : list) l[i++] = each(x);
  return l;
}

py::list pairs(const std::vector<double>& a, const std::vector<double>& b) {
  // Pairs are cut to the shorter vector. Five curvatures with four moments give four points, and
  // the fifth curvature is dropped silently.
  const size_t n = std::min(a.size(), b.size());
  py::list l(n);
  for (size_t k = 0; k < n; ++k) {
    py::list pt(2);
    pt[0] = num(a[k]), pt[1] = num(b[k]);
    l[k] = pt;
  }
  return l;
}

py::dict problem(const ProblemResults& p) {
  py::dict d;
  py::dict ep;
  ep["coefficients"] = array(p.coefficients, [](const CoefficientRow& c) {
    py::dict r;
    r["Ka"] = num(c.Ka), r["Kopt"] = num(c.Kopt), r["Kp"] = num(c.Kp), r["layer"] = c.layer;
    return r;
  });
  ep["columns"] = columns({"depth", "load", "net", "soilWeight", "surfacePressure", "apparent", "surcharge", "water",
                           "cohesion"});
  ep["earthResultants"] = array(p.earthResultants, [](const EarthResultant& e) {
    py::dict r;
    r["PA1"] = num(e.PA1), r["PA2"] = num(e.PA2), r["PA3"] = num(e.PA3), r["PA4"] = num(e.PA4);
    r["Z1"] = num(e.Z1), r["Z2"] = num(e.Z2), r["Z3"] = num(e.Z3), r["layer"] = e.layer;
    return r;
  });
  // Each row is a positional list whose order must match the nine names in columns above.
  // Reordering either side without the other mislabels the values.
  ep["rows"] = array(p.pressure, [](const PressureRow& r) {
    py::list l(9);
    size_t i = 0;
    for (double v : {r.depth, r.load, r.net, r.soil, r.surface, r.apparent, r.surcharge, r.water, r.cohesion})
      l[i++] = num(v);
    return l;
  });
  ep["waterResultants"] = array(p.waterResultants, [](const WaterResultant& w) {
    py::dict r;
    r["PW1"] = num(w.PW1), r["PW2"] = num(w.PW2), r["Z1"] = num(w.Z1), r["Z2"] = num(w.Z2), r["layer"] = w.layer;
    return r;
  });
  d["earthPressure"] = ep;
  py::dict ex;
  ex["deflection"] = extreme(p.maxDeflection), ex["moment"] = extreme(p.maxMoment);
  ex["shear"] = extreme(p.maxShear), ex["soilReaction"] = extreme(p.maxSoilReaction);
  d["extremes"] = ex;
  py::dict g;
  g["backfillSlope"] = opt(p.backfillSlope), g["excavationDepth"] = opt(p.excavationDepth);
  g["excavationSlope"] = opt(p.excavationSlope), g["incrementLength"] = opt(p.incrementLength);
  g["numIncrements"] = opt(p.numIncrements), g["wallHeight"] = opt(p.wallHeight);
  g["waterTableBackfill"] = opt(p.waterBackfill), g["waterTableExcavation"] = opt(p.waterExcavation);
  g["widthActive"] = opt(p.widthActive), g["widthResistance"] = opt(p.widthResistance);
  d["geometry"] = g;
  d["hasResults"] = p.hasResults;
  d["heading"] = text(p.heading);
  d["index"] = p.index;
  // The iteration block exists only for a robust run, and its method is always written as robust.
  // Runs without it carry just the iterations count below.
  if (p.robustIteration) {
    const auto& r = *p.robustIteration;
    py::dict it;
    it["cyclesLeft"] = r.cyclesLeft, it["longestCycle"] = r.longestCycle, it["method"] = "robust";
    it["shortenedSolves"] = r.shortenedSolves, it["solves"] = r.solves;
    d["iteration"] = it;
  }
  d["iterations"] = opt(p.iterations);
  // An empty kind from the engine is reported as single, so the key is never an empty string.
  d["kind"] = p.kind.empty() ? std::string("single") : p.kind;
  d["momentCurvature"] = array(p.momentCurvature, [](const MomentCurvatureResult& m) {
    py::dict r;
    r["axialThrust"] = num(m.axialThrust), r["points"] = pairs(m.curvature, m.moment), r["set"] = m.set;
    r["source"] = text(m.source);
    return r;
  });
  d["outcome"] = text(p.outcome);
  d["outcomeMessages"] = texts(p.outcomeMessages);
  d["plotIndicator"] = p.plotIndicator;
  d["pyCurves"] = array(p.pyCurves, [](const PyCurveResult& c) {
    py::dict r;
    r["depth"] = num(c.depth), r["index"] = c.index;
    // A layer number of 0 or below means no layer and becomes None. The stage at 298 follows the
    // same rule.
    r["layer"] = c.layer > 0 ? py::object(py::int_(c.layer)) : py::object(py::none());
    r["model"] = c.model.empty() ? py::object(py::none()) : py::object(text(c.model));
    r["points"] = pairs(c.y, c.p), r["source"] = text(c.source), r["station"] = c.station;
    return r;
  });
  d["pyLayers"] = array(p.pyLayers, [](const PyLayerInfo& l) {
    py::dict r;
    r["bottom"] = num(l.bottom), r["model"] = text(l.model), r["number"] = l.number, r["top"] = num(l.top);
    return r;
  });
  d["soilLayers"] = array(p.soilLayers, [](const SoilLayerInfo& s) {
    py::dict r;
    r["cohesion"] = num(s.cohesion), r["drained"] = s.drained;
    r["model"] = s.model.empty() ? py::object(py::none()) : py::object(text(s.model));
    r["number"] = s.number, r["phi"] = num(s.phi), r["thickness"] = num(s.thickness), r["top"] = num(s.top);
    r["unitWeight"] = num(s.unitWeight);
    return r;
  });
  d["stage"] = p.stage > 0 ? py::object(py::int_(p.stage)) : py::object(py::none());
  py::dict st;
  st["columns"] = columns({"station", "depth", "deflection", "slope", "moment", "shear", "soilReaction", "netForce",
                           "EI", "appliedPressure", "netPressure"});
  st["rows"] = array(p.stations, [](const StationResult& s) {
    py::list l(11);
    l[0] = s.station, l[1] = num(s.depth), l[2] = num(s.deflection);
    // Slope is None unless the station carries one. This differs from a non-finite value, which
    // num would also turn into None.
    l[3] = s.hasSlope ? num(s.slope) : py::object(py::none());
    size_t i = 4;
    for (double v : {s.moment, s.shear, s.soilReaction, s.netForce, s.EI, s.appliedPressure, s.netPressure})
      l[i++] = num(v);
    return l;
  });
  d["stations"] = st;
  py::dict sup;
  sup["nodeReactions"] = array(p.nodeReactions, [](const NodeReaction& r) {
    py::dict o;
    o["depth"] = num(r.depth), o["force"] = num(r.force), o["number"] = r.number, o["station"] = r.station;
    return o;
  });
  sup["restraints"] = array(p.restraints, [](const RestraintResult& r) {
    py::dict o;
    o["depth"] = num(r.depth), o["force"] = num(r.force), o["moment"] = num(r.moment), o["station"] = r.station;
    return o;
  });
  // Struts and tie-backs share the anchor layout, so a reader can treat both lists alike.
  sup["struts"] = array(p.struts, anchor);
  sup["tieBacks"] = array(p.tieBacks, anchor);
  d["supports"] = sup;
  py::dict sc;
  sc["loads"] = array(p.surcharges, [](const Surcharge& s) {
    py::dict o;
    o["factor"] = num(s.factor), o["horizontalDistance"] = num(s.horizontalDistance), o["kind"] = text(s.kind);
    o["load"] = num(s.load), o["stripWidth"] = num(s.stripWidth), o["verticalDistance"] = num(s.verticalDistance);
    return o;
  });
  sc["uniformPressure"] = opt(p.uniformSurcharge);
  d["surcharges"] = sc;
  d["title"] = text(p.title);
  d["units"] = units(p.unitsCode);
  d["unitsCode"] = p.unitsCode;
  return d;
}

// The envelope over the stages of a run of construction stages; None for
// any other run.
py::object envelope(const Envelope& e) {
  // An envelope that is not present becomes None, so a single run has envelope null in the
  // document.
  if (!e.present) return py::none();
  py::dict d;
  d["stages"] = array(e.stages, [](int s) { return s; });
  py::dict st;
  st["columns"] = columns({"station", "depth", "deflectionMax", "deflectionMaxStage", "deflectionMin",
                           "deflectionMinStage", "momentMax", "momentMaxStage", "momentMin", "momentMinStage",
                           "shearMax", "shearMaxStage", "shearMin", "shearMinStage", "soilReactionMax",
                           "soilReactionMaxStage", "soilReactionMin", "soilReactionMinStage"});
  // There are 18 columns: station, depth, then four blocks of four (max, its stage, min, its
  // stage). The blocks cover deflection, moment, shear and soil reaction. The pointer list below
  // walks them in the same order as the column names.
  st["rows"] = array(e.stations, [](const EnvelopeStation& s) {
    py::list l(18);
    l[0] = s.station, l[1] = num(s.depth);
    size_t i = 2;
    for (const EnvelopeValue* v : {&s.deflection, &s.moment, &s.shear, &s.soilReaction}) {
      l[i++] = num(v->max), l[i++] = v->maxStage, l[i++] = num(v->min), l[i++] = v->minStage;
    }
    return l;
  });
  d["stations"] = st;
  d["supports"] = array(e.supports, [](const EnvelopeSupport& s) {
    py::dict o;
    o["depth"] = num(s.depth), o["forcePerAnchor"] = num(s.FA), o["forcePerStation"] = num(s.FS);
    o["horizontalForcePerStation"] = num(s.HF), o["kind"] = text(s.kind), o["stage"] = s.stage;
    o["stagesPresent"] = array(s.stagesPresent, [](int k) { return k; });
    o["station"] = s.station;
    return o;
  });
  return d;
}

// Builds the top-level document that analyse returns. Its keys follow BASE.json, and the schema
// name and version are fixed so that readers can check them.
py::dict document(const RunResults& run) {
  py::dict d;
  d["base"] = text(run.base);
  d["endedNormally"] = run.endedNormally;
  d["envelope"] = envelope(run.envelope);
  d["input"] = text(run.input);
  // Rows vary in length: depth first, then the file's columns. A row with three columns gives a
  // four-element list.
  d["lastPressureProfile"] = array(run.pressureProfileFile, [](const ProfileFileRow& r) {
    py::list l(r.columns.size() + 1);
    l[0] = num(r.depth);
    for (size_t i = 0; i < r.columns.size(); ++i) l[i + 1] = num(r.columns[i]);
    return l;
  });
  d["lastPyCurveFileCount"] = run.pyCurveFileCount;
  d["problems"] = array(run.problems, problem);
  d["readErrors"] = texts(run.readErrors);
  d["schema"] = "torvek-results";
  d["schemaVersion"] = kResultsSchemaVersion;
  d["stagesCarried"] = run.stagesCarried;
  d["stops"] = texts(run.stops);
  d["warnings"] = texts(run.warnings);
  return d;
}

// --- a test hook ---------------------------------------------------------------------------
// The package's tests need an analysis that crashes its process or hangs, to
// show that a study survives both. TORVEK_TEST_FAULT="crash:MARK" or
// "hang:MARK" (several joined by ';') makes an analysis whose deck text holds
// MARK do so. Read here only: the engine knows nothing of it.
void testFault(const std::string& deck) {
  // Static, so the variable is read once per process on the first analysis. Later changes to the
  // environment have no effect in that process.
  static const char* faults = std::getenv("TORVEK_TEST_FAULT");
  if (!faults) return;
  std::istringstream all(faults);
  std::string one;
  while (std::getline(all, one, ';')) {
    const size_t colon = one.find(':');
    // Entries without a colon or with an empty mark, such as "crash:", are skipped. An empty mark
    // would otherwise match every deck.
    if (colon == std::string::npos || colon + 1 >= one.size()) continue;
    if (deck.find(one.substr(colon + 1)) == std::string::npos) continue;
    // The type must equal crash or hang exactly. With "hang:X;crash:Y" and a deck containing only
    // Y, the first entry is passed over and the second raises SIGSEGV.
    if (one.compare(0, colon, "crash") == 0) std::raise(SIGSEGV);
    // The hang loop never returns. It runs inside analyseDeck, which analyse calls with the GIL
    // released, so other Python threads keep running while this one sleeps.
    if (one.compare(0, colon, "hang") == 0)
      for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
}

struct Outcome {
  // This is only the initial value. Every call to analyseDeck that gets past testFault overwrites
  // it with the engine's status.
  int status = 3;
  torvek::api::Analysis analysis;
  std::vector<std::string> warnings;
  std::string outputError;
};

// The analysis of a deck text, as `torvek DECK` makes it: the engine's run,
// then the advice on likely mistakes added to the warnings. With a folder,
// the engine's files and the results outputs are written there.
Outcome analyseDeck(const std::string& deck, const std::string& base, const std::string& folder, bool html,
                    bool advice, bool robust) {
  // Runs with the GIL released, so nothing here may touch Python objects. The caller converts the
  // results afterwards.
  Outcome o;
  testFault(deck);
  torvek::api::AnalysisOptions options;
  // Without a folder the engine writes no files at all. With one, it writes all of them, and
  // writeResultsOutputs below adds the results outputs beside them.
  options.files = folder.empty() ? torvek::api::RunFiles::None : torvek::api::RunFiles::All;
  if (!folder.empty()) options.folder = folder;
  options.base = base;
  options.versionText = kVersion;
  if (robust) options.iteration = torvek::api::Iteration::Robust;
  o.analysis = torvek::api::analyseText(deck, options);
  o.status = static_cast<int>(o.analysis.status);
  // Any status other than a run made returns at once, without advice or outputs. The status code
  // still reaches the caller.
  if (o.analysis.status != torvek::api::AnalysisStatus::RunMade) return o;
  RunResults& results = o.analysis.results;
  if (advice) {
    // The advice is appended after the engine's own warnings. This happens before the outputs are
    // written, so the files carry it too.
    const std::vector<std::string> warnings = runWarnings(torvek::listDeckText(deck), results);
    results.warnings.insert(results.warnings.end(), warnings.begin(), warnings.end());
  }
  if (!folder.empty()) {
    ResultsOutputOptions out;
    out.html = html;
    std::ostringstream log, err;
    // The log stream is discarded; only the error text of a failed write is kept. That failure
    // does not change the analysis status.
    if (!writeResultsOutputs(folder, base, results, out, log, err)) o.outputError = err.str();
  }
  return o;
}

}  // namespace

PYBIND11_MODULE(_engine, m) {
  m.doc() = "The torvek engine in process: analyses from deck text, models turned into decks.";
  m.attr("version") = kVersion;
  m.attr("results_schema_version") = kResultsSchemaVersion;

  m.def(
      "analyse",
      [](const std::string& deck, const std::string& base, const std::string& folder, bool html, const std::string& input,
         const std::string& advice, bool robust) {
        // The argument is checked while the GIL is still held, so a bad value raises ValueError
        // before any analysis runs.
        if (advice != "now" && advice != "later" && advice != "no")
          throw py::value_error("advice is 'now', 'later' or 'no', not '" + advice + "'");
        Outcome o;
        {
          py::gil_scoped_release release;
          // Advice is computed now for "now", and also whenever a folder is given, so the written
          // files include it. With a folder, "later" therefore behaves like "now" and later stays
          // None.
          o = analyseDeck(deck, base, folder, html, advice == "now" || !folder.empty(), robust);
        }
        // Set after the run so that the document built below carries the caller's input text.
        o.analysis.results.input = input;
        const bool made = o.status == 0;
        // Status 0 is the only one for which a document is built; for any other, the second tuple
        // item is None.
        py::object doc = made ? py::object(document(o.analysis.results)) : py::object(py::none());
        py::object later = py::none();
        if (made && advice == "later" && folder.empty()) {
          // The advice reads the deck again (about as long as the analysis
          // itself): it waits until someone asks for the warnings.
          auto results = std::make_shared<RunResults>(std::move(o.analysis.results));
          later = py::cpp_function([results, deck]() {
            std::vector<std::string> w;
            {
              // The GIL is released only while the warnings are computed. It is taken back before
              // texts() creates Python strings.
              py::gil_scoped_release release;
              w = runWarnings(torvek::listDeckText(deck), *results);
            }
            return texts(w);
          });
        }
        return py::make_tuple(o.status, doc, text(o.analysis.messages), text(o.outputError), later);
      },
      py::arg("deck"), py::arg("base") = "deck", py::arg("folder") = "", py::arg("html") = false,
      py::arg("input") = "", py::arg("advice") = "now", py::arg("robust") = false,
      "Analyses a deck text (with the robust iteration when robust is true). Returns (status, results document or None, engine messages, output error, "
      "advice): with a folder the engine's files and BASE.json (BASE.html with html) are written there. "
      "The warnings on likely mistakes in the deck, which the torvek command adds to the results, are "
      "added now (advice='now'), left out ('no'), or given by the returned function when asked ('later').");

  m.def(
      "analyse_only",
      [](const std::string& deck) {
        // The release spans the whole lambda and ends when the lambda returns. pybind11 converts
        // the returned count to a Python int only after that, with the GIL held again.
        py::gil_scoped_release release;
        torvek::api::AnalysisOptions options;
        options.files = torvek::api::RunFiles::None;
        options.versionText = kVersion;
        const torvek::api::Analysis a = torvek::api::analyseText(deck, options);
        // Only the problem count comes back. No document is built, which keeps the Python-side
        // conversion out of the measured time.
        return static_cast<int>(a.results.problems.size());
      },
      py::arg("deck"),
      "The engine API's call alone (no files, no Python results): the baseline of the benchmarks.");

  m.def(
      "deck_from_model",
      [](const std::string& model, const std::string& name) {
        torvek_model::Deck deck;
        torvek_model::Diagnostics diag;
        std::string deckText, error;
        bool ok;
        {
          py::gil_scoped_release release;
          ok = torvek_model::deckFromModel(model, name, deck, diag);
          if (ok && !deck.problems.empty()) {
            // The mark `torvek run` leaves on the decks it writes, so that a
            // deck made here is the same text as that command's.
            std::string& c = deck.problems.front().control.comment;
            // Joined with "; " when a comment already exists. Only the file name is used, so a
            // name of "walls/a.toml" adds "deck written by torvek from a.toml".
            c += (c.empty() ? "" : "; ") + ("deck written by torvek from " + fs::path(name).filename().string());
          }
          if (ok) {
            deckText = torvek_model::writeDeck(deck);
            // fillSectionTables can fail after writeDeck succeeded. ok then turns false, and the
            // error text is reported at 531.
            if (!fillSectionTables(deck, deckText, error)) ok = false;
          }
        }
        // The error is added with the model's name as a prefix. This happens after the GIL is
        // reacquired, since diag is then converted to Python lists.
        if (!error.empty()) diag.errors.push_back(name + ": " + error);
        // The robust flag is reported as false whenever ok is false, even if the model asked for
        // robust iteration.
        return py::make_tuple(ok, ok ? py::object(py::str(deckText)) : py::object(py::none()), texts(diag.errors),
                              texts(diag.warnings), ok && deck.robustIteration);
      },
      py::arg("model"), py::arg("name") = "model.toml",
      "Checks a wall model (TOML text) and writes its deck. Returns (ok, deck text or None, errors, warnings, "
      "whether the model asks for the robust iteration, which the deck does not carry).");
}
