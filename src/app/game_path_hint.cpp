/*
 * Keeps one caption line of the dialog's page in step with its path box: both signals lead to
 * show(), which inspects the file afresh and rewrites the line.
 */
#include "app/game_path_hint.h"

#include <QFile>
#include <QLineEdit>

#include "keys/text_dialog.h"
#include "platform/process/executable_file.h"
#include "skin/caption_colours.h"

namespace varkel::app {

namespace {
constexpr char kHintLine[] = "Hint1 Caption";
}  // namespace

bool IsWatchableGamePath(const QString& path) {
    return platform::InspectExecutable(QFile::encodeName(path).toStdString()).usable();
}

GamePathHint::GamePathHint(TextDialog& dialog, QString notWatched)
    : dialog_(dialog), notWatched_(std::move(notWatched)) {
    pageShown_ = QObject::connect(&dialog, &TextDialog::pageShown, &dialog, [this] { show(); });
    pathChanged_ = QObject::connect(&dialog.pathBox(), &QLineEdit::textChanged, &dialog, [this] { show(); });
}

GamePathHint::~GamePathHint() {
    // The connections' context is the dialog, which may outlive this object; left connected, the
    // lambdas would then run with a dangling `this`.
    QObject::disconnect(pageShown_);
    QObject::disconnect(pathChanged_);
}

void GamePathHint::show() {
    SkinPage* page = dialog_.page();
    // Without a page there is no line to write; the next pageShown calls show() again.
    if (!page) return;
    const QString path = dialog_.pathBox().text();
    // An empty box binds no game: nothing to say.
    const QString hint = path.isEmpty() || IsWatchableGamePath(path) ? QString() : notWatched_;
    page->SetControlText(kHintLine, hint, {10, kFontBold, kWhite}, {.wrap = true});
    page->SetControlTextColour(kHintLine, kWhite, true);
}

}  // namespace varkel::app
