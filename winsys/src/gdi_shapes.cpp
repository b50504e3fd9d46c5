// Shapes: rectangles, round rectangles, ellipses, polygons, arcs, pies and
// chords, outlined with the pen and filled with the brush.
//
// | real system                                    | here                                   |
// |------------------------------------------------|----------------------------------------|
// | a NULL pen leaves the fill one pixel short      | the fill covers the whole box          |
// | a wide pen centred on the box's edge           | the same: (width - 1) / 2 pixels outside |
// | a styled pen on curves                         | drawn solid; rectangles and polygons dashed |
// | pixels of a curve                               | those whose centres lie inside it      |
// | a polygon of fewer than two points              | refused                                |
#include "gdi_internal.h"
#include "seam.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace ws {
namespace {

// Draws filled and outlined shapes by working out which pixels of each row belong to the pen and
// which to the brush. The drawing entry points resolve the device context into a Target and stop
// unless it has pixels. Rectangles, round rectangles and ellipses go through rounded_shape, which
// picks a direct fill, a row-by-row painter or, for a dashed frame, a Mask; polygons and curves
// mark a Mask first and paint it at the end. Curved edges rest on ellipse_inset, an exact integer
// test. Each painter calls dc_fetch before it touches pixels and dc_drew afterwards.
__extension__ typedef unsigned __int128 Wide;

struct Span {
    int l = 0, r = 0; // r left out
    bool empty() const { return l >= r; }
};
// Spans that don't overlap give l > r, not a tidy zero, so callers must test empty() before using
// the result's ends.
Span meet(Span a, Span b) {
    return Span{std::max(a.l, b.l), std::min(a.r, b.r)};
}

// A box with its corners rounded by the quarters of an ew x eh ellipse; a
// rectangle has none, an ellipse is all corners.
struct Rounded {
    Box box;
    int ew = 0, eh = 0;
    // Gives the columns of row y that lie in the shape. With eh = 4 in a box 10 rows high, rows 0
    // and 1 use ellipse rows 0 and 1, rows 8 and 9 use ellipse rows 2 and 3, and the rows between
    // have straight sides. This needs eh to be no larger than the box's height, which rounded()
    // ensures.
    Span row(int y) const {
        if (y < box.top || y >= box.bottom || box.empty()) return Span{};
        int e = 0;
        if (ew > 0 && eh > 0) {
            // Rounding up gives the middle row of an odd-sized ellipse to the top half.
            const int half = (eh + 1) / 2;
            const int from_top = y - box.top, from_bottom = box.bottom - 1 - y;
            if (from_top < half)
                e = ellipse_inset(ew, eh, from_top);
            else if (from_bottom < half)
                e = ellipse_inset(ew, eh, eh - 1 - from_bottom);
        }
        // At a narrow tip no pixel centre of the row need lie inside the curve, so a row within
        // the box can still be empty.
        if (e < 0) return Span{};
        return Span{box.left + e, box.right - e};
    }
};

enum class Shape { Rect, Round, Ellipse };

// A negative `by` shrinks the box and may turn it inside out when the pen is wider than the shape;
// Rounded::row then relies on box.empty().
Box inflate(Box b, int by) {
    return Box{b.left - by, b.top - by, b.right + by, b.bottom + by};
}

Rounded rounded(Box b, Shape kind, int cw, int ch) {
    Rounded r{b};
    if (kind == Shape::Ellipse) {
        r.ew = b.width();
        r.eh = b.height();
    } else if (kind == Shape::Round) {
        // Corners larger than the box are cut to its size, and negative ones become 0, which means
        // square corners. The inner max keeps clamp's upper bound from falling below 0 for an
        // inside-out box, which std::clamp doesn't allow.
        r.ew = std::clamp(cw, 0, std::max(0, b.width()));
        r.eh = std::clamp(ch, 0, std::max(0, b.height()));
    }
    return r;
}

// Spans of the rows top - 1 .. bottom, looked up without recomputing.
struct Rows {
    int top = 0;
    std::vector<Span> spans;
    // Needs from <= to. The extra row at each end is there for the neighbour tests of
    // paint_rounded. It comes from the shape itself, not from the surface, so a shape cut off by
    // the surface's edge gets no false outline there.
    Rows(const Rounded& shape, int from, int to) : top(from - 1) {
        spans.reserve(static_cast<size_t>(to - from + 2));
        for (int y = from - 1; y <= to; ++y) spans.push_back(shape.row(y));
    }
    // There is no range check: y must lie between from - 1 and to, both included.
    Span at(int y) const { return spans[static_cast<size_t>(y - top)]; }
};

// Clips only left and right, so y must already be a row of the pixmap. The pen wins if both a pen
// colour and a brush are given; with neither, nothing is drawn.
void paint_span(const Pixmap& p, int y, Span s, const uint32_t* pen_rgb, const Brush* brush,
                const DeviceContext& dc) {
    s = meet(s, Span{0, p.width});
    if (s.empty()) return;
    if (pen_rgb)
        span_color(p, y, s.l, s.r, *pen_rgb, dc.rop2);
    else if (brush)
        span_brush(p, y, s.l, s.r, *brush, dc.rop2, dc_back(dc));
}

struct Target {
    DeviceContext* dc = nullptr;
    Pixmap p;
    Stroke s;
    const Brush* brush = nullptr;
};

// Built in place: a pixmap or stroke copied in after it was returned waited for
// its stores to land, a fifth of a small Rectangle.
Target target(HDC handle) {
    DeviceContext* dc = dc_get(handle);
    if (!dc) return Target{};
    return Target{dc, dc_pixmap(dc, true), dc_stroke(*dc), brush_get(dc->brush)};
}
// Has to be checked before t.dc is used, since target() returns an empty Target when the handle
// gives no context.
bool ready(const Target& t) {
    return t.dc && t.p.pixels;
}

// How far a pen reaches outside the box: wide ones straddle its edge.
int pen_outside(const Stroke& s) {
    // A pen of width 5 reaches 2 pixels outside the box and 3 inside; one of width 4 reaches 1
    // outside and 3 inside.
    return s.none || s.inside_frame || s.width <= 1 ? 0 : (s.width - 1) / 2;
}

// Rectangles, round rectangles and ellipses with a solid pen or none, painted
// row by row: each row's outline and fill are disjoint spans.
void paint_rounded(const Target& t, Box box, Shape kind, int cw, int ch) {
    const int e = pen_outside(t.s);
    // Zero stands for no outline from here on: the inner and outer shapes coincide and whole rows
    // go to the fill.
    const int w = t.s.none ? 0 : t.s.width;
    const Box outer_box = inflate(box, e);
    dc_fetch(t.dc, intersect(outer_box, t.p.bounds()));
    // The corner ellipse grows by e on each side along with the box, so the outer curve keeps its
    // distance from the nominal one. The inner shape shrinks by the pen's full width from there in
    // the same way.
    const Rounded outer = rounded(outer_box, kind, cw + 2 * e, ch + 2 * e);
    const Rounded inner = rounded(inflate(outer_box, -w), kind, cw + 2 * (e - w), ch + 2 * (e - w));
    const int from = std::max(outer_box.top, 0), to = std::min(outer_box.bottom, t.p.height);
    if (from >= to) return;
    const Rows rows(outer, from, to);
    const uint32_t pen = t.p.ink(t.s.rgb);
    const bool fill = t.brush && !t.brush->hollow;
    // Plain stores when nothing but copies is asked for: the common case.
    const bool plain = t.dc->rop2 == R2_COPYPEN && (!fill || t.brush->pattern.solid);
    const uint32_t brush_rgb = fill ? t.p.ink(t.brush->pattern.rgb[0]) : 0;
    // Without the plain path, spans go through the drawing mode in dc.rop2, where painting a pixel
    // twice could give a different result. That is why the pen and fill spans of a row must not
    // overlap.
    auto put_pen = [&](int y, Span s) {
        if (!plain) return paint_span(t.p, y, s, &pen, nullptr, *t.dc);
        s = meet(s, Span{0, t.p.width});
        if (!s.empty()) fill_pixels(t.p.row(y) + s.l, static_cast<size_t>(s.r - s.l), pen);
    };
    auto put_fill = [&](int y, Span s) {
        if (!fill) return;
        if (!plain) return paint_span(t.p, y, s, nullptr, t.brush, *t.dc);
        s = meet(s, Span{0, t.p.width});
        if (!s.empty()) fill_pixels(t.p.row(y) + s.l, static_cast<size_t>(s.r - s.l), brush_rgb);
    };
    for (int y = from; y < to; ++y) {
        const Span so = rows.at(y);
        // Must come before the outline is worked out, as the spans below assume that the row has
        // at least one pixel.
        if (so.empty()) continue;
        if (w == 0) {
            put_fill(y, so);
            continue;
        }
        // Inside the pen's ring, and every four-neighbour inside the shape, so
        // that a one-pixel outline is closed wherever the rows step.
        Span in = w == 1 ? Span{so.l + 1, so.r - 1} : meet(inner.row(y), Span{so.l + 1, so.r - 1});
        in = meet(in, meet(rows.at(y - 1), rows.at(y + 1)));
        // The shape's first and last rows end up here, because the row beyond them is an empty
        // span at 0 and nothing survives meeting it. The whole row is then outline.
        if (in.empty()) {
            put_pen(y, so);
            continue;
        }
        // The three spans join without gap or overlap: `in` starts at so.l + 1 or later and ends
        // at so.r - 1 or earlier, so both pen spans hold at least one pixel.
        put_pen(y, Span{so.l, in.l});
        put_fill(y, in);
        put_pen(y, Span{in.r, so.r});
    }
    dc_drew(t.dc, intersect(outer_box, t.p.bounds()));
}

// A rectangle with a one-pixel solid pen or none: no rows to look up.
bool plain_rectangle(const Target& t, Box box) {
    const bool fill = t.brush && !t.brush->hollow;
    // False means that nothing has been drawn and the caller must take the general way; true means
    // the rectangle is done, even if none of it was visible.
    if (t.dc->rop2 != R2_COPYPEN || (fill && !t.brush->pattern.solid)) return false;
    if (!t.s.none && (t.s.width != 1 || t.s.length)) return false;
    const Box vis = intersect(box, t.p.bounds());
    if (vis.empty()) return true;
    dc_fetch(t.dc, vis);
    const uint32_t pen = t.p.ink(t.s.rgb), brush = fill ? t.p.ink(t.brush->pattern.rgb[0]) : 0;
    const bool framed = !t.s.none;
    const size_t width = static_cast<size_t>(vis.width());
    // An edge is drawn only if it is the box's own. Where the surface cuts the box off, vis.left
    // differs from box.left and the cut shows no frame.
    const bool left_edge = framed && box.left == vis.left;
    const bool right_edge = framed && box.right == vis.right;
    int y = vis.top, end = vis.bottom;
    // The increment takes the top row out of the rows still to be drawn.
    if (framed && box.top == y) fill_pixels(t.p.row(y++) + vis.left, width, pen);
    // The test end > y keeps a box one row high from getting its only row twice: after the top
    // edge, y already equals end.
    const bool bottom_edge = framed && box.bottom == end && end > y;
    // Takes one off if there is a bottom edge, so that `end` is both the limit of the middle rows
    // and the index of the bottom row drawn last.
    end -= bottom_edge;
    // A row's fill from the box's edge, where it is aligned as FillRect's is, then
    // the frame's pixels over it: copies only, so nothing shows twice.
    if (fill && left_edge && right_edge) {
        // The common case, with only the row's pointer to step: the loop keeps
        // what it needs in registers across the fill's call.
        uint32_t* row = t.p.row(y) + vis.left;
        const size_t stride = static_cast<size_t>(t.p.stride);
        for (int n = end - y; n > 0; --n, row += stride) {
            fill_pixels(row, width, brush);
            row[0] = pen;
            row[width - 1] = pen;
        }
        // Leaves nothing for the general loop below, which serves clipped, unfilled or unframed
        // boxes.
        y = end;
    }
    for (; y < end; ++y) {
        uint32_t* row = t.p.row(y);
        if (fill) fill_pixels(row + vis.left, width, brush);
        if (left_edge) row[vis.left] = pen;
        if (right_edge) row[vis.right - 1] = pen;
    }
    if (bottom_edge) fill_pixels(t.p.row(end) + vis.left, width, pen);
    dc_drew(t.dc, vis);
    return true;
}

// ---- polygons

struct Edge {
    int x0, y0, x1, y1;
};

// Scans row by row: collects where the edges cross the row's centre line, sorts the crossings and
// marks the stretches between neighbours that count as inside. All edges of all polygons are taken
// together, so one polygon can cut a hole in another. A mode other than WINDING goes by parity.
void fill_polygon(Mask& mask, const std::vector<Edge>& edges, int16_t mode) {
    struct Cross {
        double x;
        int dir;
    };
    std::vector<Cross> crossings;
    for (int y = mask.box.top; y < mask.box.bottom; ++y) {
        crossings.clear();
        const double yc = y + 0.5; // pixels are in where their centres are
        for (const Edge& e : edges) {
            // A horizontal edge crosses no centre line, and would divide by zero below.
            if (e.y0 == e.y1) continue;
            // An edge from y = 2 to y = 5 counts for rows 2, 3 and 4 only. Leaving out the lower
            // end makes a corner shared by two edges count once where the outline passes through
            // it, so the crossings stay paired.
            if (std::min(e.y0, e.y1) > y || std::max(e.y0, e.y1) <= y) continue;
            const double x = e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0);
            crossings.push_back(Cross{x, e.y1 > e.y0 ? 1 : -1});
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Cross& a, const Cross& b) { return a.x < b.x; });
        int winding = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].dir;
            // In winding mode a stretch is inside while downward and upward edges don't cancel
            // out; otherwise every second stretch is, starting with the first.
            const bool inside = mode == WINDING ? winding != 0 : (i % 2) == 0;
            if (!inside) continue;
            // Picks the first pixel whose centre is at or right of the crossing. For a crossing at
            // 1.5 this is pixel 1, centred on 1.5; used as the right end, the same value leaves
            // pixel 1 out, so shapes sharing an edge don't both fill it.
            const int x0 = static_cast<int>(std::ceil(crossings[i].x - 0.5));
            const int x1 = static_cast<int>(std::ceil(crossings[i + 1].x - 0.5));
            mask.mark_span(y, x0, x1, Mask::Fill);
        }
    }
}

BOOL polygons(HDC handle, const POINT* points, const int* counts, int polygons_n) {
    const Target t = target(handle);
    if (!ready(t) || !points || !counts || polygons_n <= 0) return FALSE;
    size_t total = 0;
    for (int i = 0; i < polygons_n; ++i) {
        // One short polygon refuses the whole call, before anything is drawn.
        if (counts[i] < 2) return FALSE;
        total += static_cast<size_t>(counts[i]);
    }
    return failing_with(FALSE, [&] {
        std::vector<POINT> dev(total);
        Box bound{kDeviceLimit, kDeviceLimit, -kDeviceLimit, -kDeviceLimit};
        std::vector<int> xs(total), ys(total);
        for (size_t i = 0; i < total; ++i) {
            xs[i] = device_x(*t.dc, points[i].x);
            ys[i] = device_y(*t.dc, points[i].y);
            // Each point counts as a whole pixel, so polygons that are flat or a single point
            // still have a box that isn't empty.
            bound = unite(bound, Box{xs[i], ys[i], xs[i] + 1, ys[i] + 1});
        }
        const int grow = t.s.none ? 0 : t.s.width;
        Mask mask(intersect(inflate(bound, grow), t.p.bounds()));
        if (mask.box.empty()) return TRUE;
        std::vector<Edge> edges;
        edges.reserve(total);
        for (size_t start = 0, k = 0; k < static_cast<size_t>(polygons_n); ++k) {
            const size_t n = static_cast<size_t>(counts[k]);
            for (size_t i = 0; i < n; ++i) {
                // The modulo joins the last point back to the first, so callers needn't repeat it.
                // Two points give one line there and one back.
                const size_t a = start + i, b = start + (i + 1) % n;
                edges.push_back(Edge{xs[a], ys[a], xs[b], ys[b]});
            }
            start += n;
        }
        if (t.brush && !t.brush->hollow) fill_polygon(mask, edges, t.dc->fill_mode);
        int phase = 0;
        // The dash phase runs on from edge to edge and also from one polygon to the next.
        for (const Edge& e : edges) phase = stroke_line(mask, t.s, e.x0, e.y0, e.x1, e.y1, phase);
        dc_fetch(t.dc, mask.box);
        dc_drew(t.dc, mask.paint(t.p, *t.dc, t.s.rgb, t.brush));
        return TRUE;
    });
}

// ---- arcs, pies and chords

enum class Curve { Arc, Pie, Chord };

// Arc, Pie and Chord share this. It takes the outline ring and interior of the full ellipse and
// keeps the pixels belonging to the part between the start and end directions, then adds the
// straight lines. The two points give only directions and needn't lie on the ellipse.
BOOL curve(HDC handle, int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t xs,
           int16_t ys, int16_t xe, int16_t ye, Curve kind) {
    const Target t = target(handle);
    if (!ready(t)) return FALSE;
    const Box box = device_box(*t.dc, left, top, right, bottom);
    if (box.empty()) return TRUE;
    return failing_with(FALSE, [&] {
        const int e = pen_outside(t.s);
        const int w = t.s.none ? 0 : t.s.width;
        const Box outer_box = inflate(box, e);
        const Rounded outer = rounded(outer_box, Shape::Ellipse, 0, 0);
        const Rounded inner = rounded(inflate(outer_box, -w), Shape::Ellipse, 0, 0);
        Mask mask(intersect(outer_box, t.p.bounds()));
        if (mask.box.empty()) return TRUE;

        // Directions on the screen with y upwards, from the box's centre.
        const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
        // Device y grows downwards, so it is negated to make angles grow anticlockwise on the
        // screen.
        const double a0 = std::atan2(-(device_y(*t.dc, ys) - cy), device_x(*t.dc, xs) - cx);
        const double a1 = std::atan2(-(device_y(*t.dc, ye) - cy), device_x(*t.dc, xe) - cx);
        const double turn = 2 * M_PI;
        // The added turns keep fmod's argument positive, giving a sweep from 0 up to a full turn.
        // Starting east and ending north gives a quarter turn; starting north and ending east
        // gives three quarters.
        const double sweep = std::fmod(a1 - a0 + 2 * turn, turn);
        // Equal directions mean the full ellipse, not an empty arc.
        const bool whole = sweep == 0;
        auto in_arc = [&](double px, double py) {
            if (whole) return true;
            const double a = std::atan2(-(py - cy), px - cx);
            return std::fmod(a - a0 + 2 * turn, turn) <= sweep;
        };
        // Where a direction meets the ellipse the pen runs along.
        const double rx = box.width() / 2.0, ry = box.height() / 2.0;
        auto on_ellipse = [&](double angle, double& px, double& py) {
            const double dx = std::cos(angle), dy = -std::sin(angle);
            // Scales the direction until it satisfies the ellipse's equation. With rx = 10 and ry
            // = 5, straight up gives k = 5, a point 5 above the centre. The box isn't empty, so
            // neither radius is zero.
            const double k = 1 / std::sqrt(dx * dx / (rx * rx) + dy * dy / (ry * ry));
            px = cx + k * dx;
            py = cy + k * dy;
        };
        double sx, sy, ex, ey, mx, my;
        on_ellipse(a0, sx, sy);
        on_ellipse(a0 + sweep, ex, ey);
        on_ellipse(a0 + (whole ? turn : sweep) / 2, mx, my);
        // The sign of this cross product tells on which side of the line from start to end a point
        // lies.
        auto side = [&](double px, double py) {
            return (ex - sx) * (py - sy) - (ey - sy) * (px - sx);
        };
        // The arc's middle point shows which side the chord's region is on, which also works for
        // arcs longer than half a turn.
        const double arc_side = side(mx, my);
        auto in_region = [&](double px, double py) {
            if (kind == Curve::Pie) return in_arc(px, py);
            return whole || side(px, py) * arc_side >= 0;
        };

        const int from = mask.box.top, to = mask.box.bottom;
        for (int y = from; y < to; ++y) {
            const Span so = outer.row(y);
            if (so.empty()) continue;
            Span in{};
            if (w > 0) {
                in = w == 1 ? Span{so.l + 1, so.r - 1}
                            : meet(inner.row(y), Span{so.l + 1, so.r - 1});
                in = meet(in, meet(outer.row(y - 1), outer.row(y + 1)));
            } else {
                in = so;
            }
            const int l = std::max(so.l, mask.box.left), r = std::min(so.r, mask.box.right);
            for (int x = l; x < r; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                const bool inside = x >= in.l && x < in.r;
                // Outline pixels are kept by their angle alone, whatever the kind; the fill has
                // its own test, and an Arc has no fill.
                if (!inside) {
                    if (in_arc(px, py)) mask.mark(x, y, Mask::Pen);
                } else if (kind != Curve::Arc && t.brush && !t.brush->hollow && in_region(px, py)) {
                    mask.mark(x, y, Mask::Fill);
                }
            }
        }
        // A point on the right or bottom edge would fall one pixel outside: in a box from 0 to 10,
        // due east gives 10, which is clamped to 9.
        auto pixel = [](double v, int lo, int hi) {
            return std::clamp(static_cast<int>(std::floor(v)), lo, hi - 1);
        };
        const int psx = pixel(sx, box.left, box.right), psy = pixel(sy, box.top, box.bottom);
        const int pex = pixel(ex, box.left, box.right), pey = pixel(ey, box.top, box.bottom);
        if (!whole && kind == Curve::Pie) {
            const int ccx = pixel(cx, box.left, box.right), ccy = pixel(cy, box.top, box.bottom);
            // Runs from the centre to the start, then from the end back to the centre, carrying
            // the dash phase across. A full ellipse gets no radii.
            const int phase = stroke_line(mask, t.s, ccx, ccy, psx, psy, 0);
            stroke_line(mask, t.s, pex, pey, ccx, ccy, phase);
        } else if (!whole && kind == Curve::Chord) {
            stroke_line(mask, t.s, pex, pey, psx, psy, 0);
        }
        dc_fetch(t.dc, mask.box);
        dc_drew(t.dc, mask.paint(t.p, *t.dc, t.s.rgb, t.brush));
        return TRUE;
    });
}

// Tries the cheapest way that can draw the shape: a dashed frame goes through a Mask, a simple
// rectangle through plain_rectangle, and the rest through paint_rounded. An empty box counts as
// success.
BOOL rounded_shape(HDC handle, int16_t left, int16_t top, int16_t right, int16_t bottom, Shape kind,
                   int16_t cw, int16_t ch) {
    const Target t = target(handle);
    if (!ready(t)) return FALSE;
    const Box box = device_box(*t.dc, left, top, right, bottom);
    if (box.empty()) return TRUE;
    if (kind == Shape::Rect && !t.s.none && t.s.length) {
        // A dashed frame: the polygon of the box's outer pixels.
        const int r = box.right - 1, b = box.bottom - 1;
        return failing_with(FALSE, [&] {
            Mask mask(intersect(box, t.p.bounds()));
            if (mask.box.empty()) return TRUE;
            // Marks only the interior; the frame's pixels are left to the four lines, which follow
            // one another round the box with a running dash phase.
            for (int y = box.top + 1; y < b; ++y) mask.mark_span(y, box.left + 1, r, Mask::Fill);
            int phase = stroke_line(mask, t.s, box.left, box.top, r, box.top, 0);
            phase = stroke_line(mask, t.s, r, box.top, r, b, phase);
            phase = stroke_line(mask, t.s, r, b, box.left, b, phase);
            phase = stroke_line(mask, t.s, box.left, b, box.left, box.top, phase);
            // In a box one pixel wide or high opposite sides lie on the same pixels, and in a 1 x
            // 1 box all four lines have no length, so the far corner is marked directly.
            if (box.width() == 1 || box.height() == 1) mask.mark(r, b, Mask::Pen);
            dc_fetch(t.dc, mask.box);
            dc_drew(t.dc, mask.paint(t.p, *t.dc, t.s.rgb, t.brush));
            return TRUE;
        });
    }
    if (kind == Shape::Rect && plain_rectangle(t, box)) return TRUE;
    const Mapping& m = t.dc->mapping;
    const int dcw = m.width(cw);
    // The viewport and window extents may have opposite signs, as when y points upwards, so the
    // scaled height is made positive.
    const int dch = std::abs(Mapping::scale(ch, m.viewport_ext.y, m.window_ext.y));
    return failing_with(FALSE, [&] {
        paint_rounded(t, box, kind, dcw, dch);
        return TRUE;
    });
}

} // namespace

// Returns how many pixels to skip at each end of row j of a w x h ellipse, or -1 if the row has
// none. Coordinates are doubled and taken from the centre, so pixel centres are whole numbers:
// column i is X = 2i + 1 - w. The largest fitting X is the rightmost column. For w = h = 4 and j =
// 0, Y = -3 and hy = 7; X = 1 fits as 16 <= 112, X = 3 doesn't as 144 > 112, so the inset is (4 -
// 1 - 1) / 2 = 1.
int ellipse_inset(int w, int h, int j) {
    if (w <= 0 || h <= 0 || j < 0 || j >= h) return -1;
    const long long Y = 2LL * j + 1 - h;
    // With j in range, Y is smaller than h in size, so this is positive and the square root is
    // defined.
    const long long hy = static_cast<long long>(h) * h - Y * Y;
    // Only an estimate, since floating point may round either way; the loops below step it down or
    // up to the exact answer.
    long long X = static_cast<long long>(w * std::sqrt(static_cast<double>(hy)) / h);
    if (((X - w - 1) & 1) != 0) --X; // X has the parity of w + 1: 2i + 1 - w
    // The test X^2 h^2 <= w^2 (h^2 - Y^2), exact: in 64 bits while it fits.
    if (w <= 46000 && h <= 46000) {
        // 46000 to the fourth power is about 4.5e18, well under the 1.8e19 that 64 unsigned bits
        // hold.
        const unsigned long long hh = static_cast<unsigned long long>(h) * h;
        const unsigned long long rhs =
            static_cast<unsigned long long>(w) * w * static_cast<unsigned long long>(hy);
        auto fits = [&](long long v) { return static_cast<unsigned long long>(v * v) * hh <= rhs; };
        while (X >= 0 && !fits(X)) X -= 2;
        while (fits(X + 2)) X += 2;
    } else {
        const Wide hh = static_cast<Wide>(h) * static_cast<Wide>(h);
        const Wide rhs = static_cast<Wide>(w) * static_cast<Wide>(w) * static_cast<Wide>(hy);
        auto fits = [&](long long v) { return static_cast<Wide>(v * v) * hh <= rhs; };
        while (X >= 0 && !fits(X)) X -= 2;
        while (fits(X + 2)) X += 2;
    }
    // For w = 2, h = 10 and j = 0, hy is 19 and even X = 1 fails, as 100 > 76, so the row has no
    // pixel.
    if (X < 0) return -1;
    return static_cast<int>((w - 1 - X) / 2);
}

} // namespace ws

using namespace ws;

BOOL Rectangle(HDC dc, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    WS_OWNER_ONLY(FALSE);
    return rounded_shape(dc, left, top, right, bottom, Shape::Rect, 0, 0);
}

BOOL RoundRect(HDC dc, int16_t left, int16_t top, int16_t right, int16_t bottom,
               int16_t corner_width, int16_t corner_height) {
    WS_OWNER_ONLY(FALSE);
    return rounded_shape(dc, left, top, right, bottom, Shape::Round, corner_width, corner_height);
}

BOOL Ellipse(HDC dc, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    WS_OWNER_ONLY(FALSE);
    return rounded_shape(dc, left, top, right, bottom, Shape::Ellipse, 0, 0);
}

// A count below 2, negative ones included, is refused by polygons() before any point is read.
BOOL Polygon(HDC dc, const POINT* points, int16_t count) {
    WS_OWNER_ONLY(FALSE);
    const int counts[1] = {count};
    return polygons(dc, points, counts, 1);
}

BOOL PolyPolygon(HDC dc, const POINT* points, const int* counts, int16_t polygons_n) {
    WS_OWNER_ONLY(FALSE);
    return polygons(dc, points, counts, polygons_n);
}

// Returns the previous mode. 0 means failure, with the mode left as it was; the setting is read by
// fill_polygon at each polygon call.
int16_t SetPolyFillMode(HDC handle, int16_t mode) {
    WS_OWNER_ONLY(0);
    DeviceContext* dc = dc_get(handle);
    if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
    const int16_t previous = dc->fill_mode;
    dc->fill_mode = mode;
    return previous;
}

int16_t GetPolyFillMode(HDC handle) {
    WS_OWNER_ONLY(0);
    const DeviceContext* dc = dc_get(handle);
    return dc ? dc->fill_mode : 0;
}

BOOL Arc(HDC dc, int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t x_start,
         int16_t y_start, int16_t x_end, int16_t y_end) {
    WS_OWNER_ONLY(FALSE);
    return curve(dc, left, top, right, bottom, x_start, y_start, x_end, y_end, Curve::Arc);
}

BOOL Pie(HDC dc, int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t x_start,
         int16_t y_start, int16_t x_end, int16_t y_end) {
    WS_OWNER_ONLY(FALSE);
    return curve(dc, left, top, right, bottom, x_start, y_start, x_end, y_end, Curve::Pie);
}

BOOL Chord(HDC dc, int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t x_start,
           int16_t y_start, int16_t x_end, int16_t y_end) {
    WS_OWNER_ONLY(FALSE);
    return curve(dc, left, top, right, bottom, x_start, y_start, x_end, y_end, Curve::Chord);
}
