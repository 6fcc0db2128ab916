// A skin page on an owner widget, with a recording click handler and a
// pointer state the test drives.
#pragma once

#include "support/skin_fixture.h"
#include "support/qt_app.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace varkel::test {

// MakePage writes a skin into the test's own folder and passes its name to OpenPage, which loads a
// file already there onto a fresh owner widget. Clicks on that page are appended to `clicks` in
// order, and its pointer state comes from `pointer`.
class PageTest : public ::testing::Test {
protected:
    void SetUp() override { varkel::testing::WidgetApp(); }

    std::unique_ptr<SkinPage> MakePage(const std::vector<std::string>& lines, int w = 120, int h = 60,
                                    bool withDisable = true) {
        WriteSolidSkin(folder, "page.ini", w, h, lines, withDisable);
        return OpenPage("page.ini");
    }
    std::unique_ptr<SkinPage> OpenPage(const std::string& file) {
        // A second call deletes the previous owner widget, so only the latest page still has a
        // living owner.
        owner = std::make_unique<QWidget>();
        auto page = SkinPage::CreateSkinPage(
            folder.path(), QString::fromStdString(file), owner.get(),
            [this](SkinPage&, SkinControl* c) { clicks.push_back(c ? c->name : "<none>"); }, 0, 0);
        if (page) page->setPointerState(pointer.state());
        return page;
    }

    SkinFolder folder;
    std::unique_ptr<QWidget> owner;
    FakePointer pointer;
    std::vector<std::string> clicks;
};

}  // namespace varkel::test
