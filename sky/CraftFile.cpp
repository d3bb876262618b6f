/*
 * Turns the bytes of a binary mesh and the lines of a text description into plain records, and
 * builds the rotation matrices for the parts that the description sets spinning. Text goes through
 * parseTxt, which cuts it into lines and words and hands "spin" and "channel" lines to their
 * readers; the numbers in them are read by readNumber. Bytes go through readMesh, which checks the
 * sizes before it allocates. The two paths share no state. The words are views into the caller's
 * text, which has to outlive the parse.
 */
#include "sky/CraftFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

namespace solvane::sky::craftfile
{
namespace
{
std::uint32_t readU32 (const std::uint8_t* p)
{
    // Each byte is widened before its shift, because p[3] << 24 on a promoted int could reach the
    // sign bit. The result is the little-endian value whatever the host's byte order.
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16)
           | ((std::uint32_t) p[3] << 24);
}

float readF32 (const std::uint8_t* p)
{
    const std::uint32_t bits = readU32 (p);
    float f;
    std::memcpy (&f, &bits, sizeof f);
    return f;
}

std::vector<std::string_view> wordsOf (std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    // '\r' counts as blank, so CRLF files give the same words; '\n' is absent because parseTxt has
    // already split there.
    const auto blank = [] (char c)
    { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    while (i < line.size())
    {
        while (i < line.size() && blank (line[i]))
            ++i;
        const std::size_t from = i;
        while (i < line.size() && ! blank (line[i]))
            ++i;
        if (i > from)
            words.push_back (line.substr (from, i - from));
    }
    return words;
}

float numberOr0 (std::string_view word)
{
    return readNumber (word).value_or (0.0f);
}

float finiteOr0 (float v)
{
    return std::isfinite (v) ? v : 0.0f;
}

void readChannel (Table& t, const std::vector<std::string_view>& w)
{
    // An unreadable index becomes 0 and so selects channel 0, while 2.7 truncates to channel 2.
    // The range test has to precede the cast, which is undefined for values that do not fit.
    const float index = numberOr0 (w[1]);
    if (std::isnan (index) || index < 0.0f || index >= (float) kChannels)
        return;
    const auto ch = (std::size_t) index;

    std::map<std::string_view, float> pairs;
    // The key and value pairs start at w[3]; w[2] is skipped. A repeated key keeps its last value,
    // and a final key without a value gets 0.
    for (std::size_t i = 3; i < w.size(); i += 2)
        pairs[w[i]] = i + 1 < w.size() ? finiteOr0 (numberOr0 (w[i + 1])) : 0.0f;
    const auto get = [&pairs] (std::string_view key)
    {
        const auto it = pairs.find (key);
        return it == pairs.end() ? 0.0f : it->second;
    };

    auto& a = t.a[ch];
    auto& b = t.b[ch];
    a[kAmp] = get ("amp");
    // Zero stands for "not given": "period 0" yields 10 just as a missing period does. The
    // fallbacks 10 and 3 match those in Table's constructor, which serve channels that have no
    // line.
    a[kPeriod] = get ("period") != 0.0f ? get ("period") : 10.0f;
    a[kWave] = get ("wave");
    a[kExtra] = get ("bulge") != 0.0f ? get ("bulge") : get ("lift");
    b[kGulp] = get ("gulp") != 0.0f ? get ("gulp") : 3.0f;
    b[kRadius] = get ("radius");
}

void readSpin (Table& t, const std::vector<std::string_view>& w)
{
    Spin s;
    s.file = std::string (w[1]);
    for (std::size_t i = 0; i < 3; ++i)
    {
        s.place[i] = numberOr0 (w[2 + i]);
        s.axis[i] = numberOr0 (w[5 + i]);
    }
    s.turnsPerSecond = numberOr0 (w[8]);
    t.spins.push_back (std::move (s));
}
} // namespace

Table::Table()
{
    for (auto& c : a)
        c = { { 0.0f, 10.0f, 0.0f, 0.0f } };
    for (auto& c : b)
        c = { { 3.0f, 0.0f, 0.0f, 0.0f } };
}

std::optional<float> readNumber (std::string_view word)
{
    if (! word.empty() && word.front() == '+')
        word.remove_prefix (1);
    float value = 0.0f;
    // Parsing stops at the first character that does not fit, so "12abc" gives 12. "1e50" is out
    // of range and ends as infinity, "1e-50" as 0.
    const auto [end, error] = std::from_chars (word.data(), word.data() + word.size(), value);
    if (end == word.data())
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
    {
        // Beyond float's range: a large magnitude keeps its sign as an infinity, a tiny one is 0.
        const std::string_view used (word.data(), (std::size_t) (end - word.data()));
        const std::size_t e = used.find_first_of ("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < used.size() && used[e + 1] == '-';
        if (tiny)
            return 0.0f;
        return word.front() == '-' ? -INFINITY : INFINITY;
    }
    return value;
}

std::optional<Mesh> readMesh (const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() < kHeaderBytes || std::memcmp (bytes.data(), kMagic, 7) != 0)
        return std::nullopt;

    const std::uint32_t v = readU32 (bytes.data() + 8);
    const std::uint32_t n = readU32 (bytes.data() + 12);
    // 64-bit sizes: 40 x 2^32 cannot wrap them.
    const std::uint64_t need = kHeaderBytes + 40u * (std::uint64_t) v + 4u * (std::uint64_t) n;
    // Testing the size first keeps a false count in the header from causing a huge allocation.
    // Three vertices and three indices need 16 + 120 + 12 = 148 bytes; surplus bytes are accepted.
    if ((std::uint64_t) bytes.size() < need || n % 3 != 0)
        return std::nullopt;

    Mesh mesh;
    mesh.vertexCount = v;
    mesh.indexCount = n;
    mesh.vertices.resize (v);
    mesh.indices.resize (n);
    const std::uint8_t* p = bytes.data() + kHeaderBytes;
    for (std::uint32_t i = 0; i < v; ++i, p += 40)
    {
        Vertex& out = mesh.vertices[i];
        for (int k = 0; k < 3; ++k)
        {
            out.pos[k] = readF32 (p + 4 * k);
            out.nrm[k] = readF32 (p + 12 + 4 * k);
            mesh.lo[(std::size_t) k] = std::min (mesh.lo[(std::size_t) k], out.pos[k]);
            mesh.hi[(std::size_t) k] = std::max (mesh.hi[(std::size_t) k], out.pos[k]);
        }
        out.u = readF32 (p + 24);
        out.v = readF32 (p + 28);
        // The eight bytes run on past rgb and fill kind, row and pad too, which relies on the
        // record's 40-byte layout without gaps.
        std::memcpy (out.rgb, p + 32, 8);
    }
    for (std::uint32_t i = 0; i < n; ++i, p += 4)
    {
        mesh.indices[i] = readU32 (p);
        if (mesh.indices[i] >= v)
            return std::nullopt;
    }
    return mesh;
}

Table parseTxt (std::string_view text)
{
    Table t;
    while (! text.empty())
    {
        const std::size_t end = std::min (text.find ('\n'), text.size());
        const auto words = wordsOf (text.substr (0, end));
        // The last line may lack a '\n': end is then text.size(), and the min stops the cut from
        // going one past it.
        text.remove_prefix (std::min (end + 1, text.size()));
        if (words.empty())
            continue;
        if (words[0] == "spin" && words.size() >= 9)
            readSpin (t, words);
        else if (words[0] == "channel" && words.size() >= 3)
            readChannel (t, words);
    }
    return t;
}

std::string descriptionOf (std::string_view meshName)
{
    const std::size_t dot = meshName.rfind ('.');
    // Without a dot, rfind gives npos and substr keeps the whole name; "a.b.mesh" becomes
    // "a.b.txt".
    return std::string (meshName.substr (0, dot)) + ".txt";
}

Mat3 mul (const Mat3& a, const Mat3& b)
{
    // With column vectors the product applies b first and then a, so spinTurn's mul (toAxis, turn)
    // spins the part about its own +y before tilting it.
    Mat3 out {};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
        {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += a[(std::size_t) (3 * k + r)] * b[(std::size_t) (3 * c + k)];
            out[(std::size_t) (3 * c + r)] = sum;
        }
    return out;
}

Vec3 apply (const Mat3& m, const Vec3& v)
{
    return { { m[0] * v[0] + m[3] * v[1] + m[6] * v[2],
               m[1] * v[0] + m[4] * v[1] + m[7] * v[2],
               m[2] * v[0] + m[5] * v[1] + m[8] * v[2] } };
}

Mat3 spinTurn (const Vec3& axis, float angle)
{
    const float c = std::cos (angle), s = std::sin (angle);
    const Mat3 turn { { c, 0.0f, -s, 0.0f, 1.0f, 0.0f, s, 0.0f, c } };
    if (axis[1] > 0.9999f)
        return turn;
    // The half turn about +x, which carries +y onto -y.
    constexpr Mat3 kFlip { { 1.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, -1.0f } };
    if (axis[1] < -0.9999f)
        return mul (kFlip, turn);

    // Rodrigues: the turn by acos(axis.y) about (axis.z, 0, -axis.x), normalised, carries +y
    // onto the axis. An axis without x and z has no such turn: it is taken along +y, or along
    // -y when it points down.
    const float len = std::sqrt (axis[0] * axis[0] + axis[2] * axis[2]);
    if (! (len > 1.0e-6f))
        return std::signbit (axis[1]) ? mul (kFlip, turn) : turn;
    // For the axis (1, 0, 0), kx = 0, kz = -1, ct = 0 and st = 1, so the middle column of toAxis
    // is (1, 0, 0): +y lands on +x.
    const float kx = axis[2] / len, kz = -axis[0] / len;
    const float th = std::acos (std::clamp (axis[1], -1.0f, 1.0f));
    const float ct = std::cos (th), st = std::sin (th), vt = 1.0f - ct;
    // Columns of R = cos I + sin [k]x + (1 - cos) k kT with k = (kx, 0, kz).
    const Mat3 toAxis { { ct + vt * kx * kx, st * kz, vt * kx * kz,
                          -st * kz, ct, st * kx,
                          vt * kx * kz, -st * kx, ct + vt * kz * kz } };
    return mul (toAxis, turn);
}
} // namespace solvane::sky::craftfile
