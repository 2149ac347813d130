// A small SVG plotting module for the report: round-number ticks
// (Heckbert's nice numbers), figures of stacked panels that share the x
// axis, a left and an optional right y axis, curves with gaps, marks and
// labels placed so that no two overlap, a legend outside the plot area,
// and polylines thinned to what a screen shows. The output is
// deterministic (fixed number formatting, stable ids) and carries data
// attributes for tests that read the DOM: data-figure and data-curves on
// the figure, data-curve, data-points and data-gaps on each curve,
// data-text on each text placed in a plot and data-dropped (the texts
// that found no room) on each panel.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace svg {

// Heckbert's nice number: 1, 2, 5 or 10 times a power of ten near x
// (rounded when `round`, otherwise the smallest such number >= x).
double niceNumber(double x, bool round);

// Round-number ticks of the range lo..hi: the range widened to whole
// steps, the tick values from lo to hi, and the decimals a label needs.
struct Ticks {
  double lo = 0.0, hi = 1.0, step = 1.0;
  std::vector<double> values;
  int decimals = 0;
};
Ticks niceTicks(double lo, double hi, int wanted = 6);

// Text for XML and HTML: &, <, > and " escaped.
std::string esc(const std::string& s);

// v with `decimals` digits after the point; never "-0".
std::string fixed(double v, int decimals);

// A tick label: fixed with the ticks' decimals, or in exponent form
// ("2.5e-06") where that would take more than a few digits.
std::string tickLabel(double v, const Ticks& t);

// Keeps the points of a polyline (x increasing or not) that matter on a
// screen `pixels` wide over xlo..xhi: for each pixel column its first,
// last, lowest and highest point (the M4 rule), so the drawn shape is the
// same. Returns the kept indices in order.
std::vector<std::size_t> thin(const std::vector<double>& x, const std::vector<double>& y,
                              double xlo, double xhi, int pixels);

// A curve. A y that is NaN is a gap: the line stops and starts again.
struct Series {
  std::string label;       // legend and data-curve
  std::vector<double> x, y;
  int style = 0;           // colour, dash and marker (see the palette)
  bool right = false;      // against the panel's right axis
  bool markers = true;     // a few markers along the line
  bool step = false;       // a thick staircase (index profile): no markers
  bool faint = false;      // drawn light, behind what the panel is about
};

// A horizontal or slanted mark with its text (the far-field width).
struct Mark {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::string text;
  int style = 0;
  bool right = false;
  std::string data;  // extra attributes, written as given (data-...="...")
  double width = 2;  // of the line, px: marks on one line stay apart by width
};

// A text at a data position (a mode's name at its peak).
struct Label {
  double x = 0, y = 0;
  std::string text;
  int style = 0;
  bool right = false;
};

// A shaded x range with a caption at its top (a layer of the stack).
struct Band {
  double x0 = 0, x1 = 0;
  std::string caption;
  bool shaded = false;
};

struct Axis {
  std::string title;  // with its unit
  bool fixed = false;  // lo..hi as given instead of the data's range
  double lo = 0, hi = 1;
  // The data's range is widened about its middle to at least this span, so
  // that rounding noise around a constant (a loss of 1e-12/cm) stays flat.
  double minSpan = 0.0;
};

struct Panel {
  Axis y, y2;  // y2 with an empty title: no right axis
  std::vector<Series> series;
  std::vector<Mark> marks;
  std::vector<Label> labels;
  std::vector<Band> bands;
  int height = 260;  // of the plot area, px
};

struct Figure {
  std::string id;     // data-figure and the id prefix: stable, [a-z0-9-]
  std::string title;
  Axis x;
  std::vector<Panel> panels;
  int width = 560;  // of the plot area, px
};

// A rectangle of the figure, px: its left and top edges, width and height.
struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};
bool overlaps(const Box& a, const Box& b);

// The box a text of `s` takes (generous, so that a browser's is inside
// it): its anchor x ("start", "middle" or "end"), baseline y, font size
// in px.
Box textBox(const std::string& s, double x, double y, const char* anchor, double font, bool bold);

// A text's box where it would stand, and the area it must stay in.
struct Wanted {
  Box at;
  Box within;
};

// The texts of a plot placed in order of importance so that no two
// overlap: each where it wants to be if that is free (of the texts placed
// before it and of `taken`), else moved down a line or a few, then aside
// as well, staying in its area; nullopt where it finds no room (the
// legend names what it labels). Returns the boxes where they stand.
std::vector<std::optional<Box>> placeTexts(const std::vector<Wanted>& texts,
                                           std::vector<Box> taken = {});

// The figure as an <svg> element; `standalone` adds the XML declaration
// and namespace a file of its own needs.
std::string render(const Figure& f, bool standalone);

// The palette: colours of different lightness, so curves stay apart in
// grey print together with the dashes and markers of their style.
std::string colour(int style);

}  // namespace svg
