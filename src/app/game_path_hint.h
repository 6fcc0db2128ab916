// While the profile dialog is open, the line under its program box says
// when the path in the box is not an executable file: the profile keeps
// the path, but the game profiles will not watch it.
#pragma once

#include <QMetaObject>
#include <QString>

namespace varkel {
class TextDialog;
}

namespace varkel::app {

// Whether the game profiles can watch `path` (an executable file).
bool IsWatchableGamePath(const QString& path);

class GamePathHint {
public:
    // From now until destroyed, each time `dialog` shows a page or its
    // program box changes; `notWatched` is the line's text.
    GamePathHint(TextDialog& dialog, QString notWatched);
    ~GamePathHint();
    GamePathHint(const GamePathHint&) = delete;
    GamePathHint& operator=(const GamePathHint&) = delete;

private:
    void show();

    TextDialog& dialog_;
    QString notWatched_;
    QMetaObject::Connection pageShown_;
    QMetaObject::Connection pathChanged_;
};

}  // namespace varkel::app
