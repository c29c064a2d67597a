/*
 * Builds a catalogue of controls at compile time. Each constant is a Control<Kind>, whose tag type
 * fixes the type of its starting value, so a spinner cannot be given a text. info() flattens it
 * into a ControlInfo, one type for all kinds, which lets kAll hold them side by side and find look
 * one up by name at run time. A new control needs two entries, its constant and its line in kAll,
 * because the uniqueness check and find see only what kAll lists.
 */
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <type_traits>

// The main window's controls, each declared once: its name, its kind and its
// state in a new window. The core, the window and the tests name controls
// only through these constants, so a misspelt name does not compile.
namespace vesk::core {

// A new kind takes a value here, a tag type below with its kind and Value, and a look at
// newWindowValue, whose default branch writes the text. A Value type other than the present four
// also needs a branch in Control::info, or the starting value is dropped without an error.
enum class ControlKind {
    Edit,     // a one-line edit
    Check,    // a check box
    Toggle,   // a button that stays down
    List,     // a list of lines with at most one selected
    Spinner,  // a number within a range
    Area,     // a text area of many lines
    Button,   // a button the core only enables and disables
};

// A control's kind as a type, with the type of its new-window value.
struct NoValue {
    // The type is empty, so two of them always compare equal. It lets Control declare newWindow
    // for lists and buttons too, which have no starting value to give.
    constexpr bool operator==(const NoValue&) const = default;
};
// The tag types hold no data and serve as template arguments: kind is carried over into
// ControlInfo, and Value decides which of its members info() fills.
struct Edit {
    static constexpr ControlKind kind = ControlKind::Edit;
    using Value = std::string_view;
};
struct Check {
    static constexpr ControlKind kind = ControlKind::Check;
    using Value = bool;
};
struct Toggle {
    static constexpr ControlKind kind = ControlKind::Toggle;
    using Value = bool;
};
struct List {
    static constexpr ControlKind kind = ControlKind::List;
    using Value = NoValue;
};
struct Spinner {
    static constexpr ControlKind kind = ControlKind::Spinner;
    using Value = int;
};
// Shares its Value type with Edit, so info() stores both in the same member and only the kind
// tells them apart.
struct Area {
    static constexpr ControlKind kind = ControlKind::Area;
    using Value = std::string_view;
};
struct Button {
    static constexpr ControlKind kind = ControlKind::Button;
    using Value = NoValue;
};

template <class Kind>
struct Control;

// Any control of the catalogue, its kind known only at run time. Made only
// from a catalogue constant.
class ControlInfo {
public:
    // A view, not a copy: it is valid as long as the characters the constant was built from, which
    // for the string literals of the catalogue means the whole program.
    constexpr std::string_view name() const { return name_; }
    constexpr ControlKind kind() const { return kind_; }
    // The spinner's range (0..0 for the other kinds).
    constexpr int minimum() const { return minimum_; }
    constexpr int maximum() const { return maximum_; }
    // The state in a new window: down or checked, an edit's text, the
    // spinner's position; a list starts empty and a button enabled.
    constexpr bool newWindowChecked() const { return checked_; }
    // Empty for kinds other than Edit and Area, since info() leaves the member at its default; in
    // the same way the position is 0 for kinds other than Spinner.
    constexpr std::string_view newWindowText() const { return text_; }
    constexpr int newWindowPosition() const { return position_; }
    // The same state as the state file writes it: "1"/"0", the text, the number.
    std::string newWindowValue() const {
        // The kind has to choose, because each object has all the value members whether or not
        // they mean anything for it. btnQCSG gives "1" from checked_, udVCTimer "5" from
        // position_, and edVCTimer "5" from text_. Lists and buttons reach the default and give an
        // empty string, as their text_ is never set.
        switch (kind_) {
            case ControlKind::Check:
            case ControlKind::Toggle:
                return checked_ ? "1" : "0";
            case ControlKind::Spinner:
                return std::to_string(position_);
            default:
                return std::string{text_};
        }
    }

    // The name alone decides, which is enough because namesAreUnique holds for the catalogue. Kind
    // and starting state are not compared.
    constexpr bool operator==(const ControlInfo& other) const { return name_ == other.name_; }

private:
    // Each Control<Kind> is a friend, since info() calls the private constructor and then sets the
    // private members itself.
    template <class Kind>
    friend struct Control;
    // The other members start from the defaults below; info() then overwrites the value the kind
    // has and both ends of the range.
    constexpr ControlInfo(std::string_view name, ControlKind kind) : name_{name}, kind_{kind} {}

    std::string_view name_;
    ControlKind kind_;
    bool checked_ = false;
    std::string_view text_;
    int position_ = 0;
    int minimum_ = 0;
    int maximum_ = 0;
};

// One control: its name, its state in a new window and, for the spinner, its
// range, in the manner of a preference {path, default}.
template <class Kind>
struct Control {
    // The struct is an aggregate, so the order of these members is the order in the catalogue's
    // braces: {"udVCTimer", 5, 1, 60} starts at 5 and ranges from 1 to 60. Moving a member changes
    // what those entries mean.
    std::string_view name;
    // The empty braces give false, an empty text or 0 when an entry names no value.
    typename Kind::Value newWindow{};
    int minimum = 0;
    int maximum = 0;

    // Static, so it takes no place in the braces and can be read from the type at compile time.
    static constexpr ControlKind kind = Kind::kind;

    constexpr ControlInfo info() const {
        ControlInfo i{name, kind};
        // The constexpr drops the branches whose type does not match. With a plain if, all three
        // assignments would have to compile for each kind, and a string_view does not convert to
        // bool.
        if constexpr (std::is_same_v<typename Kind::Value, bool>)
            i.checked_ = newWindow;
        if constexpr (std::is_same_v<typename Kind::Value, std::string_view>)
            i.text_ = newWindow;
        // The type test is exact, so a bool never lands in the position nor an int in the checked
        // state, although the language would convert either.
        if constexpr (std::is_same_v<typename Kind::Value, int>)
            i.position_ = newWindow;
        // Copied whatever the kind; an entry that gives no range leaves 0..0.
        i.minimum_ = minimum;
        i.maximum_ = maximum;
        return i;
    }
    // Not explicit, so a constant such as edMAP can be passed where a ControlInfo is wanted, while
    // its own type still tells the kind at compile time.
    constexpr operator ControlInfo() const { return info(); }
};

}  // namespace vesk::core

namespace vesk::controls {

using core::Area;
using core::Button;
using core::Check;
using core::Control;
using core::Edit;
using core::List;
using core::Spinner;
using core::Toggle;

// ---- Files page ----
inline constexpr Control<Edit> edMAP{"edMAP"};
// An Edit entry without a second value starts with an empty text.
inline constexpr Control<Edit> edBSP{"edBSP"};
inline constexpr Control<Edit> edTools{"edTools"};
inline constexpr Control<Edit> edHalfLife{"edHalfLife"};
inline constexpr Control<Edit> edCLine{"edCLine"};
// A Button entry is a name only, since its Value is NoValue.
inline constexpr Control<Button> btnMAP{"btnMAP"};
inline constexpr Control<Button> btnBSPDir{"btnBSPDir"};
inline constexpr Control<Button> btnToolsDir{"btnToolsDir"};
inline constexpr Control<Button> btnHalfLifeExe{"btnHalfLifeExe"};

// These four start down, so newWindowValue gives "1" for each. Leaving out the true would start
// them up.
inline constexpr Control<Toggle> btnQCSG{"btnQCSG", true};
inline constexpr Control<Toggle> btnQBSP2{"btnQBSP2", true};
inline constexpr Control<Toggle> btnVIS{"btnVIS", true};
inline constexpr Control<Toggle> btnQRAD{"btnQRAD", true};
// Hidden; kept down so that a compile runs the batch it writes.
inline constexpr Control<Toggle> btnRUN{"btnRUN", true};
inline constexpr Control<Button> btnCompile{"btnCompile"};
inline constexpr Control<Button> btnHalfLife{"btnHalfLife"};
inline constexpr Control<Button> btnWorldcraft{"btnWorldcraft"};
inline constexpr Control<Button> btnClose{"btnClose"};

// The value is written out for each of these three, even for btnZHLT, where false is also the
// default.
inline constexpr Control<Check> btnGenBAT{"btnGenBAT", true};
inline constexpr Control<Check> btnVC{"btnVC", true};
inline constexpr Control<Check> btnZHLT{"btnZHLT", false};

// Version control.
inline constexpr Control<Button> btnVCUpdate{"btnVCUpdate"};
inline constexpr Control<Button> btnVCRollback{"btnVCRollback"};
inline constexpr Control<Button> btnVCDelete{"btnVCDelete"};
inline constexpr Control<List> listFile{"listFile"};
inline constexpr Control<Toggle> btnVCAuto{"btnVCAuto", true};
// The minutes between automatic updates, and the spinner's own edit that
// shows them.
inline constexpr Control<Spinner> udVCTimer{"udVCTimer", 5, 1, 60};
// The starting value stands twice, as the number 5 in udVCTimer and as this text. Nothing here
// ties the two together, so change both, or a new window shows a number the spinner does not have.
inline constexpr Control<Edit> edVCTimer{"edVCTimer", "5"};
inline constexpr Control<Check> btnVCOverwrite{"btnVCOverwrite", false};
inline constexpr Control<Button> btnVCRefresh{"btnVCRefresh"};
inline constexpr Control<Button> btnVCClear{"btnVCClear"};

// Stored settings.
inline constexpr Control<List> listSettings{"listSettings"};
inline constexpr Control<Button> btnStore{"btnStore"};
inline constexpr Control<Button> btnRetrieve{"btnRetrieve"};
inline constexpr Control<Button> btnSetDel{"btnSetDel"};

// ---- CSG options ----
inline constexpr Control<Check> btnGlview{"btnGlview"};
// Checks without a second value start unchecked, which newWindowValue writes as "0".
inline constexpr Control<Check> btnNowadtex{"btnNowadtex"};
inline constexpr Control<Check> btnOnlyents{"btnOnlyents"};
inline constexpr Control<Check> btnQCSGV{"btnQCSGV"};
inline constexpr Control<Check> btnQCSGNoclip{"btnQCSGNoclip"};
inline constexpr Control<Check> btnQCSGSkyclip{"btnQCSGSkyclip"};
inline constexpr Control<Check> btnQCSGChart{"btnQCSGChart"};
inline constexpr Control<Check> btnQCSGEstimate{"btnQCSGEstimate"};
inline constexpr Control<Check> btnQCSGNoestimate{"btnQCSGNoestimate"};
inline constexpr Control<Check> btnQCSGVerbose{"btnQCSGVerbose"};
inline constexpr Control<Check> btnQCSGLow{"btnQCSGLow"};
inline constexpr Control<Check> btnQCSGHigh{"btnQCSGHigh"};
inline constexpr Control<Check> btnQCSGNolog{"btnQCSGNolog"};
inline constexpr Control<Check> btnQCSGWadinclude{"btnQCSGWadinclude"};
// An Edit and not a Spinner, so the catalogue keeps a text for it and no range.
inline constexpr Control<Edit> edQCSGThreads{"edQCSGThreads"};
inline constexpr Control<Edit> edQCSGTexdata{"edQCSGTexdata"};
inline constexpr Control<List> listWAD{"listWAD"};
inline constexpr Control<Button> btnWADAdd{"btnWADAdd"};
inline constexpr Control<Button> btnWADDel{"btnWADDel"};

// ---- BSP options ----
inline constexpr Control<Check> btnLeakonly{"btnLeakonly"};
inline constexpr Control<Check> btnNotjunc{"btnNotjunc"};
inline constexpr Control<Check> btnQBSPV{"btnQBSPV"};
inline constexpr Control<Check> btnQBSPWatervis{"btnQBSPWatervis"};
// btnQCSGChart, btnQBSPChart, btnQVISChart and btnQRADChart are four separate controls, each with
// its own state. The part in the middle keeps their names apart, as namesAreUnique demands.
inline constexpr Control<Check> btnQBSPChart{"btnQBSPChart"};
inline constexpr Control<Check> btnQBSPEstimate{"btnQBSPEstimate"};
inline constexpr Control<Check> btnQBSPNoestimate{"btnQBSPNoestimate"};
inline constexpr Control<Check> btnQBSPVerbose{"btnQBSPVerbose"};
inline constexpr Control<Check> btnQBSPLow{"btnQBSPLow"};
inline constexpr Control<Check> btnQBSPHigh{"btnQBSPHigh"};
inline constexpr Control<Check> btnQBSPNolog{"btnQBSPNolog"};
inline constexpr Control<Edit> edQBSPThreads{"edQBSPThreads"};
inline constexpr Control<Edit> edSubdivide{"edSubdivide"};
inline constexpr Control<Edit> edQBSPTexdata{"edQBSPTexdata"};
inline constexpr Control<Edit> edQBSPMaxnodesize{"edQBSPMaxnodesize"};

// ---- VIS options ----
inline constexpr Control<Check> btnFast{"btnFast"};
inline constexpr Control<Check> btnVISV{"btnVISV"};
inline constexpr Control<Check> btnQVISChart{"btnQVISChart"};
inline constexpr Control<Check> btnQVISEstimate{"btnQVISEstimate"};
inline constexpr Control<Check> btnQVISNoestimate{"btnQVISNoestimate"};
inline constexpr Control<Check> btnQVISVerbose{"btnQVISVerbose"};
inline constexpr Control<Check> btnQVISLow{"btnQVISLow"};
inline constexpr Control<Check> btnQVISHigh{"btnQVISHigh"};
inline constexpr Control<Check> btnQVISNolog{"btnQVISNolog"};
// The middle part of the names is not uniform: this one and btnVISV have VIS where their
// neighbours have QVIS. A name put together from a common pattern may therefore miss; use the
// constant.
inline constexpr Control<Edit> edVISThreads{"edVISThreads"};
inline constexpr Control<Edit> edQVISTexdata{"edQVISTexdata"};

// ---- RAD options and the .RAD file editor ----
inline constexpr Control<Check> btnDump{"btnDump"};
inline constexpr Control<Check> btnExtra{"btnExtra"};
inline constexpr Control<Check> btnInc{"btnInc"};
inline constexpr Control<Check> btnNotexscale{"btnNotexscale"};
inline constexpr Control<Check> btnTerse{"btnTerse"};
inline constexpr Control<Check> btnQRADV{"btnQRADV"};
inline constexpr Control<Edit> edQRADThreads{"edQRADThreads"};
inline constexpr Control<Edit> edBounce{"edBounce"};
inline constexpr Control<Edit> edChop{"edChop"};
inline constexpr Control<Edit> edCoring{"edCoring"};
inline constexpr Control<Edit> edGamma{"edGamma"};
inline constexpr Control<Edit> edScale{"edScale"};
inline constexpr Control<Edit> edSky{"edSky"};
inline constexpr Control<Edit> edSmooth{"edSmooth"};
inline constexpr Control<Edit> edMaxlight{"edMaxlight"};
inline constexpr Control<Edit> edRed{"edRed"};
inline constexpr Control<Edit> edGreen{"edGreen"};
inline constexpr Control<Edit> edBlue{"edBlue"};
inline constexpr Control<Edit> edLights{"edLights"};
// Differs from edLights only in its prefix, which is enough: names are compared whole, so the two
// are distinct entries.
inline constexpr Control<Button> btnLights{"btnLights"};
inline constexpr Control<Check> btnQRADChart{"btnQRADChart"};
inline constexpr Control<Check> btnQRADEstimate{"btnQRADEstimate"};
inline constexpr Control<Check> btnQRADNoestimate{"btnQRADNoestimate"};
inline constexpr Control<Check> btnQRADVerbose{"btnQRADVerbose"};
inline constexpr Control<Check> btnQRADLow{"btnQRADLow"};
inline constexpr Control<Check> btnQRADHigh{"btnQRADHigh"};
inline constexpr Control<Check> btnQRADNolog{"btnQRADNolog"};
inline constexpr Control<Edit> edQRADTexdata{"edQRADTexdata"};
inline constexpr Control<Edit> edQRADMaxchop{"edQRADMaxchop"};
inline constexpr Control<Edit> edQRADFade{"edQRADFade"};
inline constexpr Control<Edit> edQRADFalloff{"edQRADFalloff"};
inline constexpr Control<Edit> edQRADDlight{"edQRADDlight"};
// As an Area it starts with an empty text, just as an Edit does.
inline constexpr Control<Area> memoRAD{"memoRAD"};
inline constexpr Control<Button> btnRADOpen{"btnRADOpen"};
inline constexpr Control<Button> btnRADSave{"btnRADSave"};
inline constexpr Control<Button> btnRADCut{"btnRADCut"};
inline constexpr Control<Button> btnRADCopy{"btnRADCopy"};
inline constexpr Control<Button> btnRADPaste{"btnRADPaste"};

// ---- the batch file editor ----
inline constexpr Control<Area> memoBAT{"memoBAT"};
inline constexpr Control<Button> btnBATOpen{"btnBATOpen"};
// The kind comes from the template argument and never from the name, so a name without the usual
// prefix works like the others.
inline constexpr Control<Button> SpeedButton12{"SpeedButton12"};
inline constexpr Control<Button> btnCut{"btnCut"};
inline constexpr Control<Button> btnCopy{"btnCopy"};
inline constexpr Control<Button> SpeedButton10{"SpeedButton10"};

// Every control above, for loops and checks.
inline constexpr std::array kAll = {
    edMAP.info(),
    edBSP.info(),
    edTools.info(),
    edHalfLife.info(),
    edCLine.info(),
    btnMAP.info(),
    btnBSPDir.info(),
    btnToolsDir.info(),
    btnHalfLifeExe.info(),
    btnQCSG.info(),
    btnQBSP2.info(),
    btnVIS.info(),
    btnQRAD.info(),
    btnRUN.info(),
    btnCompile.info(),
    btnHalfLife.info(),
    btnWorldcraft.info(),
    btnClose.info(),
    btnGenBAT.info(),
    btnVC.info(),
    btnZHLT.info(),
    btnVCUpdate.info(),
    btnVCRollback.info(),
    btnVCDelete.info(),
    listFile.info(),
    btnVCAuto.info(),
    udVCTimer.info(),
    edVCTimer.info(),
    btnVCOverwrite.info(),
    btnVCRefresh.info(),
    btnVCClear.info(),
    listSettings.info(),
    btnStore.info(),
    btnRetrieve.info(),
    btnSetDel.info(),
    btnGlview.info(),
    btnNowadtex.info(),
    btnOnlyents.info(),
    btnQCSGV.info(),
    btnQCSGNoclip.info(),
    btnQCSGSkyclip.info(),
    btnQCSGChart.info(),
    btnQCSGEstimate.info(),
    btnQCSGNoestimate.info(),
    btnQCSGVerbose.info(),
    btnQCSGLow.info(),
    btnQCSGHigh.info(),
    btnQCSGNolog.info(),
    btnQCSGWadinclude.info(),
    edQCSGThreads.info(),
    edQCSGTexdata.info(),
    listWAD.info(),
    btnWADAdd.info(),
    btnWADDel.info(),
    btnLeakonly.info(),
    btnNotjunc.info(),
    btnQBSPV.info(),
    btnQBSPWatervis.info(),
    btnQBSPChart.info(),
    btnQBSPEstimate.info(),
    btnQBSPNoestimate.info(),
    btnQBSPVerbose.info(),
    btnQBSPLow.info(),
    btnQBSPHigh.info(),
    btnQBSPNolog.info(),
    edQBSPThreads.info(),
    edSubdivide.info(),
    edQBSPTexdata.info(),
    edQBSPMaxnodesize.info(),
    btnFast.info(),
    btnVISV.info(),
    btnQVISChart.info(),
    btnQVISEstimate.info(),
    btnQVISNoestimate.info(),
    btnQVISVerbose.info(),
    btnQVISLow.info(),
    btnQVISHigh.info(),
    btnQVISNolog.info(),
    edVISThreads.info(),
    edQVISTexdata.info(),
    btnDump.info(),
    btnExtra.info(),
    btnInc.info(),
    btnNotexscale.info(),
    btnTerse.info(),
    btnQRADV.info(),
    edQRADThreads.info(),
    edBounce.info(),
    edChop.info(),
    edCoring.info(),
    edGamma.info(),
    edScale.info(),
    edSky.info(),
    edSmooth.info(),
    edMaxlight.info(),
    edRed.info(),
    edGreen.info(),
    edBlue.info(),
    edLights.info(),
    btnLights.info(),
    btnQRADChart.info(),
    btnQRADEstimate.info(),
    btnQRADNoestimate.info(),
    btnQRADVerbose.info(),
    btnQRADLow.info(),
    btnQRADHigh.info(),
    btnQRADNolog.info(),
    edQRADTexdata.info(),
    edQRADMaxchop.info(),
    edQRADFade.info(),
    edQRADFalloff.info(),
    edQRADDlight.info(),
    memoRAD.info(),
    btnRADOpen.info(),
    btnRADSave.info(),
    btnRADCut.info(),
    btnRADCopy.info(),
    btnRADPaste.info(),
    memoBAT.info(),
    btnBATOpen.info(),
    SpeedButton12.info(),
    btnCut.info(),
    btnCopy.info(),
    SpeedButton10.info(),
};

// Compares each pair once by starting j behind i: entry 0 is held against 1 and up, entry 1
// against 2 and up. The work grows with the square of the list, but the assertion below has it
// done at compile time.
constexpr bool namesAreUnique() {
    for (std::size_t i = 0; i < kAll.size(); ++i)
        for (std::size_t j = i + 1; j < kAll.size(); ++j)
            if (kAll[i].name() == kAll[j].name())
                return false;
    return true;
}
// Stops the build on a repeated name. Both find and the equality of ControlInfo rest on this: of
// two entries with one name, find would only ever reach the first.
static_assert(namesAreUnique(), "two controls of one name");

// The catalogue entry of that name, or nullptr.
constexpr const core::ControlInfo* find(std::string_view name) {
    // Names are compared exactly, case included, so "edmap" finds nothing, and neither does an
    // empty name. The result points into kAll, which lives as long as the program, so the caller
    // may keep the pointer and must not free it.
    for (const auto& c : kAll)
        if (c.name() == name)
            return &c;
    return nullptr;
}

}  // namespace vesk::controls
