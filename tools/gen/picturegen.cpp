// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the thirty stored pictures and the program icon: picturegen <output folder>.
//
// Everything is drawn from our own stroke shapes sampled on a fixed grid, so the output is the
// same bytes on every run and every machine (no system fonts, no painter).
#include "pictures/Bitmap.h"
#include "pictures/ProgramIcon.h"
#include "platform/Exception.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vantorel;

// ---------------------------------------------------------------- strokes and glyphs

// Only the basic operations and the square root, which IEEE arithmetic rounds the same way
// everywhere; no library trigonometry, whose last bit may differ between systems.
double distance(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// One stroke of a pen of width 2 * half, in pixel units.
struct Stroke {
    enum Kind { Line, Arc, Rect, Polygon } kind = Line;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;           // line ends, or rectangle corners
    std::vector<std::pair<double, double>> corners;  // polygon
    double cx = 0, cy = 0, r = 0;                    // arc: centre and radius of its centre line
    double sx = 0, sy = 0, ex = 0, ey = 0;           // arc: directions of its ends, less than a half turn apart
    double ext0 = 0, ext1 = 0;                       // how far the line reaches past its ends (square caps)
    double half = 1;

    bool contains(double x, double y) const
    {
        switch (kind) {
        case Rect: return x >= x0 && x < x1 && y >= y0 && y < y1;
        case Polygon: {
            bool in = false;
            for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
                const auto [xi, yi] = corners[i];
                const auto [xj, yj] = corners[j];
                if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
            }
            return in;
        }
        case Line: {
            const double dx = x1 - x0, dy = y1 - y0;
            const double len = std::sqrt(dx * dx + dy * dy);
            if (len == 0) return std::fabs(x - x0) <= half && std::fabs(y - y0) <= half;
            const double ux = dx / len, uy = dy / len;
            const double along = (x - x0) * ux + (y - y0) * uy;
            const double across = -(x - x0) * uy + (y - y0) * ux;
            return along >= -ext0 && along <= len + ext1 && std::fabs(across) <= half;
        }
        case Arc: {
            const double dx = x - cx, dy = y - cy;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d > r + half || d < r - half) return false;
            return sx * dy - sy * dx >= 0 && dx * ey - dy * ex >= 0;
        }
        }
        return false;
    }
};

// A shape made of strokes, cut to its box [0, width) x [0, height).
struct Glyph {
    double width = 0, height = 0;
    std::vector<Stroke> strokes;

    bool contains(double x, double y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        for (const Stroke& s : strokes)
            if (s.contains(x, y)) return true;
        return false;
    }
};

// A corner of a path: r > 0 rounds it (right angles only), 0 gives a mitred corner (cut off by
// the glyph's box where it sticks out), below 0 a bevelled one.
struct Vertex {
    double x, y, r;
};

// Builds a glyph with a square pen of width t whose outer edges touch the glyph's box:
// centre lines run from L to R and from T to B.
class Pen {
public:
    Pen(double width, double height, double t, double radius) : t_(t), rad_(radius)
    {
        g_.width = width;
        g_.height = height;
    }

    double L() const { return t_ / 2; }
    double R() const { return g_.width - t_ / 2; }
    double T() const { return t_ / 2; }
    double B() const { return g_.height - t_ / 2; }
    double MX() const { return g_.width / 2; }
    double t() const { return t_; }
    double rad() const { return rad_; }
    // The nearest centre line whose stroke covers whole pixel rows (or columns).
    double snap(double v) const { return std::round(v - t_ / 2) + t_ / 2; }
    double atX(double f) const { return snap(L() + (R() - L()) * f); }

    Vertex P(double x, double y) const { return {x, y, 0}; }
    Vertex C(double x, double y) const { return {x, y, rad_}; }
    Vertex C(double x, double y, double r) const { return {x, y, r}; }
    Vertex V(double x, double y) const { return {x, y, -1}; }

    void line(double x0, double y0, double x1, double y1, bool cap0 = true, bool cap1 = true)
    {
        Stroke s;
        s.kind = Stroke::Line;
        s.x0 = x0, s.y0 = y0, s.x1 = x1, s.y1 = y1;
        s.ext0 = cap0 ? capLength(x0, y0, x0 - x1, y0 - y1) : 0;
        s.ext1 = cap1 ? capLength(x1, y1, x1 - x0, y1 - y0) : 0;
        s.half = t_ / 2;
        g_.strokes.push_back(s);
    }
    void rect(double x0, double y0, double x1, double y1)
    {
        Stroke s;
        s.kind = Stroke::Rect;
        s.x0 = x0, s.y0 = y0, s.x1 = x1, s.y1 = y1;
        g_.strokes.push_back(s);
    }
    // The arc turns from direction (sx, sy) to (ex, ey) the short way round.
    void arc(double cx, double cy, double r, double sx, double sy, double ex, double ey)
    {
        Stroke s;
        s.kind = Stroke::Arc;
        if (sx * ey - sy * ex < 0) {
            std::swap(sx, ex);
            std::swap(sy, ey);
        }
        s.cx = cx, s.cy = cy, s.r = r, s.sx = sx, s.sy = sy, s.ex = ex, s.ey = ey;
        s.half = t_ / 2;
        g_.strokes.push_back(s);
    }

    void polygon(std::vector<std::pair<double, double>> corners)
    {
        Stroke s;
        s.kind = Stroke::Polygon;
        s.corners = std::move(corners);
        g_.strokes.push_back(s);
    }

    // A path through the vertices; the ends of an open path get square caps.
    void path(const std::vector<Vertex>& v, bool closed = false)
    {
        const size_t n = v.size();
        auto joined = [&](size_t i) { return closed || (i != 0 && i != n - 1); };
        auto radiusAt = [&](size_t i) { return joined(i) ? std::max(v[i].r, 0.0) : 0.0; };
        const size_t segments = closed ? n : n - 1;
        for (size_t i = 0; i < segments; ++i) {
            const Vertex& a = v[i];
            const Vertex& b = v[(i + 1) % n];
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double len = std::sqrt(dx * dx + dy * dy);
            const double ux = dx / len, uy = dy / len;
            const size_t ib = (i + 1) % n;
            const double ra = radiusAt(i), rb = radiusAt(ib);
            line(a.x + ux * ra, a.y + uy * ra, b.x - ux * rb, b.y - uy * rb, !joined(i), !joined(ib));
        }
        for (size_t i = 0; i < n; ++i) {
            if (!joined(i)) continue;
            const Vertex& p = v[(i + n - 1) % n];
            const Vertex& c = v[i];
            const Vertex& q = v[(i + 1) % n];
            if (c.r > 0)
                roundCorner(p, c, q);
            else
                sharpCorner(p, c, q, c.r == 0);
        }
    }

    Glyph take() { return std::move(g_); }

private:
    // A square cap reaches half a pen width; a slanted line ending on an edge of the box reaches
    // on until the box cuts it flat along that edge.
    double capLength(double x, double y, double dx, double dy) const
    {
        const double h = t_ / 2;
        const double len = std::sqrt(dx * dx + dy * dy);
        if (len == 0) return h;
        const double ux = std::fabs(dx / len), uy = std::fabs(dy / len);
        double e = h;
        const bool outX = (x == L() && dx < 0) || (x == R() && dx > 0);
        const bool outY = (y == T() && dy < 0) || (y == B() && dy > 0);
        if (outY && uy > 0.1) e = std::max(e, h * (1 + ux) / uy);
        if (outX && ux > 0.1) e = std::max(e, h * (1 + uy) / ux);
        return e;
    }

    void roundCorner(const Vertex& p, const Vertex& c, const Vertex& q)
    {
        const double r = c.r;
        const double inX = sign(c.x - p.x), inY = sign(c.y - p.y);
        const double outX = sign(q.x - c.x), outY = sign(q.y - c.y);
        const double cx = c.x - inX * r + outX * r, cy = c.y - inY * r + outY * r;
        arc(cx, cy, r, c.x - inX * r - cx, c.y - inY * r - cy, c.x + outX * r - cx, c.y + outY * r - cy);
    }

    // Fills the outer side of a corner between two butt-ended runs.
    void sharpCorner(const Vertex& p, const Vertex& c, const Vertex& q, bool mitre)
    {
        auto unit = [](double x, double y) {
            const double len = std::sqrt(x * x + y * y);
            return std::pair{x / len, y / len};
        };
        const auto [d1x, d1y] = unit(c.x - p.x, c.y - p.y);
        const auto [d2x, d2y] = unit(q.x - c.x, q.y - c.y);
        const double cross = d1x * d2y - d1y * d2x;
        if (std::fabs(cross) < 1e-9) return;
        const double side = cross > 0 ? -1 : 1;  // towards the outside of the turn
        const double h = t_ / 2;
        const double n1x = -d1y, n1y = d1x, n2x = -d2y, n2y = d2x;
        const std::pair a{c.x + side * h * n1x, c.y + side * h * n1y};
        const std::pair b{c.x + side * h * n2x, c.y + side * h * n2y};
        if (mitre) {
            const double k = h / (1 + n1x * n2x + n1y * n2y);
            polygon({{c.x, c.y}, a, {c.x + side * k * (n1x + n2x), c.y + side * k * (n1y + n2y)}, b});
        } else {
            polygon({{c.x, c.y}, a, b});
        }
    }

    static double sign(double v) { return v > 1e-9 ? 1 : (v < -1e-9 ? -1 : 0); }

    double t_, rad_;
    Glyph g_;
};

// A font: cap height, pen width, the width of an ordinary letter and the corner radius.
struct Font {
    int height;
    int pen;
    int width;
    double radius;
    int gap;  // space between letters
};

int glyphWidth(char c, const Font& f)
{
    switch (c) {
    case 'M':
    case 'W': return f.width + 2 * (f.pen / 2 + 1);
    case 'A': return f.width + 2;
    case 'I': return f.width - 2 * (f.pen / 2 + 1);
    case '!': return f.pen;
    case ' ': return f.width / 2;
    default: return f.width;
    }
}

// Square-shouldered bold capitals: straight stems, rounded corners, flat ends.
Glyph makeGlyph(char c, const Font& f)
{
    const int descent = c == 'Q' ? (f.pen * 3 + 2) / 4 : 0;
    Pen p(glyphWidth(c, f), f.height + descent, f.pen, f.radius);
    const double L = p.L(), R = p.R(), T = p.T(), B = p.B() - descent, MX = p.MX(), MY = p.snap(f.height / 2.0);
    const double t = p.t();
    auto atY = [&](double fraction) { return p.snap(T + (B - T) * fraction); };
    switch (c) {
    case 'A': {
        p.path({p.P(L, B), p.P(MX, T), p.P(R, B)});
        const double y = atY(0.7);
        const double f0 = (y - T) / (B - T);
        p.line(MX - (MX - L) * f0, y, MX + (R - MX) * f0, y, false, false);
        break;
    }
    case 'B': {
        const double r1 = R - p.snap(t * 0.5);
        p.path({p.P(L, T), p.C(r1, T), p.C(r1, MY), p.P(L, MY)}, true);
        p.path({p.P(L, MY), p.C(R, MY), p.C(R, B), p.P(L, B)}, true);
        break;
    }
    case 'C': p.path({p.P(R, T), p.C(L, T), p.C(L, B), p.P(R, B)}); break;
    case 'D': p.path({p.P(L, T), p.C(R, T, p.rad() * 1.5), p.C(R, B, p.rad() * 1.5), p.P(L, B)}, true); break;
    case 'E':
        p.path({p.P(R, T), p.P(L, T), p.P(L, B), p.P(R, B)});
        p.line(L, MY, R - t * 0.5, MY);
        break;
    case 'F':
        p.path({p.P(R, T), p.P(L, T), p.P(L, B)});
        p.line(L, MY, R - t * 0.5, MY);
        break;
    case 'G':
        p.path({p.P(R, T), p.C(L, T), p.C(L, B), p.C(R, B), p.P(R, MY)});
        p.line(MX, MY, R, MY);
        break;
    case 'H':
        p.line(L, T, L, B);
        p.line(R, T, R, B);
        p.line(L, MY, R, MY);
        break;
    case 'I':
        p.line(MX, T, MX, B);
        p.line(L, T, R, T);
        p.line(L, B, R, B);
        break;
    case 'J': p.path({p.P(R, T), p.C(R, B), p.C(L, B), p.P(L, atY(0.62))}); break;
    case 'K': {
        p.line(L, T, L, B);
        const double y = atY(0.58);
        p.line(R, T, L, y);
        const double jx = L + (R - L) * 0.36;
        const double jy = y - (y - T) * 0.36;  // on the upper arm
        p.line(jx, jy, R, B);
        break;
    }
    case 'L': p.path({p.P(L, T), p.P(L, B), p.P(R, B)}); break;
    case 'M': p.path({p.P(L, B), p.P(L, T), p.V(MX, atY(0.62)), p.P(R, T), p.P(R, B)}); break;
    case 'N': p.path({p.P(L, B), p.P(L, T), p.P(R, B), p.P(R, T)}); break;
    case 'O': p.path({p.C(L, T), p.C(R, T), p.C(R, B), p.C(L, B)}, true); break;
    case 'P':
        p.path({p.P(L, MY), p.P(L, T), p.C(R, T), p.C(R, MY), p.P(L, MY)});
        p.line(L, MY, L, B);
        break;
    case 'Q':
        // The tail hangs below the baseline: this glyph's box is taller than the others'.
        p.path({p.C(L, T), p.C(R, T), p.C(R, B), p.C(L, B)}, true);
        p.line(p.atX(0.62), B, R + t / 2, B + descent + t / 2, false, true);
        break;
    case 'R':
        p.path({p.P(L, MY), p.P(L, T), p.C(R, T), p.C(R, MY), p.P(L, MY)});
        p.line(L, MY, L, B);
        p.line(p.atX(0.45), MY, R, B);
        break;
    case 'S': p.path({p.P(R, T), p.C(L, T), p.C(L, MY), p.C(R, MY), p.C(R, B), p.P(L, B)}); break;
    case 'T':
        p.line(L, T, R, T);
        p.line(MX, T, MX, B);
        break;
    case 'U': p.path({p.P(L, T), p.C(L, B), p.C(R, B), p.P(R, T)}); break;
    case 'V': p.path({p.P(L, T), p.P(MX, B), p.P(R, T)}); break;
    case 'W': {
        const double x1 = L + (R - L) * 0.25, x2 = L + (R - L) * 0.75;
        const double ym = atY(0.3);
        p.path({p.P(L, T), p.P(x1, B), p.V(MX, ym), p.P(x2, B), p.P(R, T)});
        break;
    }
    case 'X':
        p.line(L, T, R, B);
        p.line(R, T, L, B);
        break;
    case 'Y':
        p.path({p.P(L, T), p.P(MX, MY), p.P(R, T)});
        p.line(MX, MY, MX, B);
        break;
    case 'Z': p.path({p.P(L, T), p.P(R, T), p.P(L, B), p.P(R, B)}); break;
    case '!':
        p.line(MX, T, MX, f.height - t - std::max(2.0, std::round(t * 0.7)) - t / 2);
        p.rect(0, f.height - t, t, f.height);
        break;
    case ' ': break;
    default: throw Exception(QStringLiteral("no glyph for '%1'").arg(QChar(c)));
    }
    return p.take();
}

// ---------------------------------------------------------------- coverage masks

// Coverage of each pixel of a picture, 0 to 1, from 4 x 4 samples per pixel.
struct Mask {
    int width, height;
    std::vector<float> cover;
    Mask(int w, int h) : width(w), height(h), cover(static_cast<size_t>(w) * h, 0.0f) {}
    float at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return cover[static_cast<size_t>(y) * width + x];
    }
    bool on(int x, int y) const { return at(x, y) >= 0.5f; }
};

constexpr int Samples = 4;

void addShape(Mask& m, const std::function<bool(double, double)>& inside, double scale = 1)
{
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            int hits = 0;
            for (int sy = 0; sy < Samples; ++sy)
                for (int sx = 0; sx < Samples; ++sx)
                    if (inside((x + (sx + 0.5) / Samples) / scale, (y + (sy + 0.5) / Samples) / scale)) ++hits;
            float& c = m.cover[static_cast<size_t>(y) * m.width + x];
            c = std::max(c, static_cast<float>(hits) / (Samples * Samples));
        }
}

// width of a line of text in the font.
int textWidth(const std::string& text, const Font& f)
{
    int w = 0;
    for (size_t i = 0; i < text.size(); ++i) w += glyphWidth(text[i], f) + (i + 1 < text.size() ? f.gap : 0);
    return w;
}

// Adds a line of text with its top-left corner at (x, y); slant moves each row right by that
// much per row above the baseline.
void addText(Mask& m, const std::string& text, const Font& f, int x, int y, double slant = 0)
{
    std::vector<std::pair<int, Glyph>> glyphs;
    int pos = x;
    for (char c : text) {
        glyphs.emplace_back(pos, makeGlyph(c, f));
        pos += glyphWidth(c, f) + f.gap;
    }
    addShape(m, [&](double px, double py) {
        const double gy = py - y;
        for (const auto& [gx0, g] : glyphs) {
            const double gx = px - gx0 - slant * (f.height - gy);
            if (g.contains(gx, gy)) return true;
        }
        return false;
    });
}

// ---------------------------------------------------------------- pictures

// Colour-table indices of the colours the pictures use (the 216-colour cube: 36g + 6r + b).
constexpr int cube(int r, int g, int b) { return 36 * g + 6 * r + b; }
constexpr uint8_t Black = cube(0, 0, 0);
constexpr uint8_t Red = cube(5, 0, 0);
constexpr uint8_t LightRed = cube(5, 1, 1);
constexpr uint8_t Yellow = cube(5, 5, 0);
constexpr uint8_t LightYellow = cube(5, 5, 3);

ColorTable cubeTable()
{
    ColorTable table{};
    for (int g = 0; g < 6; ++g)
        for (int r = 0; r < 6; ++r)
            for (int b = 0; b < 6; ++b)
                table[static_cast<size_t>(cube(r, g, b))] = RgbQuad{
                    static_cast<uint8_t>(51 * b), static_cast<uint8_t>(51 * g), static_cast<uint8_t>(51 * r), 0};
    return table;  // 216 to 255 stay black
}

Bitmap blank(int w, int h, uint8_t fill)
{
    Bitmap dib;
    dib.width = w;
    dib.height = h;
    dib.bitCount = 8;
    dib.colorTable = cubeTable();
    dib.pixels.assign(static_cast<size_t>(w) * h, fill);
    return dib;
}

void put(Bitmap& dib, int x, int y, uint8_t index)
{
    if (x >= 0 && y >= 0 && x < dib.width && y < dib.height) dib.pixels[static_cast<size_t>(y) * dib.width + x] = index;
}

void frame(Bitmap& dib)
{
    for (int x = 0; x < dib.width; ++x) {
        put(dib, x, 0, Black);
        put(dib, x, dib.height - 1, Black);
    }
    for (int y = 0; y < dib.height; ++y) {
        put(dib, 0, y, Black);
        put(dib, dib.width - 1, y, Black);
    }
}

void paint(Bitmap& dib, const Mask& m, uint8_t index)
{
    for (int y = 0; y < dib.height; ++y)
        for (int x = 0; x < dib.width; ++x)
            if (m.on(x, y)) put(dib, x, y, index);
}

const Font TileFont{22, 4, 16, 4, 0};

Bitmap letterTile(char letter)
{
    Bitmap dib = blank(32, 32, LightYellow);
    frame(dib);
    const Font& f = TileFont;
    Mask m(32, 32);
    const std::string text(1, letter);
    addText(m, text, f, (32 - textWidth(text, f)) / 2, (32 - f.height) / 2);
    paint(dib, m, Black);
    return dib;
}

Bitmap ballTile()
{
    Bitmap dib = blank(33, 32, Yellow);
    frame(dib);
    // The ball: a black disc centred on the tile, with a yellow glint at its upper left.
    Mask ball(33, 32), glint(33, 32);
    addShape(ball, [](double x, double y) { return distance(x - 16.5, y - 16) <= 8.6; });
    addShape(glint, [](double x, double y) {
        const double dx = x - 16.5, dy = y - 16;
        const double d = distance(dx, dy);
        // Between the directions up-left-left (-4, -1) and up-up-left (-1, -4).
        return d >= 5.0 && d <= 6.6 && -4 * dy + dx >= 0 && dx * -4 - dy * -1 >= 0;
    });
    paint(dib, ball, Black);
    paint(dib, glint, Yellow);
    return dib;
}

constexpr int BannerW = 288, BannerH = 98;

Bitmap titleBanner()
{
    Bitmap dib = blank(BannerW, BannerH, Black);
    dib.colorTable[216] = RgbQuad{255, 0, 0, 0};  // pure blue, the one entry this table differs in

    // The wedge: its left edge runs from near the right end of the top row to near the left
    // end of the bottom row.
    const double topX = 236, bottomX = 10;
    Mask wedge(BannerW, BannerH);
    addShape(wedge, [&](double x, double y) { return x >= topX + (bottomX - topX) * y / BannerH; });

    const Font f{40, 8, 28, 6, 5};
    const std::string name = "VANTOREL";
    const double slant = 0.2;
    Mask text(BannerW, BannerH);
    const int w = textWidth(name, f) + static_cast<int>(slant * f.height);
    addText(text, name, f, (BannerW - w) / 2, (BannerH - f.height) / 2, slant);

    for (int y = 0; y < BannerH; ++y)
        for (int x = 0; x < BannerW; ++x) {
            const bool onWedge = wedge.on(x, y);
            if (text.on(x, y)) {
                put(dib, x, y, onWedge ? Yellow : Red);
                continue;
            }
            // Keep a black rim round the yellow letters so they stand off the red.
            bool nearText = false;
            for (int dy = -1; dy <= 1 && !nearText; ++dy)
                for (int dx = -1; dx <= 1 && !nearText; ++dx) nearText = text.on(x + dx, y + dy);
            put(dib, x, y, onWedge && !nearText ? Red : Black);
        }
    return dib;
}

Bitmap newBanner()
{
    Bitmap dib = blank(BannerW, BannerH, Black);
    const Font big{28, 6, 20, 5, 4};
    const Font small{10, 2, 8, 2, 2};
    const std::string headline = "NEW RECORD!";
    const std::string line = "YOU BEAT YOUR BEST";
    Mask top(BannerW, BannerH), below(BannerW, BannerH);
    addText(top, headline, big, (BannerW - textWidth(headline, big)) / 2, 22);
    addText(below, line, small, (BannerW - textWidth(line, small)) / 2, 64);
    paint(dib, top, Yellow);
    paint(dib, below, LightRed);
    return dib;
}

Bitmap endBanner()
{
    Bitmap dib = blank(BannerW, BannerH, Black);
    const Font f{40, 8, 28, 6, 6};
    const std::string text = "TIME UP";
    Mask m(BannerW, BannerH);
    addText(m, text, f, (BannerW - textWidth(text, f)) / 2, (BannerH - f.height) / 2);
    paint(dib, m, Yellow);
    return dib;
}

// ---------------------------------------------------------------- program icon

struct IconColour {
    uint8_t r, g, b;
};
// The icon's 16 colours.
const IconColour IconPalette[16] = {
    {0, 0, 0},     {255, 0, 0},     {255, 255, 0},   {255, 255, 153}, {204, 170, 68}, {128, 0, 0},
    {128, 128, 0}, {192, 192, 192}, {128, 128, 128}, {0, 128, 0},     {0, 0, 128},    {128, 0, 128},
    {0, 128, 128}, {0, 255, 0},     {0, 0, 255},     {255, 255, 255},
};
enum IconIndex { IBlack = 0, IRed = 1, IYellow = 2, ILightYellow = 3, IBevel = 4 };

// The icon's layers, drawn in order, in 32-unit coordinates at the given scale.
struct IconLayer {
    int colour;
    std::function<bool(double, double)> inside;
};

std::vector<IconLayer> iconLayers(double scale)
{
    auto roundedBox = [](double x0, double y0, double x1, double y1, double r) {
        return [=](double x, double y) {
            if (x < x0 || y < y0 || x >= x1 || y >= y1) return false;
            const double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
            return distance(x - cx, y - cy) <= r;
        };
    };
    std::vector<IconLayer> layers;
    // Black ground with rounded corners and the title's red wedge.
    auto ground = roundedBox(0, 0, 32, 32, 5);
    layers.push_back({IBlack, ground});
    layers.push_back({IRed, [=](double x, double y) { return ground(x, y) && x >= 27 - 25 * y / 32; }});
    // A key cap: black rim, bevel below and to the right, light-yellow top.
    layers.push_back({IBlack, roundedBox(2, 2, 27, 27, 4)});
    layers.push_back({IBevel, roundedBox(3, 3, 26, 26, 3)});
    layers.push_back({ILightYellow, roundedBox(3, 3, 23, 23, 3)});
    // The letter V on the key cap.
    auto glyph = std::make_shared<Glyph>(makeGlyph(
        'V', Font{static_cast<int>(14 * scale), static_cast<int>(4 * scale), static_cast<int>(14 * scale), 0, 0}));
    layers.push_back({IBlack, [=](double x, double y) { return glyph->contains((x - 6) * scale, (y - 6) * scale); }});
    return layers;
}

QByteArray iconFile()
{
    // Indexed 32 x 32 picture: a pixel takes the last layer covering at least half of it.
    std::vector<int> pixels(32 * 32, -1);
    for (const IconLayer& layer : iconLayers(1)) {
        Mask m(32, 32);
        addShape(m, layer.inside);
        for (int i = 0; i < 32 * 32; ++i)
            if (m.cover[static_cast<size_t>(i)] >= 0.5f) pixels[static_cast<size_t>(i)] = layer.colour;
    }

    QByteArray out;
    auto put16 = [&](uint32_t v) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    const uint32_t xorSize = 16 * 32, andSize = 4 * 32;
    const uint32_t imageSize = 40 + 16 * 4 + xorSize + andSize;
    put16(0);
    put16(1);
    put16(1);  // icon directory with one image
    out.append(char(32));
    out.append(char(32));
    out.append(char(16));
    out.append(char(0));
    put16(1);
    put16(4);
    put32(imageSize);
    put32(22);
    put32(40);
    put32(32);
    put32(64);
    put16(1);
    put16(4);
    put32(0);
    put32(xorSize + andSize);
    put32(0);
    put32(0);
    put32(16);
    put32(0);
    for (const IconColour& c : IconPalette) {
        out.append(char(c.b));
        out.append(char(c.g));
        out.append(char(c.r));
        out.append(char(0));
    }
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; x += 2) {
            const int a = std::max(pixels[static_cast<size_t>(y * 32 + x)], 0);
            const int b = std::max(pixels[static_cast<size_t>(y * 32 + x + 1)], 0);
            out.append(char((a << 4) | b));
        }
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; x += 8) {
            int bits = 0;
            for (int i = 0; i < 8; ++i)
                if (pixels[static_cast<size_t>(y * 32 + x + i)] < 0) bits |= 0x80 >> i;  // transparent
            out.append(char(bits));
        }
    return out;
}

// The same design at another size with smooth edges (the sizes a desktop asks for besides 32).
QImage iconAt(int size)
{
    const double scale = size / 32.0;
    std::vector<float> r(size * size, 0), g(size * size, 0), b(size * size, 0), a(size * size, 0);
    for (const IconLayer& layer : iconLayers(scale)) {
        Mask m(size, size);
        addShape(m, layer.inside, scale);
        const IconColour c = IconPalette[layer.colour];
        for (size_t i = 0; i < m.cover.size(); ++i) {
            const float k = m.cover[i];
            r[i] = r[i] * (1 - k) + c.r * k;
            g[i] = g[i] * (1 - k) + c.g * k;
            b[i] = b[i] * (1 - k) + c.b * k;
            a[i] = a[i] * (1 - k) + 255 * k;
        }
    }
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const size_t i = static_cast<size_t>(y) * size + x;
            const float alpha = a[i];
            auto channel = [&](float premultiplied) {
                return alpha > 0 ? std::lround(std::clamp(premultiplied / alpha * 255, 0.0f, 255.0f)) : 0L;
            };
            image.setPixel(x, y,
                           qRgba(int(channel(r[i])), int(channel(g[i])), int(channel(b[i])), int(std::lround(alpha))));
        }
    return image;
}

// ---------------------------------------------------------------- output

void writeFile(const QDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("cannot write %1").arg(file.fileName()));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: picturegen <output folder>\n");
        return 2;
    }
    try {
        const QDir dir(QString::fromLocal8Bit(argv[1]));
        if (!dir.exists()) throw Exception(QStringLiteral("no folder %1").arg(dir.path()));
        for (char c = 'A'; c <= 'Z'; ++c) writeFile(dir, QString(QChar(c)) + ".bmp", writeBmpFile(letterTile(c)));
        writeFile(dir, "Tama.bmp", writeBmpFile(ballTile()));
        writeFile(dir, "Title.bmp", writeBmpFile(titleBanner()));
        writeFile(dir, "New.bmp", writeBmpFile(newBanner()));
        writeFile(dir, "End.bmp", writeBmpFile(endBanner()));
        writeFile(dir, "vantorel.ico", iconFile());
        for (const int size : kIconRenderings) {
            const QString name = QStringLiteral("vantorel-%1.png").arg(size);
            if (!iconAt(size).save(dir.filePath(name), "PNG"))
                throw Exception(QStringLiteral("cannot write %1").arg(name));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "picturegen: %s\n", e.what());
        return 1;
    }
    return 0;
}
