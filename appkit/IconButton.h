#pragma once
// The maker's small square button with one line icon, drawn from paths on a 24 x 24 grid
// fitted into the button. The stroke stays 2 pixels wide at any size.
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick::appkit
{
class IconButton : public juce::Button
{
public:
    using Kind = int;
    static constexpr Kind kUpload = 0;          // arrow up out of a tray
    static constexpr Kind kDownload = 1;        // arrow down into a tray (also any unknown kind)
    static constexpr Kind kTurnLeft = 2;        // circular arrow, anticlockwise
    static constexpr Kind kTurnRight = 3;       // circular arrow, clockwise
    static constexpr Kind kGear = 4;            // filled
    static constexpr Kind kTrash = 5;           // bin
    static constexpr Kind kFloppy = 6;          // floppy disk
    static constexpr Kind kFloppyPlus = 7;      // floppy disk with a plus
    static constexpr Kind kEnterFullScreen = 8; // corners pointing out
    static constexpr Kind kLeaveFullScreen = 9; // corners pointing in

    explicit IconButton (Kind kind);
    ~IconButton() override;

    juce::Colour iconColour { 0xffc0c0c8u }; // icon, and the frame's outline at reduced alpha
    juce::Colour frameFill { 0xff1b1b1fu };
    bool framed = false;
    Kind kind;

    static void buildTrayArrow (juce::Path& p, bool up);
    static void buildGear (juce::Path& p);
    static void buildTrash (juce::Path& p);
    static void buildFloppy (juce::Path& p, bool plus);
    static void buildCorners (juce::Path& p, bool outwards);

    // The icon's shapes in grid units: what is stroked and what is filled.
    struct Icon
    {
        juce::Path stroked, filled;
    };
    static Icon iconFor (Kind kind);

    // The grid-to-button transform: the 24 x 24 grid fitted centred into the bounds less the
    // inset (0.28 of the shorter side when framed, else 0.2).
    static juce::AffineTransform gridTransform (juce::Rectangle<float> bounds, bool framed, Kind kind);

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};
} // namespace tarnwick::appkit
