/*
 * Turns the outcome of inspecting the path in the dialog's box into a text row and writes that
 * text to a control on the dialog's page. Both signals lead to the same show(), which reads the
 * box and inspects the file afresh, so no earlier result is kept.
 */
#include "app/game_path_hint.h"

#include <QFile>
#include <QLineEdit>

#include "i18n/language_rows.h"
#include "keys/text_dialog.h"
#include "platform/process/executable_file.h"
#include "skin/caption_colours.h"
#include "skin/row_text.h"

namespace varkel::app {

namespace {
constexpr char kHintLine[] = "Hint1 Caption";

// Returns -1 when there is nothing to report, so callers must test the sign before looking up a
// row. NotPlainFile and Unreadable share the general row after the switch.
int HintRow(platform::ExecutableProblem problem) {
    using platform::ExecutableProblem;
    switch (problem) {
    case ExecutableProblem::None: return -1;
    case ExecutableProblem::NotFullPath: return text::kGamePathNotFull;
    case ExecutableProblem::Missing: return text::kGamePathMissing;
    case ExecutableProblem::Folder: return text::kGamePathFolder;
    case ExecutableProblem::NotRunnable: return text::kGamePathNotRunnable;
    case ExecutableProblem::NotPlainFile:
    case ExecutableProblem::Unreadable: break;
    }
    return text::kGamePathNotWatched;
}

}  // namespace

QString GamePathHintText(const Localisation& texts, const QString& path) {
    // An empty box binds no game: nothing to say.
    if (path.isEmpty()) return {};
    const int row = HintRow(platform::InspectExecutable(QFile::encodeName(path).toStdString()).kind);
    return row < 0 ? QString() : RowText(texts, row);
}

GamePathHint::GamePathHint(TextDialog& dialog, const Localisation& texts) : dialog_(dialog), texts_(texts) {
    pageShown_ = QObject::connect(&dialog, &TextDialog::pageShown, &dialog, [this] { show(); });
    pathChanged_ = QObject::connect(&dialog.pathBox(), &QLineEdit::textChanged, &dialog, [this] { show(); });
}

// The connections' context is the dialog, not this object, so if the dialog lives longer, Qt would
// still call the lambdas with a dangling this.
GamePathHint::~GamePathHint() {
    QObject::disconnect(pageShown_);
    QObject::disconnect(pathChanged_);
}

void GamePathHint::show() {
    SkinPage* page = dialog_.page();
    // The box can change while no page exists; the next pageShown then writes the line.
    if (!page) return;
    // An empty text is written too, which clears an earlier hint.
    page->SetControlText(kHintLine, GamePathHintText(texts_, dialog_.pathBox().text()), {10, kFontBold, kWhite},
                         {.wrap = true});
    page->SetControlTextColour(kHintLine, kWhite, true);
}

}  // namespace varkel::app
