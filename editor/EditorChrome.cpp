// The header's contents and the actions through which it drives the workspace and the
// compare history.
#include "editor/SolvaneEditor.h"

#include "editor/Theme.h"

namespace solvane
{
void HeaderStandIn::setSlot (int index, juce::Component* component, int width)
{
    auto& slot = slots[(size_t) index];
    if (slot.first != component)
    {
        if (slot.first != nullptr)
            removeChildComponent (slot.first);
        if (component != nullptr)
            addAndMakeVisible (component);
        slot.first = component;
    }
    slot.second = width;
}

// The trailing slots from the right edge, 8 in, 6 apart; each inset by 2 across and 4 down.
void HeaderStandIn::resized()
{
    int right = getWidth() - 8;
    for (int i = 4; i >= 1; --i)
    {
        auto [component, width] = slots[(size_t) i];
        if (component == nullptr || ! component->isVisible())
            continue;
        right -= width;
        component->setBounds (right + 2, 4, std::max (0, width - 4), 22);
        right -= 6;
    }
}

void SolvaneEditor::wireChrome()
{
    gear.onClick = [this]
    { showSetup(); };
    gear.setTooltip ("Setup: what the face shows, the window's size");
    power.onClick = [this]
    { togglePower(); };
    power.setTooltip ("Bypass (the cloud keeps ringing underneath)");

    header.setSlot (2, &loadRun, 40 + LoadRun::loadWidth());
    header.setSlot (4, &gear, 30);
}

void SolvaneEditor::togglePower()
{
    juce::RangedAudioParameter* p = processor.bypass;
    if (p == nullptr)
        return;
    const bool was = p->getValue() >= 0.5f;
    powerHandle.begin();
    p->setValueNotifyingHost (p->convertTo0to1 (was ? 0.0f : 1.0f));
    powerHandle.end();
    const bool now = p->getValue() >= 0.5f;
    if (now != power.on)
    {
        power.on = now;
        power.repaint();
    }
}

void SolvaneEditor::showFullScreenSlot (bool)
{
    header.resized();
}

juce::Rectangle<int> SolvaneEditor::blisterArea() const
{
    return {};
}

int SolvaneEditor::registerCount() const
{
    return workspace->history.config.registers;
}

void SolvaneEditor::selectRegister (int reg)
{
    if (workspace->gestureDepth <= 0)
        workspace->history.switchTo (reg);
    pushCompareModel();
}

void SolvaneEditor::pushCompareModel() {}

void SolvaneEditor::pullChrome()
{
    const int revision = workspace->revision.load();
    if (revision != revisionSeen)
    {
        revisionSeen = revision;
        pushCompareModel();
    }
}

tarnwick::appkit::chrome::MenuLook& SolvaneEditor::menuLook()
{
    return look;
}
} // namespace solvane
