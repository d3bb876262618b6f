/*
 * Shows and exports the figures of a LoadMeter. A timer repaints 15 times a second and paint reads
 * the atomics afresh, so new values need no announcement. layout works out the rectangles for both
 * drawing and clicks, which keeps each button and its hit area together. A click either clears
 * part of the meter or puts the report on the clipboard, with copiedTicks timing the changed
 * label. The meter is held by reference and must outlive the panel.
 */
#include "appkit/LoadPanel.h"

#include "appkit/BrandFonts.h"
#include "appkit/Tracked.h"
#include "appkit/WordmarkScript.h"
#include "update/FlatJson.h"

#include <cstdio>
#include <string>

namespace tarnwick::appkit
{
namespace
{
// Relaxed order is enough for display: each figure stands alone, and figures read in a row may
// come from different moments.
float at (const std::atomic<float>& a) { return a.load (std::memory_order_relaxed); }

// A formatted report line cut to the line's size, never inside a UTF-8 sequence.
juce::String line (const char* format, const juce::String& name, float mean, float worst)
{
    // The first call only measures; a negative result means a formatting error and gives an empty
    // line. The format must take one string and two floating-point values, in that order.
    const int n = std::snprintf (nullptr, 0, format, name.toRawUTF8(), (double) mean, (double) worst);
    if (n < 0)
        return {};
    // One byte more for the terminating zero that snprintf writes, which resize then drops.
    std::string full ((std::size_t) n + 1, '\0');
    std::snprintf (full.data(), full.size(), format, name.toRawUTF8(), (double) mean, (double) worst);
    full.resize ((std::size_t) n);
    const auto kept = update::detail::utf8Prefix (full, LoadPanel::kReportLine - 1);
    auto text = juce::String::fromUTF8 (kept.data(), (int) kept.size());
    // A line that was cut has lost its newline; putting it back keeps the next row on a line of
    // its own.
    if (! text.endsWithChar ('\n'))
        text << "\n";
    return text;
}
} // namespace

LoadPanel::LoadPanel (LoadMeter& m, Config c)
    : meter (m),
      config (std::move (c))
{
    // With 4 stages the height is 192 + 96 = 288. Below the 6-pixel margin the header, graph, gap,
    // five rows and overrun line end at 254, and the buttons start at 256, so a taller part in
    // layout needs a larger base here.
    setSize (340, 192 + 24 * meter.stageCount);
    startTimerHz (15);
}

juce::String LoadPanel::rowName (int row) const
{
    // Row stageCount is the total. A stage without a configured name gets an empty one, so the
    // list of names may be shorter than the meter's stage count.
    if (row == meter.stageCount)
        return config.totalLabel;
    return row < (int) config.stages.size() ? config.stages[(std::size_t) row] : juce::String();
}

LoadPanel::Layout LoadPanel::layout() const
{
    Layout l;
    const auto content = getLocalBounds().reduced (12, 6);
    auto rest = content;
    const auto take = [&rest] (int h)
    { return rest.removeFromTop (juce::jmin (h, rest.getHeight())); };
    l.header = take (24);
    l.graph = take (70);
    take (8);
    for (int i = 0; i <= meter.stageCount; ++i)
        l.rows.push_back (take (24));
    l.overruns = take (26);
    const int w = juce::jmin (content.getWidth(), 90), h = juce::jmin (content.getHeight(), 26);
    // The buttons hang from the bottom edge instead of following the rows, so extra height opens
    // up above them.
    l.reset = { content.getX(), content.getBottom() - h, w, h };
    l.copy = { content.getRight() - w, content.getBottom() - h, w, h };
    return l;
}

// The means and the history position stay, so the emptied graph goes on from the same place. The
// stores are separate: a reader in between can see some figures cleared and others not.
void LoadPanel::clearMeter()
{
    for (auto& w : meter.worst)
        w.store (0.0f, std::memory_order_relaxed);
    meter.overruns.store (0, std::memory_order_relaxed);
    for (auto& h : meter.history)
        h.store (0.0f, std::memory_order_relaxed);
}

void LoadPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto l = layout();
    if (l.reset.contains (e.getPosition()))
    {
        clearMeter();
        repaint();
    }
    else if (l.copy.contains (e.getPosition()))
    {
        juce::SystemClipboard::copyTextToClipboard (report());
        // 24 ticks at 15 Hz keep the changed label for about 1.6 seconds; another click starts the
        // count again.
        copiedTicks = 24;
        repaint();
    }
}

void LoadPanel::timerCallback()
{
    if (copiedTicks > 0)
        --copiedTicks;
    repaint();
}

juce::String LoadPanel::report() const
{
    const double rate = meter.sampleRate.load (std::memory_order_relaxed);
    juce::String r;
    r << config.product << " DSP report  |  " << juce::String (rate / 1000.0, 1) << " kHz  |  block "
      << meter.blockSize.load (std::memory_order_relaxed) << "\n";
    char head[LoadPanel::kReportLine];
    // The figure headings are 8 wide because each figure below takes 7 characters plus its percent
    // sign.
    std::snprintf (head, sizeof (head), "%-10s %8s %8s\n", "STAGE", "MEAN", "WORST");
    r << head;
    // The meter's arrays hold the total behind the last stage, at index stageCount, hence the
    // inclusive bound.
    for (int i = 0; i <= meter.stageCount; ++i)
        r << line ("%-10s %7.1f%% %7.0f%%\n", rowName (i), at (meter.mean[(std::size_t) i]), at (meter.worst[(std::size_t) i]));
    r << "OVERRUNS " << meter.overruns.load (std::memory_order_relaxed) << "\n";
    return r;
}

void LoadPanel::button (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& label) const
{
    const auto inner = r.toFloat().reduced (1.0f);
    g.setColour (config.panelHi);
    g.fillRoundedRectangle (inner, 4.0f);
    g.setColour (config.lineHi);
    g.drawRoundedRectangle (inner, 4.0f, 1.0f);
    g.setColour (config.text);
    chrome::drawTracked (g, label, r.toFloat(), brand::wordmarkFontFor (label, brand::wordmarkFont (11.0f)), 0.1f, juce::Justification::centred);
}

void LoadPanel::paint (juce::Graphics& g)
{
    const auto l = layout();
    const auto header = l.header.toFloat();
    g.setColour (config.text);
    chrome::drawTracked (g, config.title, header, brand::wordmarkFontFor (config.title, brand::wordmarkFont (13.0f)), 0.12f, juce::Justification::left);
    g.setColour (config.textDim);
    chrome::drawTracked (g, config.columns, header, brand::wordmarkFontFor (config.columns, brand::wordmarkFont (11.0f)), 0.1f, juce::Justification::right);

    // The graph: 150 % at the full height, a line at 100 %, oldest tenth on the left.
    const auto graph = l.graph.toFloat();
    g.setColour (config.well);
    g.fillRoundedRectangle (graph, 3.0f);
    g.setColour (config.lineHi);
    g.fillRect (graph.getX(), graph.getBottom() - graph.getHeight() * 2.0f / 3.0f, graph.getWidth(), 1.0f);
    const int position = meter.historyIndex.load (std::memory_order_relaxed);
    const float step = graph.getWidth() / (float) LoadMeter::kHistory;
    for (int i = 0; i < LoadMeter::kHistory; ++i)
    {
        // The slot after position is the oldest and lands at the left edge; the last i, kHistory -
        // 1, wraps round to position itself at the right edge.
        const float v = at (meter.history[(std::size_t) ((position + 1 + i) % LoadMeter::kHistory)]);
        // The negated comparison skips NaN along with values too small to see.
        if (! (v > 0.01f))
            continue;
        // 75 % fills half the height, and anything above 150 % is cut off at the top.
        const float h = juce::jmin (v / 150.0f, 1.0f) * graph.getHeight();
        g.setColour (v > 100.0f ? config.orange : config.violet.withAlpha (0.75f));
        g.fillRect (graph.getX() + (float) i * step, graph.getBottom() - h, juce::jmax (step, 1.0f), h);
    }

    for (int i = 0; i <= meter.stageCount; ++i)
    {
        const bool total = i == meter.stageCount;
        const auto nameColour = total ? config.text : config.textDim;
        // A copy that shrinks as each column is cut from it: at the initial width 316 - 92 - 52 -
        // 56 leaves 116 pixels for the bar. Worst is cut before mean because it stands outermost
        // on the right.
        auto row = l.rows[(std::size_t) i];
        const auto name = row.removeFromLeft (juce::jmin (row.getWidth(), 92));
        g.setColour (nameColour);
        chrome::drawTracked (g, rowName (i), name.toFloat(), brand::wordmarkFontFor (rowName (i), brand::wordmarkFont (11.0f)), 0.1f, juce::Justification::left);

        const float mean = at (meter.mean[(std::size_t) i]), worst = at (meter.worst[(std::size_t) i]);
        g.setFont (brand::textFont (13.0f));
        const auto worstArea = row.removeFromRight (juce::jmin (row.getWidth(), 52));
        g.setColour (worst > 100.0f ? config.orange : config.textFaint);
        g.drawText (juce::String (juce::roundToInt (worst)) + " %", worstArea, juce::Justification::centredRight, true);
        const auto meanArea = row.removeFromRight (juce::jmin (row.getWidth(), 56));
        g.setColour (mean > 50.0f ? config.orange : nameColour);
        g.drawText (juce::String (mean, 1) + " %", meanArea, juce::Justification::centredRight, true);

        const auto track = juce::Rectangle<float> ((float) row.getX() + 6.0f, (float) row.getY() + 8.0f,
                                                   (float) juce::jmax (0, row.getWidth() - 12), (float) juce::jmax (0, row.getHeight() - 16));
        g.setColour (config.line);
        g.fillRoundedRectangle (track, 2.0f);
        // Above 100 % the bar stays at full width while the number beside it goes on; zero,
        // negative and NaN give an empty bar.
        const float f = mean > 0.0f ? juce::jmin (1.0f, mean / 100.0f) : 0.0f;
        g.setColour (total ? config.violet : config.lilac.withAlpha (0.8f));
        g.fillRoundedRectangle (track.withWidth (track.getWidth() * f), 2.0f);
    }

    const int overruns = meter.overruns.load (std::memory_order_relaxed);
    g.setColour (overruns > 0 ? config.orange : config.textDim);
    g.setFont (brand::textFont (13.0f));
    g.drawText ("Overruns " + juce::String (overruns), l.overruns, juce::Justification::centredLeft, false);

    button (g, l.reset, "RESET");
    button (g, l.copy, showsCopied() ? "COPIED" : "COPY");
}
} // namespace tarnwick::appkit
