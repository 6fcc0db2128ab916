// A skin page: one skin description made into a live surface on an owner
// window. The page composes its look in a back buffer shown by one picture
// widget on the owner, tracks the mouse over its controls, draws each in the
// look of its state and calls the page's click handler on a completed click.
// It also lets the user move a borderless owner by dragging an empty spot and,
// where enabled, select controls with a rubber band.
#pragma once

#include "platform/window/display_session.h"
#include "skin/picture_cache.h"
#include "skin/skin_canvas.h"
#include "skin/skin_control.h"
#include "skin/skin_description.h"
#include "skin/skin_kinds.h"
#include "skin/state_picture.h"

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varkel {

class SkinPage;
class SkinPicture;
struct TintArea;

// Called after a completed click that the control's kind accepts; `control`
// is null once after a rubber-band selection ends.
using SkinClickHandler = std::function<void(SkinPage& page, SkinControl* control)>;

// Posted (never sent) to the owner after the page moved it, so that the
// window code can act on it, e.g. restart the key colour timer.
constexpr QEvent::Type kSkinOwnerMovedEvent = static_cast<QEvent::Type>(QEvent::User + 200);

class SkinOwnerMovedEvent : public QEvent {
public:
    SkinOwnerMovedEvent() : QEvent(kSkinOwnerMovedEvent) {}
};

// What the mouse routine reads from the devices and the windowing system
// rather than from the event. Tests replace it.
struct SkinPointerState {
    std::function<bool()> leftButtonDown;  // physical state now
    std::function<bool()> ctrlDown;
    std::function<bool(const QWidget* owner)> ownerInFront;
    // False where the windowing system does not let a program place its own
    // windows (Wayland): a drag is then handed to the system.
    std::function<bool()> canPlaceWindows;
};
// The system's state for the display session start-up decided; until
// start-up tells the skin its session, windows may be placed.
SkinPointerState SystemPointerState();
void SetSkinDisplaySession(platform::DisplaySession session);

// A colour argument of the text operations that leaves the record's colour.
constexpr PackedColour kKeepColour = 0x80000000u;

class SkinPage : public QObject {
    Q_OBJECT
public:
    // Reads `descriptionFile` from `skinFolder` and places the page's picture
    // at (left, top) of `owner`. Null when the description file is missing.
    static std::unique_ptr<SkinPage> CreateSkinPage(const QString& skinFolder, const QString& descriptionFile,
                                                 QWidget* owner, SkinClickHandler onClick, int left, int top,
                                                 const SkinPageFont& font = {});
    // DestroySkinPage: frees the picture, images and controls.
    ~SkinPage() override;

    // --- Page lifetime and display -------------------------------------
    // Gives the owner the page's size, centred in `centreIn` when that has
    // positive size, and shapes it by the mask file (pixels other than
    // `transparent` belong to the window).
    void FitOwnerToSkin(SkinRect centreIn, PackedColour transparent);
    void RedrawSkinPage();
    // While held (the calls nest), changes draw nothing: the page is drawn
    // whole once, when the last hold is released. For setting a page up,
    // where every change would otherwise draw its control at once.
    void HoldRedraws() { ++held_; }
    void ReleaseRedraws();
    // While held (the calls nest), flushes only gather the changed area: it
    // is shown in one repaint when the last hold is released. For many
    // changes at once, such as the live colours of every key in a tick.
    void HoldFlushes() { ++flushesHeld_; }
    void ReleaseFlushes();
    void FlushSkinPage(bool force);
    void SetSkinPageFont(const QString& fontName);
    void BringSkinPageToFront();
    // Clears every hover and press state.
    void ResetSkinPageMouse();
    SkinControl* FindSkinControl(std::string_view name);
    const SkinControl* FindSkinControl(std::string_view name) const;
    // The control of that name when it is of kind `Kind` (skin_kinds.h).
    template <class Kind>
    Kind* FindControl(std::string_view name) {
        return dynamic_cast<Kind*>(FindSkinControl(name));
    }

    // --- Control operations (an unknown name does nothing; getters answer false)
    void SetControlCaption(std::string_view name, const QString& text);
    // The text shown while the pointer rests on the control (icon-only
    // controls say what they do); empty removes it.
    void SetControlToolTip(std::string_view name, const QString& text);
    // The tooltip of the visible control under page point `at`; for a
    // control with none whose caption does not fit (cut off with "...", or
    // a wrapped block taller than its place), the whole caption; else empty.
    QString ToolTipAt(QPoint at) const;
    // Whether `c`'s caption is drawn cut off: one line wider than its text
    // rectangle, or a wrapped block that overflows it.
    bool CaptionCutOff(const SkinControl& c) const;
    // All four font records := `font`, then as SetControlTextStates.
    void SetControlText(std::string_view name, const QString& text, SkinFontRecord font, TextStyle style = {});
    // Normal, Over and Down fonts as given (kKeepColour keeps a colour), the
    // Disable font := Normal; then the style, and the caption.
    void SetControlTextStates(std::string_view name, const QString& text, SkinFontRecord normal, SkinFontRecord over,
                              SkinFontRecord down, TextStyle style = {});
    void SetControlTextColour(std::string_view name, PackedColour colour, bool redraw);
    void SetControlEnabled(std::string_view name, bool enabled);
    void SetControlsEnabled(std::span<const std::string_view> names, bool enabled);
    // An invisible control is not erased: its area keeps its last look.
    void SetControlVisible(std::string_view name, bool visible);
    void SetControlChecked(std::string_view name, bool checked);
    void SetControlsChecked(std::span<const std::string_view> names, bool checked);
    bool IsControlChecked(std::string_view name) const;
    // Calls the click handler with the control, changing no state.
    void FireControlClick(std::string_view name);

    // --- Control kinds (a control of another kind becomes this kind) -----
    // Negative group: independent check control; 0 or more: radio group.
    void MakeCheckControl(std::string_view name, int group);
    void MakeCheckControls(std::span<const std::string_view> names, int group);
    void MakeColourCell(std::string_view name, bool tintWhite);
    void MakeTintArea(std::string_view name, int alpha);
    void SetControlColour(std::string_view name, PackedColour colour, int alpha);
    // The same for a tint area already found: only its tint is drawn again.
    void SetTintColour(TintArea& area, PackedColour colour, int alpha);
    void MakeSpinControl(std::string_view name, int min, int max, int value, bool showNumber,
                         const QString& text = {});
    void SetSpinValue(std::string_view name, int value, const QString& text = {});
    // `extentName` names a control whose rectangle gives the lit area next to
    // the thumb (offset from the thumb and size); `thumbSide` picks the
    // down (horizontal) or right (vertical) thumb image.
    void MakeSlider(std::string_view name, std::string_view extentName, int min, int max, int value,
                    bool reversed, bool thumbSide);
    void SetSliderValue(std::string_view name, int value);
    // Pastes the control's rectangle from four image files into the page's
    // Normal, Disable, Over and Down images (the Normal file stands in for a
    // Disable file that gives no image); from (0, 0) of each file, or from the
    // control's own position when `keepPosition`.
    void ReplaceControlImages(std::string_view name, const QString& folder, const QString& normalFile,
                              const QString& overFile, const QString& downFile, const QString& disableFile,
                              bool keepPosition);
    // Control `name` paints `labelName`'s rectangle and (when `show`) its
    // caption in its own state; `labelName` becomes visible only when `show`.
    void AttachControlLabel(std::string_view name, std::string_view labelName, bool show);

    // --- Keyboard and screen readers (skin_focus.cpp) ----------------------
    // The controls a user works, in reading order (top to bottom, left to
    // right): visible, hit somewhere and saying what they are. Plain
    // pictures and texts of the page are left out.
    std::vector<SkinControl*> WorkedControls() const;
    // The texts of the page a screen reader reads among the controls.
    std::vector<SkinControl*> PageTexts() const;
    // Both, in reading order: what a screen reader lists of the page.
    std::vector<SkinControl*> ReadControls() const;
    // What a screen reader calls the control: its explicit name, its
    // caption, the caption of the label attached to it or named after it
    // ("<name> Caption"), or its tooltip. Empty when nothing names it.
    QString AccessibleName(const SkinControl& control) const;
    void SetControlAccessibleName(std::string_view name, const QString& text);
    // The control shows a text of the page; it is not worked (the caption
    // styles' `label` does the same with the look).
    void MarkControlLabel(std::string_view name);
    // The control that the keyboard works, or null.
    SkinControl* focusedControl() const;
    void SetFocusedControl(SkinControl* control);
    // Moves the focus to the next (previous) worked control; false past the
    // last (first) one, where the focus is to leave the page.
    bool MoveFocus(bool forward);
    // Does what a click on the control does: a check control toggles, a
    // radio member is checked; the click handler runs from the event queue,
    // so that menus and dialogs it opens never run inside a key event or a
    // screen reader's call. False when the control takes no click now.
    bool PressControl(SkinControl& control);
    // Steps a number control or slider by `delta`, or checks the next
    // (previous) member of a radio group; the handler runs as for a press.
    bool StepControl(SkinControl& control, int delta);
    // Sets a number control's or slider's value as a click there would.
    bool SetControlValue(SkinControl& control, int value);
    // Whether the control answers to the user: enabled, on an enabled picture.
    bool IsWorkable(const SkinControl& control) const;
    int IndexOfControl(const SkinControl& control) const;

    // --- Page flags set by the window code ---------------------------------
    bool selectionMode = false;    // a drag on an empty spot draws a rubber band
    bool selectionEnabled = false; // the rubber band acts only when set
    bool dragAllowed = true;       // a drag on an empty spot starts at all

    // --- Access ------------------------------------------------------------
    const std::vector<std::unique_ptr<SkinControl>>& controls() const { return controls_; }
    QWidget* owner() const { return owner_; }
    QWidget* picture() const;
    // Buffer pixels to a page unit: 2 where the skin gives pictures drawn
    // for twice the resolution and the window's screen has it.
    int pictureScale() const { return scale_; }
    // Reads the pictures again where the window's device pixel ratio now
    // asks for the other resolution, keeping every control's state, and
    // draws the page anew; false when the pictures are kept as they are.
    bool FollowPixelRatio();
    // The same at `scale` (1, or 2 where the skin gives the pictures for
    // it), whatever the window's ratio.
    bool SetPictureScale(int scale);
    // A page point on the screen, through the window's fit to its screen.
    QPoint PageToGlobal(QPoint pagePoint) const;
    const QImage& backBuffer() const { return backBuffer_; }
    // The page pictures, whole (null image when absent). The page keeps
    // only the parts its controls show; these put the whole together from
    // the file, for tools and checks.
    const QImage& normalImage() const { return normal_.whole(); }
    const QImage& overImage() const { return over_.whole(); }
    const QImage& downImage() const { return down_.whole(); }
    const QImage& disableImage() const { return disable_.whole(); }
    const QImage& maskImage() const { return mask_.whole(); }
    // Bytes of the page pictures' parts held now (the back buffer aside).
    qsizetype pictureBytes() const;
    const QImage& thumbImage(int index) const { return thumbs_[index]; }
    PackedColour thumbKey(int index) const { return thumbKeys_[index]; }
    const QString& maskPath() const { return maskPath_; }
    const SkinPageFont& font() const { return font_; }
    bool isDragActive() const { return dragActive_; }
    SkinControl* capturedControl() const { return captured_; }

    void setPointerState(SkinPointerState state) { pointer_ = std::move(state); }
    const SkinPointerState& pointerState() const { return pointer_; }

    // The mouse routine: (x, y) in page pixels, `down` the physical left
    // button state, `front` whether the owner is the active window.
    void MouseEvent(int x, int y, bool down, bool front);
    // The picture's mouse events: reads the button and the active window.
    // `buttonEvent` for a press or release, which the user aimed at this
    // window. Click handlers then run from the event queue.
    void PictureMouseEvent(QPoint pagePos, bool buttonEvent);
    // The pointer left the picture, or the picture was disabled: hover and
    // press looks are cleared.
    void PointerLeft();

    // Draws one control into the back buffer (not shown until a flush).
    void DrawControl(SkinControl& control);

private:
    SkinPage(QWidget* owner, SkinClickHandler onClick);

    bool Load(const QString& skinFolder, const QString& descriptionFile);
    // Reads the page's pictures at its scale into a fresh back buffer; the
    // Normal picture, or a null image when the skin gives none.
    QImage LoadPictures();
    // Control images pasted over the page's own pictures, as asked.
    struct Replacement {
        std::string name;
        QString folder, normalFile, overFile, downFile, disableFile;
        bool keepPosition = false;
    };
    void PasteControlImages(const Replacement& replacement);
    // The mask's picture at the page's scale, from `atScale` or, where the
    // skin gives no mask for twice the resolution, from the plain one.
    StatePicture maskAtScale(const std::filesystem::path& folder, const std::string& file,
                             StatePicture::RowDecoder atScale, StatePicture::Parts parts) const;
    // Where the page shows its pictures now: its visible controls.
    QRegion ShownParts() const;
    // Where the page shows `picture` now: the visible controls drawn in its
    // look.
    QRegion PartsShownFrom(const StatePicture& picture) const;
    void Redraw(SkinControl& control);  // draw, then flush without force
    // The control of that name, made of kind `Kind` where it is another.
    template <class Kind>
    Kind* MakeKind(std::string_view name);
    void SetChecked(SkinControl& control, bool checked);        // the flag and the pressed look only
    void CheckWithGroup(SkinControl& control, bool checked);    // with its radio group, drawn
    void ApplyCaption(SkinControl& control, const QString& text);

    // The control follows the mouse; its `changed` flag says whether its look did.
    bool UpdateControl(SkinControl& control, int x, int y, bool down, bool front);
    void SetCursorFor(const SkinControl* control);
    void MoveOwner();
    void StartDrag();
    QPoint PointerOnScreen() const;
    SkinRect SelectionRect() const;
    bool IsSelected(const SkinControl& control, const SkinRect& selection) const;
    void UpdateRubberBand();
    void FinishRubberBand();
    void RunQueuedClick(std::size_t controlIndex);
    void MarkDirty(const SkinRect& rect);

    void DrawAttachedLabel(const SkinControl& control);
    void QueueClick(SkinControl& control);

    // Decoded on first use; see StatePicture.
    mutable StatePicture normal_, over_, down_, disable_, mask_;
    QPointer<PictureCache> cache_;  // of the owner's window, or ownCache_
    std::unique_ptr<PictureCache> ownCache_;
    SkinClickHandler onClick_;
    std::array<QImage, 8> thumbs_;
    std::array<PackedColour, 8> thumbKeys_{};
    QPointer<QWidget> owner_;
    QPointer<SkinPicture> picture_;
    std::vector<std::unique_ptr<SkinControl>> controls_;  // in the description's order
    std::map<std::string, SkinControl*, std::less<>> byName_;  // the first control of each name
    std::vector<TintArea*> tintAreas_;  // told when something is drawn over them
    SkinControl* captured_ = nullptr;
    int focused_ = -1;  // index of the control the keyboard works
    QPoint dragStart_;  // page point with the rubber band, else screen point
    bool dragActive_ = false;
    bool deferClicks_ = false;  // set while a real mouse event runs the routine
    bool dirty_ = false;
    int held_ = 0;
    bool redrawHeld_ = false;  // a change was held back: draw all on release
    int flushesHeld_ = 0;
    bool forceFlushHeld_ = false;  // a forced flush was held back
    std::optional<QRect> dirtyRect_;
    QString maskPath_;
    std::filesystem::path folder_;
    SkinDescription description_;  // its pictures' names; the controls are made
    std::vector<Replacement> replaced_;
    int scale_ = 1;
    QImage backBuffer_;
    SkinPageFont font_;
    SkinPointerState pointer_;
    QPoint lastMouse_;  // page point of the mouse routine running now
    bool lastDown_ = false;
    bool lastFront_ = false;
    SkinCanvas canvas_{backBuffer_, {&normal_, &over_, &down_, &disable_}, mask_, thumbs_, thumbKeys_, font_};
};

// The index of the first entry of `names` equal to `name`, or -1.
int IndexOfControlName(std::span<const std::string_view> names, std::string_view name);

// Destroys a page and marks it missing.
inline void DestroySkinPage(std::unique_ptr<SkinPage>& page) { page.reset(); }

}  // namespace varkel
