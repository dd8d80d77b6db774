// Path data ("d"): tokens, commands and the elliptical arcs, built into the
// parser's point buffer as cubic segments.
#include "nimbar/vector/svg/SvgParser.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kPi = 3.1415927f;
// Room for the longest argument list, the 7 of an arc; raise it if a command ever takes more than
// 10.
constexpr int kMaxPathArguments = 10;

// The last control point serves the smooth commands S and T, which mirror it. Commands without a
// control point set it equal to the current point, so the mirror image is then the current point
// itself.
struct PathState {
    float cpx = 0.0f, cpy = 0.0f;   // current point
    float cpx2 = 0.0f, cpy2 = 0.0f; // last control point
};

// How many numbers one run of the command consumes. Z and unknown letters give 0, so numbers after
// them run no command.
int ArgumentCount(char command) {
    switch (command) {
    case 'A': case 'a': return 7;
    case 'C': case 'c': return 6;
    case 'Q': case 'q': case 'S': case 's': return 4;
    case 'L': case 'l': case 'M': case 'm': case 'T': case 't': return 2;
    case 'H': case 'h': case 'V': case 'v': return 1;
    default: return 0;
    }
}

bool IsSeparator(char c) { return SvgIsSpace(c) || c == ','; }

// The large-arc and sweep flags of an arc are one character each and need no
// separator: "a7 7 0 100 14" is radii 7 7, rotation 0, flags 1 and 0, end 0 14.
bool IsArcFlag(char command, int argument) {
    return (command == 'A' || command == 'a') && (argument == 3 || argument == 4);
}

// Signed angle from u to v in radians, negative when the cross product is: from (1, 0) to (0, -1)
// it is minus a quarter turn. The clamp keeps rounding from pushing the cosine out of the range
// acos accepts. A zero vector gives a result that is not a number, which ArcTo tests for.
double VectorAngle(double ux, double uy, double vx, double vy) {
    const double r = (ux * vx + uy * vy) / (std::sqrt(ux * ux + uy * uy) * std::sqrt(vx * vx + vy * vy));
    const double angle = std::acos(r < -1.0 ? -1.0 : (r > 1.0 ? 1.0 : r));
    return (ux * vy < uy * vx) ? -angle : angle;
}

} // namespace

void SvgParser::MoveTo(float x, float y) {
    // Replacing the last point instead of adding one keeps the buffer at one start point plus
    // three points per segment, the layout SvgPath::SegmentCount relies on.
    if (!points.empty()) points.back() = {x, y};
    else points.push_back({x, y});
}

void SvgParser::CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    // A segment needs the point it starts from.
    if (points.empty()) return;
    points.push_back({c1x, c1y});
    points.push_back({c2x, c2y});
    points.push_back({x, y});
}

void SvgParser::LineTo(float x, float y) {
    if (points.empty()) return;
    const SvgPoint p = points.back();
    const float dx = x - p.x, dy = y - p.y;
    // A straight line as a cubic has its controls at one and two thirds of the way: from (0, 0) to
    // (9, 3) they are (3, 1) and (6, 2).
    CubicTo(p.x + dx / 3.0f, p.y + dy / 3.0f, x - dx / 3.0f, y - dy / 3.0f, x, y);
}

namespace {

// Arguments: rx, ry, x-axis rotation, large-arc flag, sweep flag, end point.
void ArcTo(SvgParser& parser, PathState& st, const float* args, bool relative) {
    double rx = std::fabs(args[0]), ry = std::fabs(args[1]);
    const double rotation = args[2] / 180.0f * kPi;
    const bool largeArc = std::fabs(args[3]) > 1e-6f;
    const bool sweep = std::fabs(args[4]) > 1e-6f;
    const double x1 = st.cpx, y1 = st.cpy;
    const double x2 = relative ? st.cpx + args[5] : args[5];
    const double y2 = relative ? st.cpy + args[6] : args[6];
    // The fallback for arcs that cannot be computed. It also moves the current point, so the next
    // command starts from the same place as after a real arc.
    auto straight = [&] {
        parser.LineTo(static_cast<float>(x2), static_cast<float>(y2));
        st.cpx = static_cast<float>(x2), st.cpy = static_cast<float>(y2);
    };
    double dx = x1 - x2, dy = y1 - y2;
    const double distance = std::sqrt(dx * dx + dy * dy);
    // Written as negated comparisons so that values that are not numbers also take the straight
    // line.
    if (!(distance >= 1e-6) || !(rx >= 1e-6) || !(ry >= 1e-6)) return straight();

    const double sinRot = std::sin(rotation), cosRot = std::cos(rotation);
    // The end points in the ellipse's own axes, relative to their midpoint.
    const double x1p = cosRot * dx / 2.0 + sinRot * dy / 2.0;
    const double y1p = -sinRot * dx / 2.0 + cosRot * dy / 2.0;
    // Above 1 the radii are too small to reach both end points, and both grow by the square root.
    // With radii 1 and ends 4 apart the excess is 4, so the radii become 2, just enough to span
    // the distance.
    const double excess = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
    if (excess > 1.0) {
        rx *= std::sqrt(excess);
        ry *= std::sqrt(excess);
    }
    double sa = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    const double sb = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    // After the radii have been enlarged the exact value is zero, and rounding can leave it
    // slightly negative, which the square root below could not take.
    if (sa < 0.0) sa = 0.0;
    double s = sb > 0.0 ? std::sqrt(sa / sb) : 0.0;
    // Two ellipses of these radii pass through both end points, and the sign chooses between their
    // centres. Equal flags take one, different flags the other.
    if (largeArc == sweep) s = -s;
    const double cxp = s * rx * y1p / ry, cyp = s * -ry * x1p / rx;
    const double cx = (x1 + x2) / 2.0 + cosRot * cxp - sinRot * cyp;
    const double cy = (y1 + y2) / 2.0 + sinRot * cxp + cosRot * cyp;
    // Start and end point as seen from the centre, with the radii divided out, so that the angles
    // are measured on a unit circle.
    const double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
    const double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
    const double a1 = VectorAngle(1.0, 0.0, ux, uy);
    double da = VectorAngle(ux, uy, vx, vy);
    // Brings the span to the direction the sweep flag asks for: positive with sweep, negative
    // without. A span of -90 degrees with sweep set becomes 270.
    if (!sweep && da > 0) da -= 2 * kPi;
    else if (sweep && da < 0) da += 2 * kPi;
    // A span of 0 or one that is not a number (after an infinite point) has no
    // pieces to cut; a centre or radius out of range none to place.
    if (da == 0.0 || !std::isfinite(da) || !std::isfinite(a1) || !std::isfinite(cx) || !std::isfinite(cy) ||
        !std::isfinite(rx) || !std::isfinite(ry)) {
        return straight();
    }
    // Each piece stays below a quarter turn, where a cubic follows the ellipse closely. A span of
    // 120 degrees gives 2.33, cut to 2 pieces of 60 degrees. The added 1 also keeps the count from
    // being zero in the division below.
    const int pieces = static_cast<int>(std::fabs(da) / (kPi * 0.5) + 1.0);
    const double h = da / pieces / 2.0;
    // Length of the control handles as a fraction of the radius; h is half the angle of one piece.
    // For a piece of 60 degrees it is about 0.357. The sign follows the span so that the handles
    // point along the direction of travel.
    double kappa = std::fabs(4.0 / 3.0 * (1.0 - std::cos(h)) / std::sin(h));
    if (da < 0.0) kappa = -kappa;

    // Points of the ellipse at angle a and its tangent, in document space.
    auto place = [&](double px, double py, float& ox, float& oy) {
        ox = static_cast<float>(cx + cosRot * px - sinRot * py);
        oy = static_cast<float>(cy + sinRot * px + cosRot * py);
    };
    double px = 0, py = 0, ptanx = 0, ptany = 0;
    for (int i = 0; i <= pieces; ++i) {
        const double a = a1 + da * i / pieces;
        const double ex = std::cos(a) * rx, ey = std::sin(a) * ry;
        const double tanx = -std::sin(a) * rx * kappa, tany = std::cos(a) * ry * kappa;
        // Step 0 just records the start point and its tangent; each later step joins the previous
        // point to its own with one cubic.
        if (i > 0) {
            float c1x, c1y, c2x, c2y, x, y;
            place(px + ptanx, py + ptany, c1x, c1y);
            place(ex - tanx, ey - tany, c2x, c2y);
            place(ex, ey, x, y);
            parser.CubicTo(c1x, c1y, c2x, c2y, x, y);
        }
        px = ex, py = ey, ptanx = tanx, ptany = tany;
    }
    // The end point as given, not the one computed from angles, so that rounding does not carry
    // over into relative commands that follow.
    st.cpx = static_cast<float>(x2), st.cpy = static_cast<float>(y2);
}

// Runs one complete command; `command` may change (M continues as L).
void RunCommand(SvgParser& parser, PathState& st, char& command, const float* a) {
    const bool rel = command >= 'a' && command <= 'z';
    // Added to every coordinate of the command: the current point for lower-case letters, zero for
    // upper-case ones.
    const float ox = rel ? st.cpx : 0.0f, oy = rel ? st.cpy : 0.0f;
    // The curve cases overwrite the current point before they have finished using the old one.
    const float prevX = st.cpx, prevY = st.cpy;
    switch (command) {
    case 'm': case 'M':
        st.cpx = ox + a[0], st.cpy = oy + a[1];
        parser.MoveTo(st.cpx, st.cpy);
        // Further pairs after a move are lines: "M0 0 10 0 10 10" is one move and two lines.
        command = rel ? 'l' : 'L';
        st.cpx2 = st.cpx, st.cpy2 = st.cpy;
        return;
    case 'l': case 'L':
        st.cpx = ox + a[0], st.cpy = oy + a[1];
        parser.LineTo(st.cpx, st.cpy);
        break;
    case 'h': case 'H':
        st.cpx = ox + a[0];
        parser.LineTo(st.cpx, st.cpy);
        break;
    case 'v': case 'V':
        st.cpy = oy + a[0];
        parser.LineTo(st.cpx, st.cpy);
        break;
    case 'c': case 'C':
        // The second control is kept for a following S. This case returns early because the shared
        // ending below would overwrite it.
        st.cpx2 = ox + a[2], st.cpy2 = oy + a[3];
        st.cpx = ox + a[4], st.cpy = oy + a[5];
        parser.CubicTo(ox + a[0], oy + a[1], st.cpx2, st.cpy2, st.cpx, st.cpy);
        return;
    case 's': case 'S': {
        // Mirrors the last control through the current point: with the point at (10, 0) and the
        // control at (8, 3), the new one is (12, -3). It must be read before the next line
        // replaces the old control.
        const float c1x = 2 * prevX - st.cpx2, c1y = 2 * prevY - st.cpy2;
        st.cpx2 = ox + a[0], st.cpy2 = oy + a[1];
        st.cpx = ox + a[2], st.cpy = oy + a[3];
        parser.CubicTo(c1x, c1y, st.cpx2, st.cpy2, st.cpx, st.cpy);
        return;
    }
    case 'q': case 'Q': case 't': case 'T': {
        float qx, qy;
        if (command == 'q' || command == 'Q') {
            qx = ox + a[0], qy = oy + a[1];
            st.cpx = ox + a[2], st.cpy = oy + a[3];
        } else {
            qx = 2 * prevX - st.cpx2, qy = 2 * prevY - st.cpy2;
            st.cpx = ox + a[0], st.cpy = oy + a[1];
        }
        // The quadratic as a cubic: controls two thirds of the way to its control.
        parser.CubicTo(prevX + 2.0f / 3.0f * (qx - prevX), prevY + 2.0f / 3.0f * (qy - prevY),
                       st.cpx + 2.0f / 3.0f * (qx - st.cpx), st.cpy + 2.0f / 3.0f * (qy - st.cpy), st.cpx, st.cpy);
        // Stores the quadratic's own control, not one of the cubic's, because a following T
        // mirrors this one.
        st.cpx2 = qx, st.cpy2 = qy;
        return;
    }
    case 'a': case 'A':
        ArcTo(parser, st, a, rel);
        break;
    default:
        return;
    }
    // Lines and arcs arrive here and leave no control point to mirror.
    st.cpx2 = st.cpx, st.cpy2 = st.cpy;
}

} // namespace

void SvgParser::ParsePath(const char** list) {
    // The element's own attributes first ("d" is none of theirs).
    ApplyAttributes(list);
    // The path data waits for a second pass so that the element's other attributes are in force
    // wherever "d" stands in the tag.
    for (int i = 0; list[i]; i += 2) {
        if (std::strcmp(list[i], "d") == 0) ParsePathData(list[i + 1]);
    }
    AddShape();
}

void SvgParser::ParsePathData(const char* s) {
    PathState st;
    char command = 0;
    int required = 0;
    float args[kMaxPathArguments];
    int count = 0;
    ResetPath();
    while (*s) {
        if (IsSeparator(*s)) {
            ++s;
            continue;
        }
        if (SvgIsNumberStart(*s)) {
            float value = 0.0f;
            // Without this case the flags in "a7 7 0 100 14" would be read as the single number
            // 100.
            if (required != 0 && IsArcFlag(command, count) && (*s == '0' || *s == '1')) {
                value = static_cast<float>(*s++ - '0');
            } else {
                char token[kSvgNumberTokenChars + 1];
                s = SvgReadNumberToken(s, token);
                value = SvgToFloat(SvgConvertNumberToken(token));
            }
            if (required == 0) {
                // Numbers without a command that takes them set the current point.
                args[0] = args[1];
                args[1] = value;
                if (++count >= 2) st.cpx = args[0], st.cpy = args[1], count = 2;
                continue;
            }
            if (count < kMaxPathArguments) args[count++] = value;
            if (count >= required) {
                RunCommand(*this, st, command, args);
                // Asked again because a move has turned into a line command. Resetting the count
                // lets a command repeat without its letter: "L1 2 3 4" draws two lines.
                required = ArgumentCount(command);
                count = 0;
            }
            continue;
        }
        command = *s++;
        required = ArgumentCount(command);
        // Arguments of an unfinished command are dropped when the next letter arrives.
        count = 0;
        if (command == 'M' || command == 'm') {
            // A move starts a new path, so the one under construction is handed over as open
            // first.
            if (!points.empty()) AddPath(false);
            ResetPath();
        } else if (command == 'Z' || command == 'z') {
            if (!points.empty()) {
                // Closing returns the current point to the start of the path, taken from the
                // buffer before it is cleared.
                st.cpx = points[0].x, st.cpy = points[0].y;
                st.cpx2 = st.cpx, st.cpy2 = st.cpy;
                AddPath(true);
            }
            ResetPath();
            // Commands after a close without a move continue from that start point, and the
            // segment functions add nothing to an empty buffer.
            MoveTo(st.cpx, st.cpy);
        }
    }
    // The last path has no letter after it to hand it over. After a final Z the buffer still holds
    // the one point placed there, so AddPath is also called with a lone point.
    if (!points.empty()) AddPath(false);
}
