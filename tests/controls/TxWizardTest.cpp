// The wizard page control driven through its buttons.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "controls/TxWizard.h"
#include "tests/support/WidgetTestSupport.h"

using namespace rendo;

namespace {

// Builds a shown window with a header label, a wizard holding `pages` labels and separate Back and
// Next buttons, then logs every wizard callback as one line in `events`, so each test can compare
// the exact order of callbacks with a single list.
struct TWizardForm {
    explicit TWizardForm(int pages) {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        header = new QLabel(QStringLiteral("unchanged"), window.get());
        wizard = new TxWizard(window.get());
        for (int i = 1; i <= pages; ++i) {
            auto* page = new QLabel(QStringLiteral("page %1").arg(i));
            page->setObjectName(QStringLiteral("page%1").arg(i));
            // The object name set here, such as "page2", is what ActivePage() and Pages() return
            // in the checks below.
            wizard->AddPage(page);
        }
        back = new QPushButton(window.get());
        next = new QPushButton(window.get());
        layout->addWidget(header);
        layout->addWidget(wizard);
        layout->addWidget(back);
        layout->addWidget(next);
        wizard->SetBackButton(back);
        wizard->SetNextButton(next);
        // The clicking callback can veto the move through `allow`. It logs the sender and
        // finalState as 0 or 1, and in every sequence checked below it reports 0, even for the
        // press made on the last page.
        wizard->OnNextClicking = [this](QObject* sender, bool finalState, bool& allow) {
            events.push_back(QStringLiteral("clicking %1 %2")
                                 .arg(sender == next ? "next" : "?")
                                 .arg(finalState));
            allow = allowNext;
        };
        wizard->OnNextClick = [this](QObject*, bool finalState) {
            events.push_back(QStringLiteral("click %1").arg(finalState));
        };
        wizard->OnBackClick = [this](QObject* sender) {
            events.push_back(sender == back ? QStringLiteral("back") : QStringLiteral("?"));
        };
        // The window is shown so that isVisible() reports the wizard's own hiding and showing of
        // the Back button.
        window->show();
    }
    std::unique_ptr<QWidget> window;
    TxWizard* wizard;
    QLabel* header;
    QPushButton* back;
    QPushButton* next;
    QStringList events;
    bool allowNext = true;
};

TEST(TxWizard, NextAndBackWalkThePagesWithTheirCaptionsAndEvents) {
    TWizardForm f(4);
    // Two captions for four pages: page1 gets h1, page2 gets h2, and pages 3 and 4 have none, so
    // the label keeps the last text it was given.
    f.wizard->SetHeaderCaption({QStringLiteral("h1"), QStringLiteral("h2")});  // shorter list
    // Attaching the label after the captions already writes the first page's caption, as the next
    // check shows.
    f.wizard->SetLblHeader(f.header);
    EXPECT_EQ(f.header->text(), "h1");
    EXPECT_FALSE(f.back->isVisible()) << "hidden at load time";
    EXPECT_EQ(f.next->text(), "次へ(&N) >");
    EXPECT_EQ(f.back->text(), "< 戻る(&B)");

    f.next->click();
    EXPECT_EQ(f.wizard->ActivePage(), "page2");
    EXPECT_EQ(f.header->text(), "h2");
    EXPECT_TRUE(f.back->isVisible());
    f.next->click();
    EXPECT_EQ(f.header->text(), "h2") << "a page without a line leaves the label";
    EXPECT_EQ(f.next->text(), "次へ(&N) >");
    f.next->click();
    EXPECT_EQ(f.wizard->ActivePage(), "page4");
    EXPECT_EQ(f.next->text(), "完了(&F)") << "reaching the last page";
    test::saveScreenshot(f.window.get(), QStringLiteral("controls-wizard-last-page"));
    // On page 4 the press still runs both callbacks, and click reports finalState 1, but the
    // active page stays.
    f.next->click();  // the press on the last page
    EXPECT_EQ(f.wizard->ActivePage(), "page4");
    EXPECT_EQ(f.events, (QStringList{"clicking next 0", "click 0", "clicking next 0", "click 0",
                                     "clicking next 0", "click 0", "clicking next 0", "click 1"}));

    f.events.clear();
    f.back->click();
    EXPECT_EQ(f.wizard->ActivePage(), "page3");
    EXPECT_EQ(f.next->text(), "次へ(&N) >") << "going back from the last page";
    f.back->click();
    f.back->click();
    EXPECT_EQ(f.wizard->ActivePage(), "page1");
    EXPECT_FALSE(f.back->isVisible());
    EXPECT_EQ(f.header->text(), "h1");
    // BackAction is called directly because the Back button is hidden on the first page; the page
    // stays, yet a fourth "back" event is still logged.
    f.wizard->BackAction(f.back);  // Back on the first page
    EXPECT_EQ(f.wizard->ActivePage(), "page1");
    EXPECT_EQ(f.events, (QStringList{"back", "back", "back", "back"}));
}

TEST(TxWizard, RefusedNextStaysWithoutTheClickEvent) {
    TWizardForm f(3);
    // With the veto set, the press logs only the clicking line, with no click line after it, and
    // the wizard stays on page1.
    f.allowNext = false;
    f.next->click();
    EXPECT_EQ(f.wizard->ActivePage(), "page1");
    EXPECT_EQ(f.events, QStringList{"clicking next 0"});
    EXPECT_FALSE(f.back->isVisible());
}

// With one page, the first page is also the last, so Next carries the finish caption from the
// start and every press reports finalState 1 without moving.
TEST(TxWizard, SinglePageFinishesOnEveryPress) {
    TWizardForm f(1);
    EXPECT_EQ(f.next->text(), "完了(&F)");
    f.next->click();
    f.next->click();
    EXPECT_EQ(f.events, (QStringList{"clicking next 0", "click 1", "clicking next 0", "click 1"}));
    EXPECT_FALSE(f.back->isVisible());
}

// DeletePage returns true once and false for a name that is gone; navigation then skips the
// removed page, so two presses from page1 land on page4.
TEST(TxWizard, DeletedPagesLeaveTheOthersInOrder) {
    TWizardForm f(5);
    EXPECT_TRUE(f.wizard->DeletePage(QStringLiteral("page3")));
    EXPECT_FALSE(f.wizard->DeletePage(QStringLiteral("page3")));
    EXPECT_EQ(f.wizard->Pages(), (QStringList{"page1", "page2", "page4", "page5"}));
    f.next->click();
    f.next->click();
    EXPECT_EQ(f.wizard->ActivePage(), "page4");
}

}  // namespace
