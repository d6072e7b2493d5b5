// The AVI reader and the animated progress window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>
#include <stdexcept>

#include "controls/TAviAnimation.h"
#include "controls/TxAnimeProgressDialog.h"
#include "tests/support/TempDir.h"
#include "tests/support/WidgetTestSupport.h"
#include "tools/TAviWriter.h"

using namespace rendo;
using tools::TAviWriter;

namespace {

// Tests TAviAnimation, which reads an AVI into a list of images with a frame interval. Its inputs
// are files written by TAviWriter, the shipped progress.avi, and damaged byte arrays; every
// failure leaves an empty animation and a reason rather than throwing. The same file tests
// TxAnimeProgressDialog, the window that plays such an animation while work runs. ShowProgress
// disables the owner and creates Handle(), and CloseProgress clears Handle() and re-enables the
// owner only when ShowProgress disabled it. With an OnShow handler, ShowProgress becomes a modal
// call that runs the work and closes the window when the work returns or throws.
const QString kShippedAvi = QStringLiteral(RENDO_BIN_DIR "/progress.avi");

// Frames with runs, literal stretches and odd widths, so that both encodings
// meet every case of their rows.
TAviWriter sampleWriter(int width, int height, int frames) {
    // 50000 is the frame time in microseconds, which the reader reports as 50 ms. The palette has
    // five colours, matching the "% 5" that produces the pixel indices.
    TAviWriter writer(width, height, 50000,
                      {{255, 255, 255}, {255, 0, 0}, {0, 128, 0}, {0, 0, 255}, {9, 9, 9}});
    for (int k = 0; k < frames; ++k) {
        // Each frame holds one palette index per pixel, row by row, with the top row first.
        std::vector<std::uint8_t> pixels(std::size_t(width * height));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // The left third of each row repeats one index, giving runs, and the rest changes
                // at every pixel, giving literal stretches. For example, at (0,0) in frame 1, x <
                // 13 / 3 = 4, so the index is (0 + 1) % 5 = 1, which is red.
                pixels[std::size_t(y * width + x)] =
                    std::uint8_t(x < width / 3 ? (y + k) % 5 : (x * 7 + y * 3 + k) % 5);
            }
        }
        writer.AddFrame(pixels);
    }
    return writer;
}

QByteArray bytesOf(const std::vector<std::uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

TEST(AviAnimation, UncompressedAndRle8FramesReadBackToTheSamePictures) {
    // Odd sizes (13 x 7) make rows whose width is not a multiple of 2 or 4, which exercises row
    // padding and odd-length rows.
    const TAviWriter writer = sampleWriter(13, 7, 3);
    const TAviAnimation plain =
        TAviAnimation::FromBytes(bytesOf(writer.Bytes(TAviWriter::Encoding::Uncompressed)));
    const TAviAnimation rle =
        TAviAnimation::FromBytes(bytesOf(writer.Bytes(TAviWriter::Encoding::Rle8)));
    ASSERT_TRUE(plain.Error().isEmpty()) << plain.Error().toStdString();
    ASSERT_TRUE(rle.Error().isEmpty()) << rle.Error().toStdString();
    ASSERT_EQ(plain.Frames().size(), 3);
    ASSERT_EQ(rle.Frames().size(), 3);
    EXPECT_EQ(plain.FrameIntervalMs(), 50);
    for (int k = 0; k < 3; ++k) {
        // Both encodings must decode to identical images, frame by frame.
        EXPECT_EQ(plain.Frames()[k], rle.Frames()[k]) << "frame " << k;
    }
    // Top row first, colours from the palette: pixel (0,0) of frame 1 is index 1.
    EXPECT_EQ(plain.Frames()[1].pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(plain.Frames()[0].pixel(5, 1), qRgb(0, 0, 255)) << "(35 + 3) % 5 = 3 → index 3";
}

TEST(AviAnimation, TheShippedAnimationLoops) {
    const TAviAnimation shipped = TAviAnimation::Load(kShippedAvi);
    ASSERT_TRUE(shipped.Error().isEmpty()) << shipped.Error().toStdString();
    // The shipped file is expected to hold 12 frames of 32 x 32.
    EXPECT_EQ(shipped.Frames().size(), 12);
    EXPECT_EQ(shipped.Frames().front().size(), QSize(32, 32));
    EXPECT_NE(shipped.Frames()[0], shipped.Frames()[1]) << "the head moves";
}

// An 80 KB file whose header says 4096 x 4096 and whose stream holds 10,000
// empty frames (each repeats the one before): 640 GiB of pictures if taken
// at its word.
QByteArray manyHugeFrames() {
    const QByteArray small = bytesOf(sampleWriter(8, 8, 1).Bytes(TAviWriter::Encoding::Rle8));
    // The cut drops everything from the movi list onward; the minus 8 also removes that list's
    // "LIST" id and size.
    QByteArray bytes = small.left(small.indexOf("movi") - 8);
    const qsizetype strf = bytes.indexOf("strf");
    // strf + 8 skips the chunk id and size. Past that, offset 4 is the bitmap header's width and
    // offset 8 its height, each written little-endian.
    for (const qsizetype field : {strf + 8 + 4, strf + 8 + 8}) {
        bytes[field] = 0;
        bytes[field + 1] = 0x10;  // 4096
        bytes[field + 2] = 0;
        bytes[field + 3] = 0;
    }
    // Builds a four-byte little-endian value, the byte order RIFF sizes use.
    auto le32 = [](std::uint32_t v) {
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i) {
            b[i] = char((v >> (8 * i)) & 0xFF);
        }
        return b;
    };
    QByteArray movi = "movi";
    for (int k = 0; k < 10000; ++k) {
        // Each "00dc" chunk has size 0, so it carries no frame data.
        movi += "00dc" + le32(0);
    }
    // The outer RIFF size at offset 4 is rewritten to the new length minus its own 8-byte header.
    // That way only the frame size and the frame count are out of bounds.
    bytes += "LIST" + le32(std::uint32_t(movi.size())) + movi;
    bytes.replace(4, 4, le32(std::uint32_t(bytes.size() - 8)));
    return bytes;
}

TEST(AviAnimation, DamagedFilesGiveNoAnimationAndAReason) {
    const QByteArray good = bytesOf(sampleWriter(8, 8, 2).Bytes(TAviWriter::Encoding::Rle8));
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    QByteArray hugeChunk = good;
    // Offsets 12 to 15 hold the "LIST" id after the 12-byte RIFF header, so 16 and 17 are the low
    // bytes of that list's size.
    hugeChunk[16] = char(0xFF);  // the size of the first list
    hugeChunk[17] = char(0xFF);
    QByteArray wrongMagic = good;
    wrongMagic[0] = 'X';
    QByteArray hugeFrame = good;
    const qsizetype strf = good.indexOf("strf");
    // Setting the second byte of the width to 0x7F makes the width far larger than the reader
    // accepts.
    hugeFrame[strf + 8 + 4 + 1] = char(0x7F);  // width 32512
    QByteArray mostNegativeHeight = good;
    for (int i = 0; i < 4; ++i) {
        // The bytes 00 00 00 80 read as 0x80000000, the most negative 32-bit int, whose negation
        // does not fit in an int.
        mostNegativeHeight[strf + 8 + 8 + i] = i == 3 ? char(0x80) : char(0);  // -2^31
    }
    const std::vector<Case> cases{
        {"empty", QByteArray()},
        {"not RIFF", wrongMagic},
        {"truncated in the header", good.left(40)},
        {"truncated in the frames", good.left(good.size() - 30)},
        {"chunk larger than the file", hugeChunk},
        {"frame size out of range", hugeFrame},
        {"a height of -2^31", mostNegativeHeight},
        {"10,000 empty frames of 4096 x 4096", manyHugeFrames()},
        {"random bytes", QByteArray(3000, '\x5A')},
    };
    // Every case must give an empty animation and a non-empty reason, never frames.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TAviAnimation a = TAviAnimation::FromBytes(c.bytes);
        EXPECT_TRUE(a.IsEmpty());
        EXPECT_FALSE(a.Error().isEmpty());
    }
    const TAviAnimation missing = TAviAnimation::Load(QStringLiteral("/nonexistent/progress.avi"));
    EXPECT_TRUE(missing.IsEmpty());
    EXPECT_FALSE(missing.Error().isEmpty());
}

struct TOwnerForm {
    // The owner is shown and waited for until visible, so the dialog can centre itself over a real
    // frame geometry.
    TOwnerForm() {
        window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("連動ﾃﾞｰﾀの作成"));
        window->resize(677, 439);
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(new QLabel(QStringLiteral("owner"), window.get()));
        window->show();
        test::waitFor([&] { return window->isVisible(); });
    }
    // The label and the layout belong to the window through their Qt parents, so destroying the
    // window frees them.
    std::unique_ptr<QWidget> window;
};

TEST(TxAnimeProgressDialog, ModelessWindowDisablesItsOwnerUntilClosed) {
    TOwnerForm owner;
    TxAnimeProgressDialog dialog;
    dialog.SetCaption(QStringLiteral("データの接続"));
    dialog.SetInfoLabel(QStringLiteral("会計データに接続しています..."));
    dialog.SetAviFile(kShippedAvi);
    // CancelBtnShow is read when ShowProgress builds the window, so it is set before that call.
    dialog.CancelBtnShow = false;
    dialog.ShowProgress(owner.window.get());
    ASSERT_NE(dialog.Handle(), nullptr);
    EXPECT_FALSE(owner.window->isEnabled());
    EXPECT_EQ(dialog.Handle()->size(), QSize(380, 100));
    EXPECT_EQ(dialog.Handle()->windowTitle(), "データの接続");
    EXPECT_TRUE(dialog.AnimeActive());
    EXPECT_EQ(dialog.Handle()->findChild<QPushButton*>(), nullptr) << "no cancel button";
    const QPoint offset =
        dialog.Handle()->geometry().center() - owner.window->frameGeometry().center();
    // A small offset is allowed between the dialog's centre and the owner's frame centre.
    EXPECT_LE(offset.manhattanLength(), 4) << "centred over its owner";
    // The text changes at once on a shown window.
    dialog.SetInfoLabel(QStringLiteral("中間ファイルを作成しています..."));
    EXPECT_EQ(dialog.Handle()->findChild<QLabel*>("InfoLabel")->text(),
              "中間ファイルを作成しています...");
    // The condition is never true, so waitFor runs the event loop for the full 250 ms, and the
    // animation timer fires meanwhile.
    test::waitFor([] { return false; }, 250);  // a few frames go by
    test::saveScreenshot(dialog.Handle(), QStringLiteral("progress-window"));
    dialog.SetAnimation(false);
    EXPECT_FALSE(dialog.AnimeActive());

    dialog.CloseProgress();
    EXPECT_EQ(dialog.Handle(), nullptr);
    EXPECT_TRUE(owner.window->isEnabled());
    // A window disabled for another reason stays disabled: by a later call,
    // and by a progress window shown over it.
    owner.window->setEnabled(false);
    // No window is shown here, so CloseProgress leaves the owner's state alone.
    dialog.CloseProgress();
    EXPECT_FALSE(owner.window->isEnabled());
    // The owner was already disabled when ShowProgress ran, so closing the progress window does
    // not enable it.
    dialog.ShowProgress(owner.window.get());
    dialog.CloseProgress();
    EXPECT_FALSE(owner.window->isEnabled());
}

// The window stands for work that goes on: neither its title bar nor Alt+F4
// (a close request of the window manager) closes it; with a cancel button, a
// close request is that button. It goes when the work ends.
TEST(TxAnimeProgressDialog, TheUserCannotCloseItUnderTheWork) {
    TOwnerForm owner;
    for (const bool cancelButton : {false, true}) {
        SCOPED_TRACE(cancelButton ? "with a cancel button" : "without");
        TxAnimeProgressDialog dialog;
        int closed = 0;
        // Counting OnClose shows that neither refused close fires it, and that CloseProgress fires
        // it exactly once.
        dialog.OnClose = [&](QObject*) { ++closed; };
        dialog.CancelBtnShow = cancelButton;
        dialog.ShowProgress(owner.window.get());
        QWidget* form = dialog.Handle();
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(form->windowFlags() & Qt::WindowSystemMenuHint);
        ASSERT_NE(form->windowHandle(), nullptr);
        // QWindow::close returns false when the close event is refused.
        EXPECT_FALSE(form->windowHandle()->close()) << "the window manager's close request";
        EXPECT_FALSE(form->close());
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(owner.window->isEnabled());
        // With a cancel button, a refused close request counts as a press of that button; without
        // one, it sets nothing.
        EXPECT_EQ(dialog.CancelRequested(), cancelButton);
        EXPECT_EQ(closed, 0);
        dialog.CloseProgress();
        EXPECT_EQ(closed, 1);
        EXPECT_TRUE(owner.window->isEnabled());
    }
}

TEST(TxAnimeProgressDialog, WithoutOwnerItStaysOnTopAndDisablesNothing) {
    TOwnerForm bystander;
    TxAnimeProgressDialog dialog;
    dialog.SetInfoLabel(QStringLiteral("処理中"));
    dialog.LabelPosition = TxLabelPosition::xlpBottom;
    // With no owner, the window stays on top and disables nothing. CancelBtnShow is not set here,
    // yet a cancel button appears.
    dialog.ShowProgress(nullptr);
    ASSERT_NE(dialog.Handle(), nullptr);
    EXPECT_TRUE(dialog.Handle()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(bystander.window->isEnabled());
    EXPECT_NE(dialog.Handle()->findChild<QPushButton*>("CancelButton"), nullptr);
    test::saveScreenshot(dialog.Handle(), QStringLiteral("progress-window-bottom-cancel"));
    dialog.Handle()->findChild<QPushButton*>("CancelButton")->click();
    EXPECT_TRUE(dialog.CancelRequested());
    dialog.CloseProgress();
}

TEST(TxAnimeProgressDialog, MissingOrDamagedAnimationShowsTheWindowWithout) {
    test::TempDir dir;
    const QString damaged = QString::fromStdString(dir.file("progress.avi"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QFile shipped(kShippedAvi);
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        // The first 300 bytes of the shipped file make a file that is cut off inside its header.
        f.write(shipped.readAll().left(300));
    }
    TOwnerForm owner;
    for (const QString& file : {QStringLiteral("/nonexistent/progress.avi"), damaged}) {
        SCOPED_TRACE(file.toStdString());
        TxAnimeProgressDialog dialog;
        dialog.SetAviFile(file);
        dialog.ShowProgress(owner.window.get());
        ASSERT_NE(dialog.Handle(), nullptr);
        EXPECT_FALSE(dialog.AnimeActive());
        // A failed load leaves the animation label without a pixmap, and the window still opens.
        EXPECT_TRUE(dialog.Handle()->findChild<QLabel*>("Animate")->pixmap().isNull());
        dialog.CloseProgress();
    }
}

TEST(TxAnimeProgressDialog, ModalWorkRunsInOnShowAndItsErrorReachesTheCaller) {
    TOwnerForm owner;
    TxAnimeProgressDialog dialog;
    bool visibleDuringWork = false;
    // Setting OnShow makes ShowProgress modal: the handler runs while the window is visible and is
    // the active modal widget.
    dialog.OnShow = [&](QObject*) {
        visibleDuringWork = dialog.Handle() && dialog.Handle()->isVisible() &&
                            QApplication::activeModalWidget() == dialog.Handle();
    };
    dialog.ShowProgress(owner.window.get());
    EXPECT_TRUE(visibleDuringWork);
    EXPECT_EQ(dialog.Handle(), nullptr) << "the window closes when the work returns";

    // An exception thrown by OnShow passes out of ShowProgress, and the window is still closed and
    // no modal widget stays active.
    dialog.OnShow = [](QObject*) { throw std::runtime_error("作成に失敗"); };
    try {
        dialog.ShowProgress(owner.window.get());
        ADD_FAILURE() << "the error of OnShow must reach the caller";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "作成に失敗");
    }
    EXPECT_EQ(dialog.Handle(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
