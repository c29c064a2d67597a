/*
 * Turns the text of a map and of a point file into what a drawing of a leak needs: brush faces as
 * polygons, entity origins and the corners of the path. Map text runs through a tokenizer into
 * planes, and a brush's planes become polygons by cutting a huge square on one plane with all the
 * others. Broken map structure ends the reading with an error, while a bad brush or point row is
 * noted in the problems and reading goes on. The caller's limits bound planes per brush, brushes
 * kept, path points and token length.
 */
#include "diag/LeakPlan.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/RegularFile.h"

namespace vesk::diag {

namespace {

// Larger than any map the engine loads (+/-32768 and more).
constexpr double kHuge = 262144.0;
// Distance within which a point counts as lying on a plane, so that rounding does not cut slivers
// off a face.
constexpr double kEpsilon = 0.01;

Vec3 sub(const Vec3& a, const Vec3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec3 add(const Vec3& a, const Vec3& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vec3 scale(const Vec3& a, double s) {
    return {a[0] * s, a[1] * s, a[2] * s};
}
double dot(const Vec3& a, const Vec3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// A square of side 2 * kHuge on the plane, around its point nearest the
// origin.
std::vector<Vec3> hugeSquare(const Plane& p) {
    // The axis the normal leans on least gives a vector along the plane.
    std::size_t least = 0;
    // On a tie the earlier axis stays. Crossing with the axis the normal is closest to could give
    // a zero vector, and the division by its length below would fail.
    for (std::size_t i = 1; i < 3; ++i) {
        if (std::fabs(p.normal[i]) < std::fabs(p.normal[least]))
            least = i;
    }
    Vec3 axis{};
    axis[least] = 1;
    Vec3 u = cross(p.normal, axis);
    u = scale(u, kHuge / std::sqrt(dot(u, u)));
    // The normal must have length 1: then v is as long as u and at right angles to it. For the
    // normal (0,0,1) the axis is x, u points along +y and v along -x, both kHuge long.
    const Vec3 v = cross(p.normal, u);
    const Vec3 centre = scale(p.normal, p.dist);
    return {add(add(centre, u), v), add(sub(centre, u), v), sub(sub(centre, u), v),
            sub(add(centre, u), v)};
}

// Keeps the part of a polygon where dot(normal, x) <= dist.
std::vector<Vec3> clip(const std::vector<Vec3>& polygon, const Plane& p) {
    std::vector<Vec3> out;
    // Cutting a convex polygon with one plane adds at most one corner.
    out.reserve(polygon.size() + 1);
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vec3& a = polygon[i];
        // The modulo joins the last corner to the first; an empty polygon never gets here, as the
        // loop does not run.
        const Vec3& b = polygon[(i + 1) % polygon.size()];
        // Signed distances to the plane: negative is inside the brush, positive is outside.
        const double da = dot(p.normal, a) - p.dist;
        const double db = dot(p.normal, b) - p.dist;
        if (da <= kEpsilon)
            out.push_back(a);
        // A new corner is made where an edge truly passes from one side to the other. An end
        // within kEpsilon of the plane was already kept as it is, so cutting there too would
        // double it. With da = 3 and db = -1 the cut lies at 3 / 4 of the way from a to b.
        if ((da < -kEpsilon && db > kEpsilon) || (da > kEpsilon && db < -kEpsilon))
            out.push_back(add(a, scale(sub(b, a), da / (da - db))));
    }
    return out;
}

// A small tokenizer over map text: braces, parentheses, quoted texts and
// words; comments from "//" to the end of the line are skipped.
class Tokens {
public:
    // Keeps a view, so the text must outlive the tokenizer and the tokens it returns. A token
    // longer than maxToken is returned cut, but reading still goes on after its real end.
    Tokens(std::string_view text, std::size_t maxToken) : text_(text), maxToken_(maxToken) {}

    // The next token; empty at the end. quoted tells a quoted text.
    std::string_view next(bool& quoted) {
        // Callers test this along with the token, since a quoted "{" comes back as the same text
        // as a real brace.
        quoted = false;
        for (;;) {
            // Compared as unsigned, so bytes from 0x80 up belong to words instead of passing for
            // blanks.
            while (at_ < text_.size() && static_cast<unsigned char>(text_[at_]) <= ' ') {
                if (text_[at_] == '\n')
                    ++line_;
                ++at_;
            }
            if (text_.substr(at_, 2) != "//")
                break;
            // Stops on the newline without taking it, so that the blank loop above counts it on
            // the next round.
            while (at_ < text_.size() && text_[at_] != '\n')
                ++at_;
        }
        if (at_ >= text_.size())
            return {};
        const char c = text_[at_];
        if (c == '"') {
            const std::size_t end = text_.find('"', at_ + 1);
            // Without a closing quote the token runs to the end of the text.
            const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
            std::string_view token = text_.substr(at_ + 1, std::min(stop - at_ - 1, maxToken_));
            at_ = end == std::string_view::npos ? text_.size() : end + 1;
            quoted = true;
            return token;
        }
        if (c == '{' || c == '}' || c == '(' || c == ')' || c == '[' || c == ']')
            return text_.substr(at_++, 1);
        const std::size_t start = at_;
        // A bracket or quote ends a word without a blank between them, so "(16" gives "(" and then
        // "16". Square brackets stand alone only at the start of a token.
        while (at_ < text_.size() && static_cast<unsigned char>(text_[at_]) > ' ' &&
               text_[at_] != '(' && text_[at_] != ')' && text_[at_] != '{' && text_[at_] != '}' &&
               text_[at_] != '"')
            ++at_;
        return text_.substr(start, std::min(at_ - start, maxToken_));
    }
    std::size_t line() const { return line_; }

private:
    std::string_view text_;
    std::size_t maxToken_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
};

bool number(std::string_view token, double& out) {
    if (token.empty() || token.size() > 64)
        return false;
    // strtod needs a terminated string, which a view does not promise.
    const std::string text(token);
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // The whole token must be used up, so "12x" fails; the finite test turns away "inf" and "nan",
    // which strtod accepts. On failure out may already be changed.
    return end == text.c_str() + text.size() && std::isfinite(out);
}

bool readVec(std::string_view text, Vec3& out) {
    Tokens tokens(text, 64);
    bool quoted = false;
    // Stops at the first token that is not a number; the components before it are then already
    // written, so out counts only when this returns true.
    for (double& value : out) {
        if (!number(tokens.next(quoted), value))
            return false;
    }
    return true;
}

std::string placeText(std::size_t entity, std::size_t brush) {
    return "entity " + std::to_string(entity) + ", brush " + std::to_string(brush);
}

std::string readAll(const std::string& path, std::string& error) {
    const platform::RegularFile opened(path);
    if (!opened.isOpen()) {
        error = "cannot open " + path;
        return {};
    }
    // Checked before the text is read, so that a huge file does not take the memory for it.
    if (opened.size() > (std::uint64_t{1} << 30)) {
        error = path + " is larger than 1 GB";
        return {};
    }
    std::string text;
    if (!opened.readAt(0, text, static_cast<std::size_t>(opened.size())))
        error = "cannot read " + path;
    return text;
}

}  // namespace

bool planeOf(const Vec3& a, const Vec3& b, const Vec3& c, Plane& out) {
    // For a = (64,0,16), b = (0,0,16), c = (0,64,16) the cross product is (0,0,4096): the normal
    // is (0,0,1), dist is 16, and the brush lies below z = 16. The other order of points would
    // flip the normal and keep the wrong side.
    const Vec3 n = cross(sub(a, b), sub(c, b));
    const double length = std::sqrt(dot(n, n));
    // Points on one line, or two equal ones, span no area; out is left as it was.
    if (length < 1e-9)
        return false;
    out.normal = scale(n, 1.0 / length);
    out.dist = dot(out.normal, b);
    return true;
}

std::vector<std::vector<Vec3>> brushPolygons(const std::vector<Plane>& planes) {
    std::vector<std::vector<Vec3>> faces;
    for (std::size_t i = 0; i < planes.size(); ++i) {
        std::vector<Vec3> polygon = hugeSquare(planes[i]);
        // Stops cutting once fewer than three corners are left. A box has six planes and gives six
        // faces of four corners. The work grows with the square of the plane count, which
        // planOfMap bounds through maxFaces.
        for (std::size_t j = 0; j < planes.size() && polygon.size() >= 3; ++j) {
            if (j != i)
                polygon = clip(polygon, planes[j]);
        }
        if (polygon.size() >= 3)
            faces.push_back(std::move(polygon));
    }
    return faces;
}

LeakPlan planOfMap(std::string_view text, const PlanLimits& limits) {
    LeakPlan plan;
    Tokens tokens(text, limits.maxToken);
    bool quoted = false;
    std::size_t entity = 0;
    // The plan returned with the error still holds the brushes and entities read before it.
    const auto fail = [&](const std::string& what) {
        plan.error = "line " + std::to_string(tokens.line()) + ": " + what;
        return plan;
    };
    for (std::string_view token = tokens.next(quoted); !token.empty();
         token = tokens.next(quoted), ++entity) {
        if (token != "{" || quoted)
            return fail("expected { to open an entity");
        PlanEntity point;
        point.number = entity;
        std::size_t brush = 0;
        for (token = tokens.next(quoted);; token = tokens.next(quoted)) {
            if (token.empty())
                return fail("the map ends inside an entity");
            if (token == "}" && !quoted)
                break;
            if (quoted) {
                const std::string key(token);
                // This call overwrites quoted, which from here on tells about the value and no
                // longer about the key.
                const std::string_view value = tokens.next(quoted);
                if (!quoted)
                    return fail("a key without a quoted value");
                if (key == "classname")
                    point.classname = value;
                else if (key == "origin")
                    point.hasOrigin = readVec(value, point.origin);
                continue;
            }
            if (token != "{")
                return fail("expected a key, a brush or }");
            // A brush: faces of three points each, and what follows them.
            std::vector<Plane> planes;
            bool bad = false;
            for (token = tokens.next(quoted);; token = tokens.next(quoted)) {
                if (token.empty())
                    return fail("the map ends inside a brush");
                if (token == "}" && !quoted)
                    break;
                if (token != "(" || quoted)
                    continue;  // the texture and its alignment
                std::array<Vec3, 3> points{};
                for (std::size_t p = 0; p < 3 && !bad; ++p) {
                    // The first "(" was taken by the brush loop; the second and third points must
                    // bring their own.
                    if (p > 0 && tokens.next(quoted) != "(")
                        bad = true;
                    // Once bad is set, the short circuit takes no further tokens.
                    for (double& value : points[p])
                        bad = bad || !number(tokens.next(quoted), value);
                    bad = bad || tokens.next(quoted) != ")";
                }
                Plane plane;
                if (!bad && planeOf(points[0], points[1], points[2], plane))
                    planes.push_back(plane);
                else
                    bad = true;
                // With the default limit of 128, the 129th plane makes the whole brush bad.
                bad = bad || planes.size() > limits.maxFaces;
                if (bad) {
                    // The rest of the brush is skipped.
                    while (!token.empty() && !(token == "}" && !quoted))
                        token = tokens.next(quoted);
                    break;
                }
            }
            // Counted before the checks below, so a brush that is left out still uses up its
            // number and later ones keep theirs.
            const std::size_t number = brush++;
            // Measured on the brushes kept; bad ones and those without faces do not use up the
            // limit.
            if (plan.brushes.size() >= limits.maxBrushes) {
                plan.problems.push_back(placeText(entity, number) + ": past the " +
                                        std::to_string(limits.maxBrushes) + " brushes drawn");
                continue;
            }
            if (bad) {
                plan.problems.push_back(placeText(entity, number) +
                                        ": a face that is not three points on a plane");
                continue;
            }
            PlanBrush drawn{entity, number, brushPolygons(planes)};
            if (drawn.faces.empty())
                plan.problems.push_back(placeText(entity, number) + ": its planes enclose nothing");
            else
                plan.brushes.push_back(std::move(drawn));
        }
        // An origin that could not be read leaves hasOrigin false, and the entity is not listed.
        if (point.hasOrigin)
            plan.entities.push_back(std::move(point));
    }
    return plan;
}

std::vector<Vec3> pathOfPoints(std::string_view text, std::vector<std::string>& problems,
                               const PlanLimits& limits) {
    std::vector<Vec3> path;
    std::size_t line = 0;
    while (!text.empty()) {
        // Blank rows count too, so the number in a message is the row's place in the file.
        ++line;
        const std::size_t end = text.find('\n');
        const std::string_view row = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (row.find_first_not_of(" \t\r") == std::string_view::npos)
            continue;
        Vec3 point{};
        if (!readVec(row, point)) {
            problems.push_back("the point file: line " + std::to_string(line) +
                               " is not three numbers");
            continue;
        }
        // Measured on the corners kept, not on the rows read.
        if (path.size() >= limits.maxPathPoints) {
            problems.push_back("the point file: past " + std::to_string(limits.maxPathPoints) +
                               " points, the rest is not drawn");
            break;
        }
        // A point on the line through the two before it replaces the last.
        if (path.size() >= 2) {
            const Vec3 a = sub(path[path.size() - 1], path[path.size() - 2]);
            const Vec3 b = sub(point, path[path.size() - 1]);
            const Vec3 c = cross(a, b);
            // The cross product's square over both lengths' squares is the squared sine of the
            // turn, so a sine below 0.001 counts as straight. The dot product keeps a path that
            // doubles back as a corner. From (0,0,0), (8,0,0), (16,0,0) the middle point goes. A
            // repeated point gives 0 < 0, fails here and is dropped below.
            if (dot(c, c) < 1e-6 * dot(a, a) * dot(b, b) && dot(a, b) >= 0) {
                path.back() = point;
                continue;
            }
        }
        if (path.empty() || path.back() != point)
            path.push_back(point);
    }
    return path;
}

LeakPlan readLeakPlan(const std::string& mapPath, const std::string& pointPath,
                      const PlanLimits& limits) {
    LeakPlan plan;
    if (!mapPath.empty()) {
        std::string error;
        const std::string text = readAll(mapPath, error);
        if (!error.empty()) {
            plan.error = error;
        } else {
            // This replaces the whole plan, so the map has to be read before the point file adds
            // its path and problems.
            plan = planOfMap(text, limits);
            if (!plan.error.empty())
                plan.error = mapPath + ", " + plan.error;
        }
    }
    if (!pointPath.empty()) {
        std::string error;
        const std::string text = readAll(pointPath, error);
        // An unreadable point file is a problem and not the plan's error, since the brushes can
        // still be drawn without a path.
        if (!error.empty())
            plan.problems.push_back("the point file: " + error);
        else
            plan.path = pathOfPoints(text, plan.problems, limits);
    }
    return plan;
}

}  // namespace vesk::diag
