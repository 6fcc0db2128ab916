#include "keys/text_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSortFilterProxyModel>

#include <array>

#include "i18n/language_rows.h"
#include "i18n/language_tables.h"
#include "pages/overlay_controls.h"
#include "pages/text_box_limit.h"
#include "skin/caption_colours.h"
#include "skin/dialog_area.h"
#include "skin/dialog_tool_tips.h"
#include "skin/row_text.h"

namespace varkel {

namespace {


constexpr char kNamePlace[] = "Profile name";
constexpr char kPathPlace[] = "Gaming path to executeable";
constexpr char kHintCaption[] = "Hint Caption";
// The labels of the profile dialog's two boxes.
constexpr char kNameLabel[] = "Name Caption";
constexpr char kProgramLabel[] = "Program Caption";
constexpr std::array<std::string_view, 3> kOkButtons = {"OK", "Ok", "BUTTON_OK"};
constexpr std::array<std::string_view, 5> kCancelButtons = {"Cancel", "Cancle", "Exit", "BUTTON_EXIT",
                                                            "BUTTON_CANCEL"};

std::unique_ptr<QLineEdit> MakeBox(QWidget* parent, const char* objectName, int maxLength) {
    auto box = std::make_unique<QLineEdit>(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setFrame(false);
    pages::limitTextBox(*box, maxLength);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->hide();
    return box;
}

// While the "Programs" filter is chosen, only folders and executable files
// are listed.
class ProgramsOnly : public QSortFilterProxyModel {
public:
    // Starts true to match the first name filter, the one selected when the chooser opens.
    bool programsOnly = true;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (!programsOnly) return true;
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Without a file system model the row cannot be judged, so it is shown rather than hidden.
        if (!files) return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        // Folders stay listed so that the user can still walk to a program in another place.
        return info.isDir() || info.isExecutable();
    }
};

}  // namespace

QString ChooseProgramFile(QWidget* parent, const QString& initial, const Localisation& texts) {
    const QString programs = RowText(texts, text::kProgramsFilter) + QStringLiteral(" (*)");
    const QString all = RowText(texts, text::kAllFilesFilter) + QStringLiteral(" (*)");
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({programs, all});
    auto* filter = new ProgramsOnly;
    dialog.setProxyModel(filter);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [filter, all](const QString& chosen) {
        filter->programsOnly = chosen != all;
        filter->invalidate();
    });
    if (!initial.isEmpty()) {
        const QFileInfo info(initial);
        dialog.setDirectory(info.absolutePath());
        if (info.exists()) dialog.selectFile(info.absoluteFilePath());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

TextDialog::TextDialog(const QString& skinFolder, const Localisation& texts, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint),
      chooseProgramFile([&texts](QWidget* parent, const QString& initial) {
          return ChooseProgramFile(parent, initial, texts);
      }),
      skinFolder_(skinFolder),
      texts_(texts),
      mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("TFormEdit"));
    setWindowModality(Qt::ApplicationModal);
    setContextMenuPolicy(Qt::NoContextMenu);
    nameBox_ = MakeBox(this, "TntEditName", kNameBoxLength);
    pathBox_ = MakeBox(this, "TntEditExeName", kPathBoxLength);
    // Enter in a box confirms, as OK does; Tab goes on from the boxes to
    // the dialog's buttons.
    for (QLineEdit* box : {nameBox_.get(), pathBox_.get()})
        connect(box, &QLineEdit::returnPressed, this, [this] { confirm(); });
    // A changed path is checked afresh by the next OK.
    connect(pathBox_.get(), &QLineEdit::textChanged, this, [this] {
        if (!warnedPath_) return;
        warnedPath_.reset();
        showHint(hint_, false);
    });
}

TextDialog::~TextDialog() {
    // Left to the members' own order, the boxes would go before the page; here the page goes
    // first. The boxes are also children of the dialog, and deleting them now takes them off its
    // list before QDialog deletes the children that remain.
    page_.reset();
    nameBox_.reset();
    pathBox_.reset();
}

void TextDialog::onPageClick(SkinControl* control) {
    if (!control) return;
    if (control->name == "browser1") {
        // The chooser starts from the path now in the box. An empty answer means it was cancelled
        // and leaves the box alone, while a different path also clears a warning through
        // textChanged.
        const QString chosen = chooseProgramFile ? chooseProgramFile(this, pathBox_->text()) : QString();
        if (!chosen.isEmpty()) pathBox_->setText(chosen);
    } else if (IndexOfControlName(kOkButtons, control->name) >= 0) {
        confirm();
    } else if (IndexOfControlName(kCancelButtons, control->name) >= 0) {
        EndDialog(*this, DialogResult::Cancel);
    }
}

void TextDialog::showHint(const QString& text, bool warning) {
    // Kept even when there is no page to draw on, so hintWarns() follows the last call.
    hintWarns_ = warning;
    if (!page_) return;
    const PackedColour colour = warning ? kWarningRed : kWhite;
    page_->SetControlText(kHintCaption, text, {12, kFontBold, colour}, {.wrap = true});
    page_->SetControlTextColour(kHintCaption, colour, true);
}

QString TextDialog::pathWarning() const {
    // An empty path and a folder are not files either, so under ExistingFile both are warned
    // about.
    if (pathRule_ == PathRule::ExistingFile && !QFileInfo(pathBox_->text()).isFile())
        return RowText(texts_, text::kNoFileAtPath);
    return {};
}

// OK on a path to warn about shows the warning first; OK on the warning (the
// path unchanged) takes the path as it is: the user may fix it later.
void TextDialog::confirm() {
    const QString warning = pathWarning();
    // An unset warnedPath_ differs from every text, even an empty one, so the first OK on a bad
    // path always stops here. The second OK finds the same text stored and falls through to end
    // the dialog.
    if (!warning.isEmpty() && warnedPath_ != pathBox_->text()) {
        warnedPath_ = pathBox_->text();
        showHint(warning, true);
        return;
    }
    EndDialog(*this, DialogResult::Ok);
}

// The profile dialog is the one with a name box: its boxes get labels, and
// the same words as placeholders for skins that have no place for labels.
void TextDialog::labelProfileBoxes() {
    const bool profile = nameBox_->isVisibleTo(this);
    const QString name = profile ? RowText(texts_, text::kProfileNameLabel) : QString();
    const QString program = profile ? RowText(texts_, text::kGameProgramLabel) : QString();
    page_->SetControlText(kNameLabel, name, {10, kFontBold, kWhite});
    page_->SetControlText(kProgramLabel, program, {10, kFontBold, kWhite});
    nameBox_->setPlaceholderText(name);
    pathBox_->setPlaceholderText(program);
    // A screen reader calls the boxes by their labels; the one box of the
    // other dialogs by the dialog's title.
    nameBox_->setAccessibleName(name);
    pathBox_->setAccessibleName(profile ? program : accessibleName());
}

DialogResult TextDialog::runTextDialog(const QString& descriptionFile, const std::optional<QString>& name,
                              const std::optional<QString>& path, const QString& title, const QString& hint,
                              const QString& secondHint, PathRule pathRule) {
    nameBox_->hide();
    pathBox_->hide();
    page_.reset();
    hint_ = hint;
    warnedPath_.reset();
    pathRule_ = pathRule;
    SkinPageFont font;
    if (mainWindow_) font.name = mainWindow_->font().family();
    page_ = SkinPage::CreateSkinPage(
        skinFolder_, descriptionFile, this, [this](SkinPage&, SkinControl* control) { onPageClick(control); }, 0, 0,
        font);
    if (!page_) return DialogResult::Cancel;

    page_->FitOwnerToSkin(DialogCentreArea(mainWindow_), kWhite);
    page_->SetControlText("Title Caption", title, {12, kFontBold, kWhite});
    // What a screen reader calls the dialog.
    setAccessibleName(title);
    setAccessibleDescription(hint);
    SetDialogToolTips(*page_, texts_);
    showHint(hint, false);
    page_->SetControlText("Hint1 Caption", secondHint, {10, kFontBold, kWhite}, {.wrap = true});
    // Button captions centred in 10-point white bold, as on the other dialogs.
    for (std::string_view button : {"OK", "Ok", "BUTTON_OK"})
        page_->SetControlText(button, RowText(texts_, text::kOk), {10, kFontBold, kWhite}, {.align = TextAlign::Centre});
    for (std::string_view button : {"Cancel", "Cancle"})
        page_->SetControlText(button, RowText(texts_, text::kCancel), {10, kFontBold, kWhite}, {.align = TextAlign::Centre});

    nameBox_->setText(name.value_or(QString()));
    pathBox_->setText(path.value_or(QString()));
    // A box whose place the skin lacks stays hidden.
    pages::placeOverlayControl(page_.get(), kNamePlace, *nameBox_, false);
    pages::placeOverlayControl(page_.get(), kPathPlace, *pathBox_, false);
    labelProfileBoxes();
    page_->RedrawSkinPage();

    if (nameBox_->isVisibleTo(this)) {
        nameBox_->setFocus();
        nameBox_->selectAll();
    } else if (pathBox_->isVisibleTo(this)) {
        pathBox_->setFocus();
    }
    Q_EMIT pageShown(page_.get());
    const DialogResult result = DialogResultOf(exec());
    nameBox_->hide();
    pathBox_->hide();
    page_.reset();
    return result;
}

}  // namespace varkel
