// The assignment menu of the programmable keys: the catalogue's entries in
// menu order, with the shown sub-menus (multimedia, window and editor
// commands) and the hidden entries kept so that every template has its
// entry. It pops up under the clicked slot button with items as wide as the
// button and 19 pixels high, drawn in the colours of the skin.
#pragma once

#include <QMenu>

#include <functional>
#include <string_view>
#include <vector>

#include "keys/function_catalogue.h"

namespace varkel {

class Localisation;
class SkinPage;
struct SkinControl;

class AssignmentMenu : public QMenu {
    Q_OBJECT
public:
    // `assign` (entry, slot) stores the entry's function in the slot and
    // answers whether the slot changed; `refreshSlotCaptions` (slot) then
    // redraws that slot's button.
    AssignmentMenu(const Localisation& texts, std::function<bool(const FunctionEntry&, int)> assign,
                   std::function<void(int)> refreshSlotCaptions, QWidget* parent = nullptr);
    ~AssignmentMenu() override;

    // Binds every entry to its template (the entry's action carries it).
    void bindFunctionTemplates();
    // The captions of the current language.
    void applyLanguageCaptions();
    // Remembers `slot` and pops the menu up under `anchor` of `page`;
    // returns when the menu has closed.
    void openAssignmentMenu(int slot, SkinPage& page, const SkinControl& anchor);
    // What choosing an entry does.
    void onAssignmentMenuEntry(const FunctionEntry* entry);

    int rememberedSlot() const { return slot_; }
    // The action of entry or sub-menu `name`, or null.
    QAction* entryAction(std::string_view name) const;

private:
    const Localisation& texts_;
    std::function<bool(const FunctionEntry&, int)> assign_;
    std::function<void(int)> refreshSlotCaptions_;
    std::vector<QMenu*> subMenus_;
    int slot_ = 0;
};

}  // namespace varkel
