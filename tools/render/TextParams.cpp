/*
 * Turns typed names and values into parameter changes and back into text through the parameters'
 * own conversions, so that what is accepted and shown agrees with them. A name is resolved by
 * find(), then set() checks the text before it touches the value, and read() gathers the outcome
 * as one record. Bypass is a parameter of its own beside the tree, so lookups, reads and listings
 * treat it apart from the tree's ids.
 */
#include "tools/render/TextParams.h"

#include "tools/render/TreeOwner.h"

namespace solvane::render
{
namespace
{
juce::String squeezed (const juce::String& s) { return s.removeCharacters (" \t").toLowerCase(); }

// The bool parameters keep their overrides private: go through the base class.
const juce::AudioProcessorParameter& base (const juce::RangedAudioParameter& p) { return p; }

juce::String textAt (const juce::RangedAudioParameter& p, float normalised)
{
    return base (p).getText (normalised, 100);
}

juce::String currentText (const juce::RangedAudioParameter& p) { return textAt (p, base (p).getValue()); }
} // namespace

// Member order counts: raw is bound to owner.tree, so it is declared after owner and destroyed
// before it.
struct TextParams::Tree
{
    TreeOwner owner;
    std::unique_ptr<juce::AudioParameterBool> bypass = params::makeBypass();
    params::Raw raw;
};

TextParams::TextParams()
    : tree (std::make_unique<Tree>())
{
    tree->raw.bind (tree->owner.tree);
}

// Defined here because unique_ptr needs the complete Tree to delete it, and the header only
// declares that type.
TextParams::~TextParams() = default;

juce::RangedAudioParameter* TextParams::find (const juce::String& name) const
{
    // Both sides of the comparison are squeezed, so "B Level" and "blevel" are equal. If two
    // parameters match, the first in kIds order wins.
    const auto wanted = squeezed (name);
    if (wanted == "bypass")
        return tree->bypass.get();
    for (const char* id : params::kIds)
    {
        auto* p = tree->owner.tree.getParameter (id);
        if (p != nullptr && (squeezed (id) == wanted || squeezed (p->getName (100)) == wanted))
            return p;
    }
    return nullptr;
}

bool TextParams::set (const juce::String& name, const juce::String& text, juce::String& error)
{
    auto* p = find (name);
    if (p == nullptr)
    {
        error = "no parameter named '" + name + "' (try --list)";
        return false;
    }
    auto& base = static_cast<juce::AudioProcessorParameter&> (*p);
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p))
    {
        // A choice's own parsing falls back to the first entry for an unknown name: refuse instead.
        const auto t = text.trim();
        int index = choice->choices.indexOf (t, true);
        // Digits without a sign are tried again with a plus, so "19" finds "+19"; "-12" must match
        // an entry as typed.
        if (index < 0 && t.containsOnly ("0123456789"))
            index = choice->choices.indexOf ("+" + t, true);
        // Reached only when neither "0" nor "+0" is an entry.
        if (index < 0 && t == "0")
            index = choice->choices.indexOf ("Off", true);
        if (index < 0)
        {
            error = "'" + text + "' is not one of " + choice->choices.joinIntoString (", ") + " for " + name;
            return false;
        }
        // The host side takes values from 0 to 1, so the index is converted first.
        base.setValueNotifyingHost (choice->convertTo0to1 ((float) index));
        return true;
    }
    if (dynamic_cast<juce::AudioParameterBool*> (p) != nullptr)
    {
        const auto t = text.trim().toLowerCase();
        if (! juce::StringArray { "on", "off", "yes", "no", "true", "false", "1", "0" }.contains (t))
        {
            error = "'" + text + "' is not on or off for " + name;
            return false;
        }
    }
    else if (! text.containsAnyOf ("0123456789"))
    {
        // One digit anywhere is enough to go on: "12 ms" passes, "fast" is refused with the value
        // unchanged.
        error = "'" + text + "' holds no number for " + name;
        return false;
    }
    base.setValueNotifyingHost (base.getValueForText (text));
    return true;
}

tarnwick::space::solvane::ChainParams TextParams::read() const
{
    auto p = tree->raw.read();
    // The raw values are bound to the tree, which does not hold bypass.
    p.bypass = tree->bypass->get();
    return p;
}

juce::String TextParams::describe() const
{
    juce::StringArray parts;
    for (const char* id : params::kIds)
    {
        auto* p = tree->owner.tree.getParameter (id);
        parts.add (juce::String (id) + "=" + currentText (*p));
    }
    parts.add ("bypass=" + currentText (*tree->bypass));
    return parts.joinIntoString (" ");
}

juce::String TextParams::list() const
{
    juce::String out;
    auto line = [&out] (const juce::RangedAudioParameter& p)
    {
        // A choice shows its entries, any other parameter its texts at the normalised ends 0 and
        // 1.
        juce::String range;
        if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&p))
            range = choice->choices.joinIntoString (" ");
        else
            range = textAt (p, 0.0f) + " to " + textAt (p, 1.0f);
        out << p.getParameterID().paddedRight (' ', 12) << p.getName (100).paddedRight (' ', 10)
            << range.paddedRight (' ', 30) << "default " << textAt (p, base (p).getDefaultValue()) << "\n";
    };
    for (const char* id : params::kIds)
        line (*tree->owner.tree.getParameter (id));
    line (*tree->bypass);
    return out;
}
} // namespace solvane::render
