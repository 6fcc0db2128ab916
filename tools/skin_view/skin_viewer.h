// A window showing one skin page as the program would, for skin authors:
// hover and press looks follow the mouse, a right click or a key changes
// the checked or disabled look of the control under the cursor, and each
// click's control name is written to an output stream.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <ostream>

#include "skin/skin_page.h"

namespace varkel::skinview {

struct ViewerOptions {
    bool showNames = false;  // caption every control with its own name
    bool selection = false;  // drag on empty space selects controls (keyboard page)
};

class SkinViewer : public QWidget {
public:
    SkinViewer(std::ostream& clicks, ViewerOptions options);
    ~SkinViewer() override;

    // Loads `descriptionPath`; false (with the reason in `error`) when the
    // description is missing.
    bool open(const QString& descriptionPath, QString& error);
    SkinPage* page() const { return page_.get(); }

    // The topmost visible control at a page point, as the mouse finds them
    // (the first in description order), or null.
    SkinControl* controlAt(QPoint pagePoint) const;
    void toggleChecked(SkinControl& control);
    void toggleEnabled(SkinControl& control);

    // Problems a skin author should know about: missing page images or thumbs.
    QStringList warnings() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SkinControl* controlUnderCursor() const;

    std::ostream& clicks_;
    ViewerOptions options_;
    std::unique_ptr<SkinPage> page_;
    // The page's picture, watched for right and middle clicks. Compared as a
    // plain object: the filter also sees events while the picture is being
    // destroyed, when it is no longer a picture.
    QPointer<QObject> watchedPicture_;
};

}  // namespace varkel::skinview
