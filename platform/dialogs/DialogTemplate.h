#pragma once

#include <cstdint>
#include <span>

// Dialogs are described as data, one table per dialog, and turned into widgets by TemplateBuilder.
// Positions are in dialog units of the 8-point dialog font, so the tables read like the layouts
// they come from; controls are found again by their ids.

enum class ControlKind {
    Picture,         // a bitmap (resource) or an empty picture frame; sized to its bitmap
    Frame,           // an empty rectangle, usually a hidden placeholder for a panel
    Button,          // push button
    OwnerDrawButton, // picture button drawn by the program (latching, hover)
    Label,
    ColouredLabel, // label whose colours the owner sets
    Edit,
    TrackBar,
    DateTimePicker,
    CheckBox,
    RadioButton,
    ComboBox,
    ListBox,
    GroupBox,
    ProgressBar,
    ListView,
    TreeView,
    TabControl,
    IpAddress,
};

namespace ControlFlag {
enum : std::uint32_t {
    Hidden = 1u << 0,
    Disabled = 1u << 1,
    Password = 1u << 2,
    ReadOnly = 1u << 3,
    Multiline = 1u << 4,
    VScroll = 1u << 5,
    DefaultButton = 1u << 6,
    Vertical = 1u << 7,
};
}

struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text;
    int x, y, width, height; // dialog units
    std::uint32_t flags = 0;
    int resource = 0; // bitmap id of a picture or a picture button
    // What screen readers call the control, for the few the caption rule of TemplateBuilder gets
    // wrong or cannot reach (pictures, placeholders, inputs without a caption); null to follow
    // the rule.
    const char* accessibleName = nullptr;
};

struct DialogTemplate {
    int id;
    const char* caption;
    int width, height; // dialog units
    const char* fontFamily;
    int fontPoints;
    std::span<const ControlTemplate> controls;
};
