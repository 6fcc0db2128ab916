// The performance page: the key rollover mode, the system's key repeat delay
// and speed with their value labels, and a box to try the repeat out in.
// Every change goes into the edited profile at once; the repeat values also
// act on the system at once, without the permanent flag, so that the box
// shows them while the user chooses.
#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "profiles/profile_set.h"

class QLineEdit;
class QWidget;

namespace varkel {
class Localisation;
class SkinPage;
struct SkinControl;
}  // namespace varkel

namespace varkel::pages {

// "Repeat Delay...0.50 Sec." and "Repeat Speed...30.00 T/S.": the heading
// followed directly by the value, then the unit of the current language.
QString repeatDelayCaption(const QString& heading, int repeatDelay, const QString& unit);
QString repeatSpeedCaption(const QString& heading, int repeatSpeed, const QString& unit);

class PerformancePage {
public:
    // `applyKeyRepeat` (delay, speed) sets the system's repeat as a preview.
    PerformancePage(ProfileSet& profiles, const Localisation& texts,
                    std::function<void(int delay, int speed)> applyKeyRepeat);
    ~PerformancePage();

    // Control set-up, once after the page is built; the test box becomes a
    // child of `window`.
    void setUpPerformancePage(SkinPage& page, QWidget& window);
    void refreshPerformancePage();
    void onPerformancePageClick(const SkinControl& control);
    // The page came to the front: the test box is emptied and laid over its
    // place with the keyboard focus.
    void showPerformancePage();

    QLineEdit* repeatTestBox() const { return testBox_.get(); }

private:
    void writeValueCaptions();
    QString text(int row) const;

    ProfileSet& profiles_;
    const Localisation& texts_;
    std::function<void(int, int)> applyKeyRepeat_;
    SkinPage* page_ = nullptr;
    std::unique_ptr<QLineEdit> testBox_;
};

}  // namespace varkel::pages
