// While the profile dialog is open, the line under its program box says
// when the path in the box is not an executable file, and why: the profile
// keeps the path, but the game profiles will not watch it.
#pragma once

#include <QMetaObject>
#include <QString>

namespace varkel {
class Localisation;
class TextDialog;
}  // namespace varkel

namespace varkel::app {

// The line for `path`: empty when the game profiles can watch it (an
// executable file) or the box is empty, else what is wrong with it, in the
// current language.
QString GamePathHintText(const Localisation& texts, const QString& path);

class GamePathHint {
public:
    // From now until destroyed, each time `dialog` shows a page or its
    // program box changes.
    GamePathHint(TextDialog& dialog, const Localisation& texts);
    ~GamePathHint();
    GamePathHint(const GamePathHint&) = delete;
    GamePathHint& operator=(const GamePathHint&) = delete;

private:
    void show();

    TextDialog& dialog_;
    const Localisation& texts_;
    QMetaObject::Connection pageShown_;
    QMetaObject::Connection pathChanged_;
};

}  // namespace varkel::app
