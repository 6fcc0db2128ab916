// The backlight page: the active lighting slot, its effect (through the
// effect menu), the selected palette colour and its value (cells, number
// controls and boxes, colour field and bar), the brightness and the effect
// speed. Every change goes into the edited profile at once, the page is
// redrawn from the profile, and the change is previewed on the keyboard.
#pragma once

#include <QMenu>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>

#include "profiles/profile_set.h"
#include "skin/skin_image.h"

class QWidget;

namespace varkel {
class CentredEdit;
class ColourBar;
class ColourField;
class Localisation;
class SkinPage;
struct SkinControl;
namespace device {
class ProfileSync;
}
}  // namespace varkel

namespace varkel::lighting {

class KeyboardPage;

class BacklightPage : public QObject {
    Q_OBJECT
public:
    // The overlay controls are made on `window`; `skinFolder` holds the
    // pictures exchanged for the two-colour effect.
    BacklightPage(QWidget& window, ProfileSet& profiles, device::ProfileSync& sync, const Localisation& texts,
                  KeyboardPage& keys, QString skinFolder);
    ~BacklightPage() override;

    // Sets up the controls of the page; null while the page is missing.
    void setUp(SkinPage* page);
    SkinPage* page() const { return page_; }

    // Lays the colour field, the bar and the number boxes over their places
    // and redraws the page; called when the page comes to the front.
    void placeOverlays();
    // The effect names of the current language.
    void applyCaptions();

    void refreshBacklightPage();
    void refreshColourPreview(bool withField);
    void onBacklightPageClick(SkinControl* control);
    void onEffectMenuEntry(int effect);
    // A colour picked in the field (or, `fromBar`, in the bar).
    void onColourFieldPick(bool fromBar);
    void onNumberBoxChange(int channel);

    // What closing the effect menu does to the hover states of all pages.
    void setResetAllPagesMouse(std::function<void()> reset) { resetAllPagesMouse_ = std::move(reset); }

    QMenu& effectMenu() { return *effectMenu_; }
    ColourField& colourField() { return *field_; }
    ColourBar& colourBar() { return *bar_; }
    CentredEdit& numberBox(int channel) { return *boxes_[static_cast<std::size_t>(channel)]; }

private:
    void setUpControls();
    void exchangeColourPictures(int effect);
    bool ctrlDown() const;
    void previewSettings();

    QWidget& window_;
    ProfileSet& profiles_;
    device::ProfileSync& sync_;
    const Localisation& texts_;
    KeyboardPage& keys_;
    QString skinFolder_;
    SkinPage* page_ = nullptr;
    std::unique_ptr<QMenu> effectMenu_;
    ColourField* field_;  // children of the window
    ColourBar* bar_;
    std::array<CentredEdit*, 3> boxes_{};
    std::array<bool, 5> placed_{};  // field, bar, boxes R, G, B
    bool writingNumbers_ = false;
    int pictureEffect_ = -1;
    std::function<void()> resetAllPagesMouse_;  // the effect the colour-area pictures were exchanged for
};

}  // namespace varkel::lighting
