/*
 * Turns the command line into an Options record in a single pass from left to right. The loop
 * compares each argument with the known names, and two small lambdas fetch and check the values,
 * sharing the loop index and the error text. The first error ends the pass, and the options then
 * mean nothing. Whatever depends on several arguments, such as the default length, is settled
 * after the loop.
 */
#include "tools/render/Options.h"

#include <cmath>

namespace solvane::render
{
namespace
{
// JUCE's conversion is lenient and would read "12abc" as 12, so the characters are checked first.
// That also shuts out "nan" and "inf" as words, and isfinite rejects a text whose value is
// infinite.
bool number (const juce::String& text, double& out)
{
    const auto t = text.trim();
    if (t.isEmpty() || ! t.containsOnly ("0123456789.-+eE"))
        return false;
    out = t.getDoubleValue();
    return std::isfinite (out);
}
} // namespace

// Callers must look at error before using the options. A repeated option overwrites its earlier
// value, while settings pile up in order.
ParsedOptions parseOptions (const juce::StringArray& args)
{
    ParsedOptions parsed;
    auto& o = parsed.options;
    auto& error = parsed.error;

    for (int i = 0; i < args.size() && error.isEmpty(); ++i)
    {
        // A reference to the option itself, bound before value() moves the index, so messages
        // still name the option and not its value.
        const auto& arg = args[i];
        // Takes the following argument and moves the index past it: for "--out a.wav" at 0 and 1,
        // the loop goes on at 2. A leading dash is not looked at, which lets "--level -12" work.
        auto value = [&]() -> juce::String
        {
            if (i + 1 >= args.size())
            {
                error = arg + " needs a value";
                return {};
            }
            return args[++i];
        };
        // Both limits are allowed: "--tail 3600" passes and "--tail 3601" is an error. The result
        // counts only while error is empty.
        auto numberIn = [&] (double lo, double hi, double& out)
        {
            const auto text = value();
            double v = 0.0;
            if (error.isEmpty() && (! number (text, v) || v < lo || v > hi))
                error = arg + " wants a number from " + juce::String (lo) + " to " + juce::String (hi) + ", not '" + text + "'";
            else
                out = v;
        };

        if (arg == "-h" || arg == "--help")
            o.help = true;
        else if (arg == "--list")
            o.list = true;
        else if (arg == "--demo")
        {
            const auto file = value();
            // Replaces the whole record, so options before --demo are lost and those after it
            // adjust the demo: "--bits 16 --demo x.wav" writes 24 bits, the other order 16.
            if (error.isEmpty())
                o = demoOptions (file);
        }
        else if (arg == "--in")
            o.inputFile = value();
        else if (arg == "--out")
            o.outputFile = value();
        else if (arg == "--signal")
        {
            const auto name = value();
            if (error.isEmpty() && ! signalFromName (name, o.signal.kind))
                error = "unknown signal '" + name + "' (impulse, sine, noise, plucks)";
        }
        else if (arg == "--length")
        {
            numberIn (0.001, 3600.0, o.signal.seconds);
            // Keeps the default for the signal's kind from replacing this length after the loop.
            o.lengthGiven = true;
        }
        else if (arg == "--tail")
            numberIn (0.0, 3600.0, o.tailSeconds);
        else if (arg == "--level")
            numberIn (-120.0, 0.0, o.signal.levelDb);
        else if (arg == "--freq")
            numberIn (1.0, 20000.0, o.signal.frequency);
        else if (arg == "--rate")
            numberIn (8000.0, 384000.0, o.sampleRate);
        else if (arg == "--block")
        {
            double v = 0.0;
            numberIn (1.0, 65536.0, v);
            // Fractions are cut off, so 512.7 means 512.
            o.blockSize = (int) v;
        }
        else if (arg == "--bits")
        {
            double v = 0.0;
            numberIn (16.0, 32.0, v);
            o.bits = (int) v;
            // The range check lets through values such as 20, which are refused here. Testing
            // error first preserves an earlier message.
            if (error.isEmpty() && o.bits != 16 && o.bits != 24 && o.bits != 32)
                error = "--bits is 16, 24 or 32 (float)";
        }
        else if (arg == "--mono")
            o.mono = true;
        else if (arg == "--freeze-every")
            numberIn (0.0, 3600.0, o.freezeEvery);
        else if (arg == "--readings-every")
            numberIn (0.0, 3600.0, o.readingsEvery);
        else if (arg.containsChar ('=') && ! arg.startsWith ("-"))
        {
            // Only the first '=' splits, so the text may contain more of them: "interval=+19"
            // gives "interval" and "+19". An argument with a leading dash never gets here, so
            // "--tail=4" is not understood.
            const auto name = arg.upToFirstOccurrenceOf ("=", false, false).trim();
            const auto text = arg.fromFirstOccurrenceOf ("=", false, false);
            if (name.isEmpty())
                error = "a setting needs a name before '=': '" + arg + "'";
            else
                o.settings.emplace_back (name, text);
        }
        else
            error = "not understood: '" + arg + "' (see --help)";
    }
    // This has to wait for the end because --signal and --length may come in either order.
    // "--signal sine" alone gives 0.5 s.
    if (! o.lengthGiven)
        o.signal.seconds = defaultSeconds (o.signal.kind);
    return parsed;
}

// Four seconds of plucks and four of tail make the 8 seconds. As lengthGiven is set, a later
// --signal changes the sound but not its length.
Options demoOptions (const juce::String& outputFile)
{
    Options o;
    o.demo = true;
    o.outputFile = outputFile;
    o.signal.kind = Signal::kPlucks;
    o.signal.seconds = 4.0;
    o.lengthGiven = true;
    o.tailSeconds = 4.0;
    o.sampleRate = 48000.0;
    return o;
}

// The defaults in this text are typed by hand. When one changes in Options, SignalSpec or
// defaultSeconds, it must be changed here too.
juce::String usage()
{
    return R"(solvane_render: renders audio through the Solvane chain and prints its readings.

  solvane_render [options] [name=value ...]
  solvane_render --demo <out.wav>      a few plucks through the defaults, about 8 s

Input (one of):
  --in <file>             an audio file (WAV, AIFF, FLAC, Ogg); mono files feed both sides
  --signal <kind>         impulse | sine | noise | plucks (default plucks)
  --length <s>            length of the generated signal (impulse 0.01, sine 0.5, noise 2, plucks 4)
  --level <dBFS>          peak level of the generated signal (default -12)
  --freq <Hz>             frequency of the sine burst (default 440)
Rendering:
  --tail <s>              silence appended after the input (default 4)
  --rate <Hz>             sample rate (default: the file's, else 48000; files are resampled)
  --block <n>             block size handed to the chain (default 512)
  --mono                  one channel through the chain's mono path
  --freeze-every <s>      toggle freeze every s seconds (default never)
  --readings-every <s>    seconds between printed readings (default 1; 0: only the last)
Output:
  --out <file.wav>        output file (default solvane-render.wav)
  --bits <16|24|32>       sample format; 32 is float (default 24)
  --list                  the parameters, their ranges and defaults, then exit

Parameters are set with their ids or names and their own texts, e.g.
  interval=+19 decay=8s tone=6k mix=50 output=-3dB voiceb=+7 "B level=-12 dB" freeze=on
)";
}
} // namespace solvane::render
