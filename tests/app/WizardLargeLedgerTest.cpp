// The wizard on a desktop of 1280 × 800 (an offscreen screen of that size)
// with a ledger of 10,000 assets whose stored figures the recomputation
// contradicts by the thousand: the summary page and the preview keep every
// button on the screen, and their pictures show it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableWidget>
#include <cstdio>
#include <optional>

#include "app/TSchedulePreview.h"
#include "bench/TBenchLedger.h"
#include "controls/TFindingsView.h"
#include "tests/app/WizardRoad.h"
#include "tools/TSampleInstallation.h"

using namespace rendo;
using test::TestInstallation;

namespace {

constexpr int kAssets = 10000;

// Every button of `window` lies within the screen's available area.
void expectButtonsOnScreen(QWidget* window, const char* what) {
    // The available geometry leaves out panels and docks, and the frame geometry includes the
    // window's decorations, so a window that fits the screen only without its title bar fails
    // here.
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window->frameGeometry()))
        << what << ": window " << window->frameGeometry().width() << "x"
        << window->frameGeometry().height();
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        // isVisibleTo(window) skips buttons that would stay hidden while the window is shown, such
        // as those on other wizard pages.
        if (!b->isVisibleTo(window)) {
            continue;
        }
        // The button's top-left corner is mapped to global coordinates so it is compared in the
        // same space as the screen rectangle.
        const QRect onScreen(b->mapToGlobal(QPoint(0, 0)), b->size());
        EXPECT_TRUE(screen.contains(onScreen)) << what << ": " << b->text().toStdString();
    }
}

class WizardLargeLedger : public test::WizardRoad {
protected:
    WizardLargeLedger() : WizardRoad(installation()) {}

    // Built once for the test program: the sample installation and the
    // large ledger under data-list number 10000.
    static const TestInstallation& installation() {
        // The statics hold the temporary folder and installation until the program exits, so the
        // slow ledger build happens once however many tests use this fixture; root is emplaced
        // before BuildSample writes into it.
        static std::optional<test::TempDir> root;
        static std::optional<TestInstallation> built;
        if (!built) {
            QElapsedTimer clock;
            clock.start();
            root.emplace();
            built = TestInstallation::BuildSample(root->path());
            TSampleInstallation(TSampleLayout{built->dataDir, built->registryFile, "", ""})
                .AddDataset(TBenchLedger::Dataset(kAssets));
            std::printf("the ledger of %d assets was built in %.1f s\n", kAssets,
                        double(clock.elapsed()) / 1000);
        }
        return *built;
    }
    static std::string largeLedgerFolder() {
        return platform::joinPath(installation().dataDir, "data/" + std::to_string(kAssets));
    }
};

TEST_F(WizardLargeLedger, TheSummaryAndThePreviewKeepEveryButtonOnA1280By800Screen) {
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // Every measurement below assumes exactly this screen, so a run at any other size stops here.
    ASSERT_EQ(screen, QSize(1280, 800)) << "run through ctest, which sets the screen";
    logOnWhenAsked("12", "tanto");
    // Only one folder is scripted, so a second opening of the data selection adds a failure.
    test::TScriptedSelection::choices = {largeLedgerFolder()};
    QString headline;
    bool previewShown = false;
    whenWizardShown([&](TForm1* form) {
        auto* next = button(form, "Button2");
        next->click();
        button(form, "btnDataSentaku")->click();
        next->click();
        form->findChild<QLineEdit*>("Edit4a")->setText(
            QString::fromStdString(m_dir.file("large.xml")));
        QElapsedTimer clock;
        clock.start();
        // This click runs the recomputation of the whole ledger before page5 shows, which is what
        // the printed time measures.
        next->click();
        std::printf("the summary page of %d assets took %.1f s\n", kAssets,
                    double(clock.elapsed()) / 1000);
        ASSERT_EQ(form->Wizard1()->ActivePage(), "page5");
        headline = form->findChild<TFindingsView*>()->Headline();
        expectButtonsOnScreen(form, "summary page");
        test::saveScreenshot(form, QStringLiteral("large-ledger-1280x800-page5"));

        // The handler is registered before the click because the preview is modal and the click
        // returns only after it is accepted.
        test::onNextModal([&](QWidget* modal) {
            auto* preview = qobject_cast<TSchedulePreview*>(modal);
            ASSERT_NE(preview, nullptr);
            previewShown = true;
            // At least half the assets must appear as rows, which is 5,000 of 10,000.
            EXPECT_GE(preview->Model()->rowCount(), kAssets / 2);
            expectButtonsOnScreen(preview, "preview");
            test::saveScreenshot(preview, QStringLiteral("large-ledger-1280x800-preview"));
            preview->accept();
        });
        button(form, "btnPreview")->click();
        // The Yes is queued before the click so the cancel question is answered and run() returns
        // kCancelled.
        m_messages.answer(platform::MsgResult::Yes);
        button(form, "btnCancel")->click();
    });
    EXPECT_EQ(run(), TForm1::kCancelled);
    EXPECT_TRUE(previewShown);
    // Thousands of findings, told as a count.
    EXPECT_TRUE(headline.contains(QRegularExpression(QStringLiteral("\\d,\\d{3} 件"))))
        << headline.toStdString();
}

}  // namespace
