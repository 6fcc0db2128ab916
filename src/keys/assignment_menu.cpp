/*
 * Builds the popup menu from the function catalogue and passes a chosen entry, with the slot it
 * was opened for, to the assign callback. bindFunctionTemplates has to run before the menu is
 * captioned or opened, since it creates the actions that entryAction finds by object name.
 * openAssignmentMenu stores the slot before the popup appears, and the triggered action reads it
 * back in onAssignmentMenuEntry.
 */
#include "keys/assignment_menu.h"

#include "i18n/language_tables.h"
#include "keys/slot_caption.h"
#include "pages/skin_menu.h"
#include "skin/row_text.h"
#include "skin/skin_page.h"

namespace varkel {

AssignmentMenu::AssignmentMenu(const Localisation& texts, std::function<bool(const FunctionEntry&, int)> assign,
                               std::function<void(int)> refreshSlotCaptions, QWidget* parent)
    : QMenu(parent), texts_(texts), assign_(std::move(assign)), refreshSlotCaptions_(std::move(refreshSlotCaptions)) {
    setObjectName(QStringLiteral("TntPopupMenuButtonConfig"));
}

AssignmentMenu::~AssignmentMenu() = default;

void AssignmentMenu::bindFunctionTemplates() {
    clear();
    // clear() does not delete the sub-menus, which are child widgets, so they are deleted here.
    // Otherwise a second bind would leave the old ones among the children that entryAction
    // searches.
    for (QMenu* menu : subMenus_) delete menu;
    subMenus_.clear();
    for (const FunctionEntry& entry : functionEntries()) {
        QMenu* container = this;
        if (!entry.parent.empty()) {
            QMenu* sub = nullptr;
            for (QMenu* existing : subMenus_)
                if (existing->objectName().toStdString() == entry.parent) sub = existing;
            if (!sub) {
                // A sub-menu opens where its first entry stands.
                sub = new QMenu(this);
                sub->setObjectName(Utf8Text(entry.parent));
                // entryAction searches actions, not menus, so the sub-menu's own action needs the
                // name too; applyLanguageCaptions sets the sub-menu caption through it.
                sub->menuAction()->setObjectName(sub->objectName());
                bool shown = false;
                for (const FunctionSubMenu& info : functionSubMenus())
                    if (info.name == entry.parent) shown = info.shown;
                sub->menuAction()->setVisible(shown);
                addMenu(sub);
                subMenus_.push_back(sub);
            }
            container = sub;
        }
        QAction* action = container->addAction(QString());
        action->setObjectName(Utf8Text(entry.name));
        action->setVisible(entry.shown);
        // Points into the catalogue's static storage, so the pointer stays valid for as long as
        // the action can fire.
        const FunctionEntry* bound = &entry;
        connect(action, &QAction::triggered, this, [this, bound] { onAssignmentMenuEntry(bound); });
    }
    applyLanguageCaptions();
}

void AssignmentMenu::applyLanguageCaptions() {
    for (const FunctionEntry& entry : functionEntries())
        if (QAction* action = entryAction(entry.name)) action->setText(Utf8Text(entryCaption(entry, texts_)));
    for (const FunctionSubMenu& info : functionSubMenus())
        if (QAction* action = entryAction(info.name)) action->setText(Utf8Text(subMenuCaption(info, texts_)));
}

QAction* AssignmentMenu::entryAction(std::string_view name) const {
    const QString wanted = Utf8Text(name);
    // findChildren descends into the sub-menus, so nested entries are found from here as well.
    // Entry and sub-menu names share this one search and must therefore differ from each other.
    for (QAction* action : findChildren<QAction*>())
        if (action->objectName() == wanted) return action;
    return nullptr;
}

void AssignmentMenu::openAssignmentMenu(int slot, SkinPage& page, const SkinControl& anchor) {
    slot_ = slot;
    // The sub-menus open as wide as the menu itself.
    const SkinRect& r = anchor.main.rect;
    for (QMenu* sub : subMenus_) pages::styleSkinMenu(*sub, r.right - r.left - 1 - 18);
    // The chosen entry runs through its action's handler.
    pages::popUpSkinMenu(*this, page, anchor.name);
}

void AssignmentMenu::onAssignmentMenuEntry(const FunctionEntry* entry) {
    if (!entry || !entry->functionTemplate || !assign_) return;
    // The slot is copied because assign_ may run a dialog; the refresh then concerns the slot that
    // was assigned even if slot_ has changed meanwhile.
    const int slot = slot_;
    if (assign_(*entry, slot) && refreshSlotCaptions_) refreshSlotCaptions_(slot);
}

}  // namespace varkel
